#include "platform/services/SystemNavigationManager.h"

namespace Platform::UI::Core {

SystemNavigationManager& SystemNavigationManager::GetForCurrentView() {
    // The process has one view, which lives as long as the process.
    static SystemNavigationManager* current = new SystemNavigationManager();
    return *current;
}

bool SystemNavigationManager::RaiseBackRequested() {
    BackRequestedEventArgs e;
    _backRequested(*this, e);
    return e.Handled();
}

}  // namespace Platform::UI::Core
