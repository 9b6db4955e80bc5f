/*
 * Keeps the window's content, size and activation flag, and schedules a layout pass after each
 * change.
 */
#include "platform/xaml/Window.h"

#include "platform/xaml/LayoutManager.h"

namespace Platform::Xaml {

Window& Window::Current() {
    static Window window;
    return window;
}

void Window::Content(std::shared_ptr<UIElement> value) {
    // Without this, setting the same element again would switch its live state off and on.
    if (_content == value) return;
    if (_content) _content->SetLive(false);
    _content = std::move(value);
    if (_content) _content->SetLive(true);
    LayoutManager::Current().SchedulePass();
}

void Window::Activate() {
    _activated = true;
    LayoutManager::Current().SchedulePass();
}

void Window::SetSize(Size size) {
    _size = size;
    if (_content) _content->InvalidateMeasure();
    LayoutManager::Current().SchedulePass();
}

}  // namespace Platform::Xaml
