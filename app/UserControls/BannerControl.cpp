/*
 * Loads a banner's markup once and gives derived banners a way to look up visual states by name.
 * InitializeComponent binds LayoutRoot, and FindGroup and FindState search the groups attached to
 * that grid, so they return null before the load.
 */
#include "app/UserControls/BannerControl.h"

#include "app/App.h"
#include "platform/xaml/Application.h"

namespace Quillora::UserControls {

using namespace Platform::Xaml;

BannerControl::BannerControl(std::string markup) : _markup(std::move(markup)) { IsNameScope(true); }

const std::shared_ptr<ViewModels::MainViewModel>& BannerControl::MainVM() const { return App::ViewModel(); }

void BannerControl::InitializeComponent() {
    if (_contentLoaded) return;
    // Set before the load, so a nested call during it returns at once.
    _contentLoaded = true;
    _bindings = Application::LoadComponent(shared_from_this(), _markup);
    LayoutRoot = FindName("LayoutRoot").try_as<Controls::Grid>();
    AdControl = FindName("AdControl").try_as<Platform::Advertising::WinRT::UI::AdControl>();
    _contentLoaded = true;
}

std::shared_ptr<VisualStateGroup> BannerControl::FindGroup(const std::string& name) const {
    if (!LayoutRoot) return nullptr;
    for (const auto& group : VisualStateManager::GetVisualStateGroups(*LayoutRoot)) {
        if (group->Name() == name) return group;
    }
    return nullptr;
}

std::shared_ptr<VisualState> BannerControl::FindState(const std::string& name) const {
    if (!LayoutRoot) return nullptr;
    for (const auto& group : VisualStateManager::GetVisualStateGroups(*LayoutRoot)) {
        // Takes the first match across all groups, so a state name shared by two groups yields the
        // earlier one.
        for (const auto& state : group->States()) {
            if (state->Name() == name) return state;
        }
    }
    return nullptr;
}

}  // namespace Quillora::UserControls
