/*
 * Hands out one view object of each kind and tracks the full-screen state, raising an event on
 * each change.
 */
#include "platform/services/ApplicationView.h"
#include "platform/services/CoreApplication.h"

namespace Platform::ApplicationModel::Core {

CoreApplicationView& CoreApplication::GetCurrentView() {
    static CoreApplicationView* current = new CoreApplicationView();
    return *current;
}

}  // namespace Platform::ApplicationModel::Core

namespace Platform::UI::ViewManagement {

ApplicationView& ApplicationView::GetForCurrentView() {
    static ApplicationView* current = new ApplicationView();
    return *current;
}

bool ApplicationView::TryEnterFullScreenMode() {
    if (!_fullScreen) {
        // Set before the event is raised, so a handler sees the new state and a nested call to
        // enter raises nothing more.
        _fullScreen = true;
        _fullScreenChanged(*this);
    }
    return true;
}

void ApplicationView::ExitFullScreenMode() {
    if (!_fullScreen) return;
    _fullScreen = false;
    _fullScreenChanged(*this);
}

}  // namespace Platform::UI::ViewManagement
