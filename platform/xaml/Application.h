#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/mvvm/Event.h"
#include "platform/xaml/ResourceDictionary.h"
#include "platform/xaml/RoutedEvent.h"

namespace Platform::Xaml {

namespace Markup {
class ComponentBindings;
}

class LaunchActivatedEventArgs {
public:
    LaunchActivatedEventArgs() = default;
    LaunchActivatedEventArgs(std::string arguments, bool prelaunchActivated)
        : _arguments(std::move(arguments)), _prelaunchActivated(prelaunchActivated) {}
    const std::string& Arguments() const { return _arguments; }
    // Started ahead of the user, to be ready when the user opens it.
    bool PrelaunchActivated() const { return _prelaunchActivated; }

private:
    std::string _arguments;
    bool _prelaunchActivated = false;
};

class SuspendingDeferral {
public:
    explicit SuspendingDeferral(std::function<void()> complete) : _complete(std::move(complete)) {}
    // Only the first call counts.
    void Complete();

private:
    std::function<void()> _complete;
};

class SuspendingOperation {
public:
    explicit SuspendingOperation(std::function<std::shared_ptr<SuspendingDeferral>()> getDeferral)
        : _getDeferral(std::move(getDeferral)) {}
    std::shared_ptr<SuspendingDeferral> GetDeferral() const { return _getDeferral(); }

private:
    std::function<std::shared_ptr<SuspendingDeferral>()> _getDeferral;
};

class SuspendingEventArgs {
public:
    explicit SuspendingEventArgs(Xaml::SuspendingOperation operation) : _operation(std::move(operation)) {}
    const Xaml::SuspendingOperation& SuspendingOperation() const { return _operation; }

private:
    Xaml::SuspendingOperation _operation;
};

struct ApplicationInitializationCallbackParams {};
using ApplicationInitializationCallback = std::function<void(const ApplicationInitializationCallbackParams&)>;
using SuspendingEventHandler = std::function<void(const IInspectable& sender, const SuspendingEventArgs& e)>;

// The running application: one at a time, created by the initialisation callback of Start.
class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // The application created last and still alive, or null.
    static Application* Current();

    // Runs the callback, which creates the application, then launches it with the arguments.
    static void Start(const ApplicationInitializationCallback& callback, const LaunchActivatedEventArgs& args = {});

    const std::shared_ptr<ResourceDictionary>& Resources() const { return _resources; }
    void Resources(std::shared_ptr<ResourceDictionary> value) { _resources = std::move(value); }

    // Fills the component from the markup at the address ("ms-appx:///MainPage.xaml").
    static std::shared_ptr<Markup::ComponentBindings> LoadComponent(const std::shared_ptr<DependencyObject>& component,
                                                                    const std::string& resourceLocator);

    event_token Suspending(SuspendingEventHandler handler) { return _suspending.Add(std::move(handler)); }
    void Suspending(event_token token) { _suspending.Remove(token); }

    // The system's entry points: launch, and suspend, which ends when every deferral taken has completed.
    void Launch(const LaunchActivatedEventArgs& args) { OnLaunched(args); }
    Async::Task<void> Suspend();

protected:
    virtual void OnLaunched(const LaunchActivatedEventArgs&) {}

private:
    std::shared_ptr<ResourceDictionary> _resources = std::make_shared<ResourceDictionary>();
    Mvvm::Event<const IInspectable&, const SuspendingEventArgs&> _suspending;
};

}  // namespace Platform::Xaml
