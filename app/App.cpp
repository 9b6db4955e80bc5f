/*
 * Starts the application and holds what its pages share. The constructor hooks suspension and
 * registers the XAML types before it loads the resources that need them. A launch then reuses or
 * creates the window's root frame and opens MainPage in it. The tracker and the view model sit in
 * one function-local static, reached through static accessors.
 */
#include "app/App.h"

#include "app/MainPage.h"
#include "app/XamlTypeInfo.h"
#include "app/common/Constants.h"
#include "platform/services/AnalyticsManager.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"

namespace Quillora {

using namespace Platform::Xaml;
using Platform::Xaml::Controls::Frame;

struct App::Statics {
    std::shared_ptr<Platform::Analytics::Tracker> tracker =
        Platform::Analytics::AnalyticsManager::Current().CreateTracker(Common::Constants::Tracker());
    std::shared_ptr<ViewModels::MainViewModel> viewModel;
};

App::Statics& App::EnsureStatics() {
    static Statics statics;  // process-wide: the view model's loads may outlive any page
    return statics;
}

const std::shared_ptr<Platform::Analytics::Tracker>& App::tracker() { return EnsureStatics().tracker; }

const std::shared_ptr<ViewModels::MainViewModel>& App::ViewModel() {
    auto& statics = EnsureStatics();
    // Reading the tracker alone leaves this null. The check takes no lock, so first reads must not
    // race.
    if (!statics.viewModel) statics.viewModel = std::make_shared<ViewModels::MainViewModel>();
    return statics.viewModel;
}

App::App() {
    InitializeComponent();
    Suspending([this](const IInspectable& sender, const SuspendingEventArgs& e) { OnSuspending(sender, e); });
    // The resource markup is the platform's to load with the application object, before its launch.
    XamlTypeInfo::Register();
    Resources(XamlTypeInfo::LoadApplicationResources());
}

void App::InitializeComponent() {
    if (!_contentLoaded) _contentLoaded = true;
}

void App::OnLaunched(const LaunchActivatedEventArgs& e) {
    auto rootFrame = std::dynamic_pointer_cast<Frame>(Window::Current().Content());
    if (!rootFrame) {
        rootFrame = std::make_shared<Frame>();
        // Attached before any navigation, so that even a failure of the first one is reported.
        rootFrame->NavigationFailed(&App::OnNavigationFailed);
        Window::Current().Content(rootFrame);
    }
    // A prelaunch stops here with an empty frame; the page waits for a real launch.
    if (e.PrelaunchActivated()) return;
    // A repeated launch finds a page here and only activates the window.
    if (rootFrame->Content().IsNull()) {
        rootFrame->Navigate(typeid(MainPage), box_value(e.Arguments()));
        Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions(true);
    }
    Window::Current().Activate();
}

void App::OnSuspending(const IInspectable&, const SuspendingEventArgs& e) {
    auto deferral = e.SuspendingOperation().GetDeferral();
    deferral->Complete();
}

void App::OnNavigationFailed(const IInspectable&, Controls::NavigationFailedEventArgs& e) {
    throw Platform::Exception("Failed to load Page " + XamlTypeInfo::FullName(e.SourcePageType()));
}

}  // namespace Quillora
