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

}  // namespace Platform::UI::ViewManagement
