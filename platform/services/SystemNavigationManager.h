#pragma once

#include <cstddef>
#include <functional>

#include "platform/mvvm/Event.h"

namespace Platform::UI::Core {

enum class AppViewBackButtonVisibility { Visible = 0, Collapsed = 1, Disabled = 2 };

class BackRequestedEventArgs {
public:
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    bool _handled = false;
};

// The system back button of the current view and the back requests it raises. The window backend paints
// the button from AppViewBackButtonVisibility and raises a request when it is pressed; tests do the same.
// UI thread only.
class SystemNavigationManager {
public:
    using BackRequestedHandler = std::function<void(const SystemNavigationManager& sender, BackRequestedEventArgs& e)>;

    static SystemNavigationManager& GetForCurrentView();

    UI::Core::AppViewBackButtonVisibility AppViewBackButtonVisibility() const { return _visibility; }
    void AppViewBackButtonVisibility(UI::Core::AppViewBackButtonVisibility value) { _visibility = value; }

    Mvvm::EventToken BackRequested(BackRequestedHandler handler) { return _backRequested.Add(std::move(handler)); }
    void BackRequested(Mvvm::EventToken token) { _backRequested.Remove(token); }
    std::size_t BackRequestedHandlerCount() const { return _backRequested.HandlerCount(); }

    // Calls every subscribed handler in order, all with the same event data; true when one marked it handled.
    bool RaiseBackRequested();

private:
    SystemNavigationManager() = default;

    UI::Core::AppViewBackButtonVisibility _visibility = UI::Core::AppViewBackButtonVisibility::Collapsed;
    Mvvm::Event<const SystemNavigationManager&, BackRequestedEventArgs&> _backRequested;
};

}  // namespace Platform::UI::Core
