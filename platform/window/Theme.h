#pragma once

#include <QColor>

namespace Platform::Windowing {

// The default look that the application's markup leaves to the platform: a dark page, light text and one
// accent for the selected pivot header and the focus ring, with pointer-over and pressed states.
struct Theme {
    QColor page{0x12, 0x12, 0x1E};
    QColor pane{0x22, 0x22, 0x38};
    QColor text{0xF2, 0xF2, 0xF5};
    QColor secondaryText{0xA8, 0xA8, 0xB8};
    QColor accent{0xE9, 0x45, 0x60};
    QColor placeholder{0x2A, 0x2A, 0x40};
    QColor pictureFailed{0x3A, 0x22, 0x2A};
    QColor hover{255, 255, 255, 26};
    QColor pressed{255, 255, 255, 46};
    QColor buttonFace{0x33, 0x33, 0x4D};
    QColor buttonHover{0x42, 0x42, 0x62};
    QColor buttonPressed{0x26, 0x26, 0x3A};
    QColor fieldFace{0x1E, 0x1E, 0x30};
    QColor fieldBorder{0x6A, 0x6A, 0x80};
    QColor scrollBar{255, 255, 255, 90};
    QColor headerDefault{0x1B, 0x1B, 0x2F};
    double focusRing = 2;
    double scrollBarThin = 3;
    double scrollBarWide = 8;
    double fieldPadding = 10;

    static const Theme& Default() {
        static const Theme theme;
        return theme;
    }
};

}  // namespace Platform::Windowing
