/*
 * Registers the attached properties and type names that markup refers to, in a single function
 * that does its work once per process. The property accessors run first and the types follow under
 * their full dotted names.
 */
#include "utility/ui/MarkupTypes.h"

#include "platform/xaml/XamlTypeRegistry.h"
#include "utility/ui/InvokeCommandByKeyDown.h"
#include "utility/ui/ListViewBaseCommandEx.h"
#include "utility/ui/ListViewEx.h"
#include "utility/ui/ListViewStickyHeader.h"
#include "utility/ui/ScrollViewerStyleChanger.h"
#include "utility/ui/UIElementTapCommand.h"

namespace Halvo::Utils::Framework {

void RegisterMarkupTypes() {
    // The initialiser of this static is what runs once: concurrent first callers wait for it, and
    // an exception leaves it unset, so the next call tries again. The accessors are called for
    // their side effect, the registration made on a first call, as in UIElementTapCommand.
    static const bool done = [] {
        using Platform::Xaml::Markup::XamlTypeRegistry;
        // Markup finds properties by name, so each is registered before the first markup needs it.
        (void)UIElementTapCommand::ItemTapCommandProperty();
        (void)ScrollViewerStyleChanger::StyleProperty();
        (void)ListViewBaseCommandEx::ItemClickCommandProperty();
        (void)ListViewBaseCommandEx::ItemClickCommandParameterProperty();
        (void)InvokeCommandByKeyDown::CommandProperty();
        (void)InvokeCommandByKeyDown::PressedKeyProperty();
        (void)ListViewStickyHeader::StickyHeaderNameProperty();
        (void)Halvo::Utils::Control::ListViewEx::StickyHeaderNameProperty();
        (void)Halvo::Utils::Control::ListViewEx::ReorderUIElementNameProperty();
        // The names are literals, so renaming a class or moving it to another namespace leaves
        // them as they are; they must be kept in step by hand.
        XamlTypeRegistry::Register<UIElementTapCommand>("Halvo.Utils.Framework.UIElementTapCommand");
        XamlTypeRegistry::Register<ScrollViewerStyleChanger>("Halvo.Utils.Framework.ScrollViewerStyleChanger");
        XamlTypeRegistry::Register<ListViewBaseCommandEx>("Halvo.Utils.Framework.ListViewBaseCommandEx");
        XamlTypeRegistry::Register<InvokeCommandByKeyDown, Platform::Xaml::DependencyObject>(
            "Halvo.Utils.Framework.InvokeCommandByKeyDown");
        XamlTypeRegistry::Register<ListViewStickyHeader>("Halvo.Utils.Framework.ListViewStickyHeader");
        XamlTypeRegistry::Register<Halvo::Utils::Control::ListViewEx, Platform::Xaml::Controls::ListView>(
            "Halvo.Utils.Control.ListViewEx");
        return true;
    }();
    (void)done;
}

}  // namespace Halvo::Utils::Framework
