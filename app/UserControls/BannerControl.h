#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/viewmodels/MainViewModel.h"
#include "platform/xaml/AdControl.h"
#include "platform/xaml/Control.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/VisualState.h"
#include "platform/xaml/XamlReader.h"

namespace Quillora::UserControls {

// What the three banner controls share: a root grid and one advertisement control from their markup, the
// identifiers bound one-time to the shared view model, and for two of them a group of two size states.
class BannerControl : public Platform::Xaml::Controls::UserControl, public Platform::Xaml::Markup::IComponentConnector {
public:
    const std::shared_ptr<ViewModels::MainViewModel>& MainVM() const;

    // The markup names no handler.
    void Connect(std::string_view, std::string_view, const std::shared_ptr<Platform::Xaml::DependencyObject>&) override {}

    std::shared_ptr<Platform::Xaml::Controls::Grid> LayoutRoot;
    std::shared_ptr<Platform::Advertising::WinRT::UI::AdControl> AdControl;

    // Loads the markup, once; the creator calls it right after make_shared, since the markup loader needs
    // the control's owner, which the constructor lacks.
    virtual void InitializeComponent();

protected:
    explicit BannerControl(std::string markup);
    std::shared_ptr<Platform::Xaml::VisualStateGroup> FindGroup(const std::string& name) const;
    std::shared_ptr<Platform::Xaml::VisualState> FindState(const std::string& name) const;

    bool _contentLoaded = false;

private:
    std::string _markup;
    std::shared_ptr<Platform::Xaml::Markup::ComponentBindings> _bindings;
};

}  // namespace Quillora::UserControls
