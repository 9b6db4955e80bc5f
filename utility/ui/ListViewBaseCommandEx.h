#pragma once

#include <memory>

#include "platform/mvvm/ICommand.h"
#include "platform/xaml/ListViewBase.h"

namespace Halvo::Utils::Framework {

// Runs a command with the clicked item (or the list's data context for a null item) when an item of a list
// view or grid view is clicked and the command can execute it.
class ListViewBaseCommandEx {
public:
    ListViewBaseCommandEx() = default;

    static const Platform::Xaml::DependencyProperty& ItemClickCommandProperty();
    static const Platform::Xaml::DependencyProperty& ItemClickCommandParameterProperty();
    static std::shared_ptr<Platform::Mvvm::ICommand> GetItemClickCommand(const Platform::Xaml::DependencyObject& obj);
    // On anything but a list view or grid view: ArgumentNullException named "Must be used on ListView/GridView!".
    static void SetItemClickCommand(Platform::Xaml::DependencyObject& obj, std::shared_ptr<Platform::Mvvm::ICommand> value);
    static Platform::Xaml::IInspectable GetItemClickCommandParameter(const Platform::Xaml::DependencyObject& obj);
    static void SetItemClickCommandParameter(Platform::Xaml::DependencyObject& obj, Platform::Xaml::IInspectable value);

private:
    static void OnItemClickedCommandPropertyChanged(Platform::Xaml::DependencyObject& d,
                                                    const Platform::Xaml::DependencyPropertyChangedEventArgs& e);
    static void Control_ItemClick(const Platform::Xaml::IInspectable& sender, Platform::Xaml::Controls::ItemClickEventArgs& e);
};

}  // namespace Halvo::Utils::Framework
