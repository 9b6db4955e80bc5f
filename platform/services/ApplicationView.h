#pragma once

#include <optional>

#include "platform/services/Color.h"

namespace Platform::UI::ViewManagement {

// The title bar's colours. An absent colour keeps the system's own; the window backend paints from these.
class ApplicationViewTitleBar {
public:
    using OptionalColor = std::optional<UI::Color>;

#define QUILLORA_TITLE_BAR_COLOR(Name, field)                  \
    OptionalColor Name() const { return field; }               \
    void Name(OptionalColor value) { field = value; }

    QUILLORA_TITLE_BAR_COLOR(BackgroundColor, _backgroundColor)
    QUILLORA_TITLE_BAR_COLOR(ForegroundColor, _foregroundColor)
    QUILLORA_TITLE_BAR_COLOR(InactiveBackgroundColor, _inactiveBackgroundColor)
    QUILLORA_TITLE_BAR_COLOR(InactiveForegroundColor, _inactiveForegroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonBackgroundColor, _buttonBackgroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonForegroundColor, _buttonForegroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonHoverBackgroundColor, _buttonHoverBackgroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonHoverForegroundColor, _buttonHoverForegroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonPressedBackgroundColor, _buttonPressedBackgroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonPressedForegroundColor, _buttonPressedForegroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonInactiveBackgroundColor, _buttonInactiveBackgroundColor)
    QUILLORA_TITLE_BAR_COLOR(ButtonInactiveForegroundColor, _buttonInactiveForegroundColor)
#undef QUILLORA_TITLE_BAR_COLOR

private:
    OptionalColor _backgroundColor;
    OptionalColor _foregroundColor;
    OptionalColor _inactiveBackgroundColor;
    OptionalColor _inactiveForegroundColor;
    OptionalColor _buttonBackgroundColor;
    OptionalColor _buttonForegroundColor;
    OptionalColor _buttonHoverBackgroundColor;
    OptionalColor _buttonHoverForegroundColor;
    OptionalColor _buttonPressedBackgroundColor;
    OptionalColor _buttonPressedForegroundColor;
    OptionalColor _buttonInactiveBackgroundColor;
    OptionalColor _buttonInactiveForegroundColor;
};

class ApplicationView {
public:
    // The process has one view, which lives as long as the process. UI thread only.
    static ApplicationView& GetForCurrentView();

    ApplicationViewTitleBar& TitleBar() { return _titleBar; }
    const ApplicationViewTitleBar& TitleBar() const { return _titleBar; }

private:
    ApplicationView() = default;
    ApplicationViewTitleBar _titleBar;
};

}  // namespace Platform::UI::ViewManagement
