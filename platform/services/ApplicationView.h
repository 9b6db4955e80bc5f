#pragma once

#include <functional>
#include <optional>

#include "platform/mvvm/Event.h"

#include "platform/services/Color.h"

namespace Platform::UI::ViewManagement {

// The title bar's colours. An absent colour keeps the system's own; the window backend paints from these.
class ApplicationViewTitleBar {
public:
    using OptionalColor = std::optional<UI::Color>;

#define QUILLORA_TITLE_BAR_COLOR(Name, field)    \
    OptionalColor Name() const { return field; } \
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

    // Full screen: the window backend follows the mode through the event; without a window the mode is only
    // remembered. Entering while in it and leaving while out of it change nothing.
    bool IsFullScreenMode() const { return _fullScreen; }
    bool TryEnterFullScreenMode();
    void ExitFullScreenMode();
    Mvvm::EventToken FullScreenModeChanged(std::function<void(ApplicationView&)> handler) {
        return _fullScreenChanged.Add(std::move(handler));
    }
    void FullScreenModeChanged(Mvvm::EventToken token) { _fullScreenChanged.Remove(token); }

private:
    ApplicationView() = default;
    ApplicationViewTitleBar _titleBar;
    bool _fullScreen = false;
    Mvvm::Event<ApplicationView&> _fullScreenChanged;
};

}  // namespace Platform::UI::ViewManagement
