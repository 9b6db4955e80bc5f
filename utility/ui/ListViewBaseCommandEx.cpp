/*
 * Gives list controls a click command through attached properties. Setting the command on an
 * object raises the change callback, which hooks the list's ItemClick event. The click handler
 * then reads the command back from the list that was clicked, so no state is kept outside the
 * controls themselves.
 */
#include "utility/ui/ListViewBaseCommandEx.h"

namespace Halvo::Utils::Framework {

using namespace Platform::Xaml;
using Platform::Xaml::Controls::ListViewBase;

const DependencyProperty& ListViewBaseCommandEx::ItemClickCommandProperty() {
    // The change callback in the metadata is what connects a list to the click handler; without it
    // the command would be stored but never run.
    static const auto& p = DependencyProperty::RegisterAttached(
        "ItemClickCommand", xaml_typename<Platform::Mvvm::ICommand>(), xaml_typename<ListViewBaseCommandEx>(),
        PropertyMetadata(nullptr, &ListViewBaseCommandEx::OnItemClickedCommandPropertyChanged));
    return p;
}

const DependencyProperty& ListViewBaseCommandEx::ItemClickCommandParameterProperty() {
    // Registered without metadata, so setting this value triggers no callback of this class.
    static const auto& p = DependencyProperty::RegisterAttached("ItemClickCommandParameter", xaml_typename<IInspectable>(),
                                                                xaml_typename<ListViewBaseCommandEx>());
    return p;
}

std::shared_ptr<Platform::Mvvm::ICommand> ListViewBaseCommandEx::GetItemClickCommand(const DependencyObject& obj) {
    return unbox_value<std::shared_ptr<Platform::Mvvm::ICommand>>(obj.GetValue(ItemClickCommandProperty()));
}

void ListViewBaseCommandEx::SetItemClickCommand(DependencyObject& obj, std::shared_ptr<Platform::Mvvm::ICommand> value) {
    obj.SetValue(ItemClickCommandProperty(), IInspectable(std::move(value)));
}

IInspectable ListViewBaseCommandEx::GetItemClickCommandParameter(const DependencyObject& obj) {
    return obj.GetValue(ItemClickCommandParameterProperty());
}

void ListViewBaseCommandEx::SetItemClickCommandParameter(DependencyObject& obj, IInspectable value) {
    obj.SetValue(ItemClickCommandParameterProperty(), std::move(value));
}

void ListViewBaseCommandEx::OnItemClickedCommandPropertyChanged(DependencyObject& d, const DependencyPropertyChangedEventArgs&) {
    // The property can be attached to any DependencyObject, but only a ListViewBase has the
    // ItemClick event, so the cast decides whether the target is usable.
    auto* list = dynamic_cast<ListViewBase*>(&d);
    if (!list) throw Platform::ArgumentNullException("Must be used on ListView/GridView!");
    list->ItemClick(&ListViewBaseCommandEx::Control_ItemClick);
}

void ListViewBaseCommandEx::Control_ItemClick(const IInspectable& sender, Controls::ItemClickEventArgs& e) {
    const auto list = sender.try_as<ListViewBase>();
    if (!list) return;
    // Looked up at click time, so a click uses the command attached at that moment.
    const auto command = GetItemClickCommand(*list);
    // A click on item "a" passes "a" to both CanExecute and Execute; a null item passes the list's
    // DataContext to both instead.
    const IInspectable parameter = e.ClickedItem().IsNull() ? list->DataContext() : e.ClickedItem();
    if (command && command->CanExecute(parameter.Any())) command->Execute(parameter.Any());
}

}  // namespace Halvo::Utils::Framework
