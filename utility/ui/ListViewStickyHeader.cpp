/*
 * Keeps a named element of a list's header in view by driving its composition offset from the
 * scroll position. Setting the attached name stores the list and the name in shared static state
 * and watches the list's Header; a header that arrives later is watched for size changes, and each
 * size change finds the scroll viewer and starts the animation. The name therefore has to be set
 * before the header whose arrival is to be noticed.
 */
#include "utility/ui/ListViewStickyHeader.h"

#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/Panel.h"
#include "utility/ui/ScrollViewExtension.h"

namespace Halvo::Utils::Framework {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Xaml::Hosting::ElementCompositionPreview;

std::optional<std::string> ListViewStickyHeader::_stickyElementName;
std::weak_ptr<ListViewBase> ListViewStickyHeader::_listViewBase;
std::weak_ptr<ScrollViewer> ListViewStickyHeader::_scrollViewer;
std::weak_ptr<FrameworkElement> ListViewStickyHeader::_header;

namespace {
// Translation.Y falls below zero as the list scrolls down. With OffsetY 100, a scroll of 60 gives
// -60 + 100 = 40, so the result is 0; a scroll of 150 gives -50, so the result is -100 + 150 = 50.
// At exactly 100 both branches give 0, so the element does not jump.
constexpr const char* StickyExpression =
    "ScrollingProperties.Translation.Y +OffsetY> 0 ? 0 : -OffsetY - ScrollingProperties.Translation.Y";
}

const DependencyProperty& ListViewStickyHeader::StickyHeaderNameProperty() {
    static const auto& p = DependencyProperty::RegisterAttached(
        "StickyHeaderName", xaml_typename<std::string>(), xaml_typename<ListViewStickyHeader>(),
        PropertyMetadata(nullptr, &ListViewStickyHeader::OnHeaderPropertyChanged));
    return p;
}

std::optional<std::string> ListViewStickyHeader::GetStickyHeaderName(const DependencyObject& obj) {
    const IInspectable value = obj.GetValue(StickyHeaderNameProperty());
    const auto* text = value.TryUnbox<std::string>();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void ListViewStickyHeader::SetStickyHeaderName(DependencyObject& obj, std::optional<std::string> value) {
    obj.SetValue(StickyHeaderNameProperty(), value ? box_value(*value) : IInspectable(nullptr));
}

// An object that is not a list clears the stored list, and a null name clears the stored name;
// InitialStickyHeader then returns early.
void ListViewStickyHeader::OnHeaderPropertyChanged(DependencyObject& d, const DependencyPropertyChangedEventArgs& e) {
    auto* list = dynamic_cast<ListViewBase*>(&d);
    _listViewBase = list ? std::static_pointer_cast<ListViewBase>(list->shared_from_this()) : nullptr;
    const auto* name = e.NewValue().TryUnbox<std::string>();
    _stickyElementName = name ? std::optional<std::string>(*name) : std::nullopt;
    // Each change adds one more watch of the header; none is ever revoked.
    if (list) list->RegisterPropertyChangedCallback(ListViewBase::HeaderProperty(), &ListViewStickyHeader::OnListHeaderChanged);
}

// A header that is not a framework element, such as plain text, empties the stored reference and
// gets no size watch.
void ListViewStickyHeader::OnListHeaderChanged(DependencyObject& sender, const DependencyProperty& dp) {
    const auto header = sender.GetValue(dp).try_as<FrameworkElement>();
    _header = header;
    if (header) header->SizeChanged(&ListViewStickyHeader::_header_SizeChanged);
}

// A size change means that layout has run, so the offset has to be measured again.
void ListViewStickyHeader::_header_SizeChanged(const IInspectable&, SizeChangedEventArgs&) {
    _scrollViewer = Halvo::Utils::UI::ScrollViewExtension::GetScrollViewer(_listViewBase.lock());
    InitialStickyHeader();
}

std::shared_ptr<FrameworkElement> ListViewStickyHeader::FindHeader() {
    const auto list = _listViewBase.lock();
    return list ? list->Header().try_as<FrameworkElement>() : nullptr;
}

std::shared_ptr<FrameworkElement> ListViewStickyHeader::FindStickyContent() {
    const auto header = FindHeader();
    return header && _stickyElementName ? header->FindName(*_stickyElementName).try_as<FrameworkElement>() : nullptr;
}

void ListViewStickyHeader::InitialStickyHeader() {
    const auto scrollViewer = _scrollViewer.lock();
    if (!scrollViewer || !_stickyElementName) return;
    // Above the items, which would otherwise be drawn over the pinned element.
    if (const auto header = FindHeader()) {
        // Z order counts among siblings, so it is raised on the control that hosts the header, not
        // on the header itself.
        if (auto* host = dynamic_cast<ContentControl*>(header->Parent())) Canvas::SetZIndex(*host, 1);
    }
    const auto sticky = FindStickyContent();
    // A missing header gives null here just as an unknown name does, so both raise this error.
    if (!sticky) throw Platform::ArgumentNullException("Make sure you have define x:Name of the UIElement to be sticky.");
    const auto visual = ElementCompositionPreview::GetElementVisual(sticky);
    auto& compositor = visual->Compositor();
    const auto content = scrollViewer->Content().try_as<UIElement>();
    if (!content) return;
    // Measured against the scrolled content rather than the viewport, so the current scroll
    // position does not enter into it.
    const double offsetY = sticky->TransformToVisual(content).TransformPoint({0, 0}).Y;
    auto animation = compositor.CreateExpressionAnimation(StickyExpression);
    // The property set is a live reference: the compositor evaluates the expression again as the
    // list scrolls, with no scroll handler here.
    animation.SetReferenceParameter("ScrollingProperties",
                                    ElementCompositionPreview::GetScrollViewerManipulationPropertySet(scrollViewer));
    animation.SetScalarParameter("OffsetY", static_cast<float>(offsetY));
    // Starting an animation on a property replaces the one running there, so repeated size changes
    // do not pile up.
    visual->StartAnimation("Offset.Y", animation);
}

}  // namespace Halvo::Utils::Framework
