#pragma once

#include <memory>

#include "app/viewmodels/MainViewModel.h"
#include "platform/services/Tracker.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/Page.h"

namespace Quillora {

// The application object: gives the window its root frame, shows the main page, and holds the two objects
// every page shares, the analytics tracker and the one view model.
class App final : public Platform::Xaml::Application {
public:
    App();

    // The tracker of the configured analytics property. Created with App's statics at their first use.
    static const std::shared_ptr<Platform::Analytics::Tracker>& tracker();
    // The shared view model, created at the first read and never replaced.
    static const std::shared_ptr<ViewModels::MainViewModel>& ViewModel();

protected:
    void OnLaunched(const Platform::Xaml::LaunchActivatedEventArgs& e) override;

private:
    struct Statics;
    static Statics& EnsureStatics();

    void InitializeComponent();
    void OnSuspending(const Platform::Xaml::IInspectable& sender, const Platform::Xaml::SuspendingEventArgs& e);
    static void OnNavigationFailed(const Platform::Xaml::IInspectable& sender,
                                   Platform::Xaml::Controls::NavigationFailedEventArgs& e);

    bool _contentLoaded = false;
};

}  // namespace Quillora
