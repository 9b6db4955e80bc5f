/*
 * Keeps a process-wide pointer to the running application and drives its launch and suspension.
 * Start runs a callback whose new Application registers itself in that pointer, then launches the
 * object found there. Suspend raises its event and returns a task that ends through a count shared
 * with the deferrals.
 */
#include "platform/xaml/Application.h"

#include <atomic>

#include "platform/xaml/XamlReader.h"

namespace Platform::Xaml {

namespace {
Application* current = nullptr;
}

void SuspendingDeferral::Complete() {
    // The function is moved out before it runs, so a second call, even one made from inside it,
    // finds null and does nothing.
    if (auto complete = std::exchange(_complete, nullptr)) complete();
}

Application::Application() { current = this; }

Application::~Application() {
    // A newer application may hold the slot by now, and destroying an older one must not clear it.
    if (current == this) current = nullptr;
}

Application* Application::Current() { return current; }

void Application::Start(const ApplicationInitializationCallback& callback, const LaunchActivatedEventArgs& args) {
    if (!callback) throw ArgumentNullException("callback");
    callback(ApplicationInitializationCallbackParams{});
    // An application that the callback created and already destroyed counts as none, because its
    // destructor cleared the pointer.
    if (!current) throw InvalidOperationException("The initialisation callback created no application.");
    current->Launch(args);
}

std::shared_ptr<Markup::ComponentBindings> Application::LoadComponent(const std::shared_ptr<DependencyObject>& component,
                                                                      const std::string& resourceLocator) {
    if (!component) throw ArgumentNullException("component");
    return Markup::XamlReader::LoadComponent(component, Markup::AppPackage::ReadText(resourceLocator));
}

Async::Task<void> Application::Suspend() {
    struct State {
        Async::TaskCompletionSource<void> done;
        std::atomic<int> pending{1};  // the raise itself, so that no deferral can end the wait before every handler ran
        void Release() {
            if (--pending == 0) done.TrySetResult();
        }
    };
    auto state = std::make_shared<State>();
    SuspendingEventArgs args(SuspendingOperation([state] {
        ++state->pending;
        return std::make_shared<SuspendingDeferral>([state] { state->Release(); });
    }));
    _suspending(nullptr, args);
    // Gives back the initial 1. With no deferral the count reaches 0 here; with two taken it goes
    // from 3 to 2, and the second completion ends the task.
    state->Release();
    return state->done.GetTask();
}

}  // namespace Platform::Xaml
