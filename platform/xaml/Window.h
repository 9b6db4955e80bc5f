#pragma once

#include <memory>

#include "platform/mvvm/Event.h"
#include "platform/xaml/Foundation.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Xaml {

// The one window of the process. Headless: its size is set by whoever shows it (a test, a window backend),
// and its content is laid out to that size on the UI dispatcher.
class Window {
public:
    static Window& Current();

    const std::shared_ptr<UIElement>& Content() const { return _content; }
    // The new content becomes live: it is laid out and its elements are loaded at the next pass.
    void Content(std::shared_ptr<UIElement> value);
    void Activate();
    bool IsActivated() const { return _activated; }

    Rect Bounds() const { return {0, 0, _size.Width, _size.Height}; }
    // The backend's entry point when the window is resized.
    void SetSize(Size size);

private:
    Window() = default;

    std::shared_ptr<UIElement> _content;
    Size _size{1280, 720};
    bool _activated = false;
};

}  // namespace Platform::Xaml
