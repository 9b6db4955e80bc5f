/*
 * Extends a list view with a sticky header part and drag reordering, both drawn with composition
 * offsets on top of the normal layout. Header size changes start an expression animation that
 * follows the scroll viewer. Container changes lead to Loaded handlers, which attach the
 * manipulation handlers to each item's handle. A drag then runs from started, which records the
 * item and its position, through delta, which moves it and slides its neighbours, to completed,
 * which glides it into place and only afterwards changes the items source.
 */
#include "utility/ui/ListViewEx.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/ItemsSourceView.h"
#include "platform/xaml/Panel.h"
#include "utility/ui/ScrollViewExtension.h"

namespace Halvo::Utils::Control {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Composition::CompositionBatchTypes;
using Platform::Composition::Vector3;
using Platform::Xaml::Hosting::ElementCompositionPreview;

namespace {

// OffsetY is the element's place in the scrolled content, and Translation.Y becomes negative as
// the list scrolls down. With OffsetY 100 and Translation.Y -60 the sum is 40, so the offset is 0
// and the element scrolls normally. At -150 the sum is -50 and the offset is -100 + 150 = 50,
// which draws the element at 100 + 50 - 150 = 0, the top edge.
constexpr const char* StickyExpression =
    "ScrollingProperties.Translation.Y +OffsetY> 0 ? 0 : -OffsetY - ScrollingProperties.Translation.Y";

// Null, or a value that is not a string, becomes nullopt, which the callers read as a feature that
// is turned off. Boxed is the reverse step.
std::optional<std::string> TextOf(const IInspectable& value) {
    const auto* text = value.TryUnbox<std::string>();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

IInspectable Boxed(const std::optional<std::string>& value) { return value ? box_value(*value) : IInspectable(nullptr); }

std::string HandleMissing(const std::string& name) {
    return "Can find the the UIElement(named " + name + " used to be maniputed.";
}

}  // namespace

ListViewEx::ListViewEx() {
    // Both are this list's own, so the raw pointer stays valid for as long as they can be raised.
    ContainerContentChanging([this](const IInspectable& sender, ContainerContentChangingEventArgs& args) {
        this_ContainerContentChanging(sender, args);
    });
    // The header is normally assigned after construction, so its size handler is attached when the
    // property changes. A header that is not a FrameworkElement has no SizeChanged event and is
    // passed over.
    RegisterPropertyChangedCallback(HeaderProperty(), [this](DependencyObject&, const DependencyProperty&) {
        const auto header = Header().try_as<FrameworkElement>();
        if (!header) return;
        // The header is a separate object that others may keep alive after the list, hence the
        // weak pointer. Weak() relies on shared_from_this, which works here because the callback
        // runs once the list is owned; in the constructor body itself it would fail.
        header->SizeChanged([weak = Weak()](const IInspectable& sender, SizeChangedEventArgs& e) {
            if (const auto self = weak.lock()) self->header_SizeChanged(sender, e);
        });
    });
}

const DependencyProperty& ListViewEx::StickyHeaderNameProperty() {
    static const auto& p = DependencyProperty::Register("StickyHeaderName", xaml_typename<std::string>(),
                                                        xaml_typename<ListViewEx>(), PropertyMetadata(nullptr));
    return p;
}

const DependencyProperty& ListViewEx::ReorderUIElementNameProperty() {
    static const auto& p = DependencyProperty::Register("ReorderUIElementName", xaml_typename<std::string>(),
                                                        xaml_typename<ListViewEx>(), PropertyMetadata(nullptr));
    return p;
}

std::optional<std::string> ListViewEx::StickyHeaderName() const { return TextOf(GetValue(StickyHeaderNameProperty())); }
void ListViewEx::StickyHeaderName(std::optional<std::string> value) { SetValue(StickyHeaderNameProperty(), Boxed(value)); }
std::optional<std::string> ListViewEx::ReorderUIElementName() const { return TextOf(GetValue(ReorderUIElementNameProperty())); }
void ListViewEx::ReorderUIElementName(std::optional<std::string> value) {
    SetValue(ReorderUIElementNameProperty(), Boxed(value));
}

std::shared_ptr<Platform::Composition::Visual> ListViewEx::GetVisual(const std::shared_ptr<UIElement>& element) {
    return element ? ElementCompositionPreview::GetElementVisual(element) : nullptr;
}

// Sticky header

void ListViewEx::header_SizeChanged(const IInspectable&, SizeChangedEventArgs&) {
    // Fetched here as well as in the container handler, since InitialStickyHeader does nothing
    // without a scroll viewer and the header may be sized first. Running on each size change also
    // measures OffsetY again.
    _scrollViewer = Halvo::Utils::UI::ScrollViewExtension::GetScrollViewer(shared_from_this());
    InitialStickyHeader();
}

std::shared_ptr<FrameworkElement> ListViewEx::FindHeader() const { return Header().try_as<FrameworkElement>(); }

std::shared_ptr<FrameworkElement> ListViewEx::FindStickyContent() const {
    const auto header = FindHeader();
    const auto name = StickyHeaderName();
    // The search starts from the header, so the name must be known in the header's own name scope.
    // The result is null when the header, the name or a matching element is absent.
    return header && name ? header->FindName(*name).try_as<FrameworkElement>() : nullptr;
}

void ListViewEx::InitialStickyHeader() {
    if (!_scrollViewer || !StickyHeaderName()) return;
    if (const auto header = FindHeader()) {
        // Raises the header's host above its siblings, so the items pass beneath the sticky part
        // instead of over it.
        if (auto* host = dynamic_cast<ContentControl*>(header->Parent())) Canvas::SetZIndex(*host, 1);
    }
    const auto sticky = FindStickyContent();
    if (!sticky) throw Platform::ArgumentNullException("Make sure you have define x:Name of the UIElement to be sticky.");
    const auto visual = GetVisual(sticky);
    auto& compositor = visual->Compositor();
    const auto content = _scrollViewer->Content().try_as<UIElement>();
    if (!content) return;
    // Measured against the scroll viewer's content rather than its viewport, so the scroll
    // position does not enter into it; the expression adds that part itself.
    const double offsetY = sticky->TransformToVisual(content).TransformPoint({0, 0}).Y;
    auto animation = compositor.CreateExpressionAnimation(StickyExpression);
    animation.SetReferenceParameter("ScrollingProperties",
                                    ElementCompositionPreview::GetScrollViewerManipulationPropertySet(_scrollViewer));
    animation.SetScalarParameter("OffsetY", static_cast<float>(offsetY));
    visual->StartAnimation("Offset.Y", animation);
}

// Containers and handles

void ListViewEx::this_ContainerContentChanging(const IInspectable& sender, ContainerContentChangingEventArgs& args) {
    // The scroll viewer and compositor are refreshed before the recycle check because the drag
    // code depends on both: TopInContent measures against the viewer's content, and a drag does
    // not start without a compositor.
    _scrollViewer = Halvo::Utils::UI::ScrollViewExtension::GetScrollViewer(shared_from_this());
    if (const auto list = sender.try_as<UIElement>()) _compositor = &GetVisual(list)->Compositor();
    if (args.InRecycleQueue()) return;
    const auto& container = args.ItemContainer();
    if (!container) return;
    // Containers are reused for other items, so the previous Loaded handler is removed before a
    // new one is added. Otherwise one load would run ItemContainer_Loaded several times.
    if (const auto found = _loadedTokens.find(container.get()); found != _loadedTokens.end()) container->Loaded(found->second);
    _loadedTokens[container.get()] = container->Loaded([weak = Weak()](const IInspectable& s, RoutedEventArgs& e) {
        if (const auto self = weak.lock()) self->ItemContainer_Loaded(s, e);
    });
}

void ListViewEx::ItemContainer_Loaded(const IInspectable& sender, RoutedEventArgs&) {
    const auto name = ReorderUIElementName();
    if (!name) return;
    const auto item = sender.try_as<ListViewItem>();
    if (!item) return;
    // The handle is looked up below the root of the item's template, so each item finds its own
    // element of that name. A name that matches nothing is an error, not a silent loss of
    // dragging.
    const auto root = std::dynamic_pointer_cast<FrameworkElement>(item->ContentTemplateRoot());
    const auto handle = root ? root->FindName(*name).try_as<UIElement>() : nullptr;
    if (!handle) throw Platform::ArgumentNullException(HandleMissing(*name));
    // Without this mode the element raises no manipulation events for vertical movement.
    handle->ManipulationMode(Input::ManipulationModes::TranslateY);
    // A container can load repeatedly with the same handle. Dropping the three earlier handlers
    // first keeps a single delta from moving the item twice.
    if (const auto found = _handleTokens.find(handle.get()); found != _handleTokens.end()) {
        handle->ManipulationStarted(found->second.started);
        handle->ManipulationDelta(found->second.delta);
        handle->ManipulationCompleted(found->second.completed);
    }
    const auto weak = Weak();
    _handleTokens[handle.get()] =
        HandleTokens{handle->ManipulationStarted([weak](const IInspectable& s, Input::ManipulationStartedRoutedEventArgs& e) {
                         if (const auto self = weak.lock()) self->UIElementToReorder_ManipulationStarted(s, e);
                     }),
                     handle->ManipulationDelta([weak](const IInspectable& s, Input::ManipulationDeltaRoutedEventArgs& e) {
                         if (const auto self = weak.lock()) self->UIElementToReorder_ManipulationDelta(s, e);
                     }),
                     handle->ManipulationCompleted([weak](const IInspectable& s, Input::ManipulationCompletedRoutedEventArgs& e) {
                         if (const auto self = weak.lock()) self->UIElementToReorder_ManipulationCompleted(s, e);
                     })};
}

// Dragging

double ListViewEx::TopInContent(const UIElement& element) const {
    const auto content = _scrollViewer ? _scrollViewer->Content().try_as<UIElement>() : nullptr;
    // The cast serves only to get the visual, whose offset is read and not changed.
    auto& self = const_cast<UIElement&>(element);
    return element.TransformToVisual(content).TransformPoint({0, 0}).Y +
           ElementCompositionPreview::GetElementVisual(self)->Offset().Y;
}

std::shared_ptr<ListViewItem> ListViewEx::ItemContainer(std::size_t index) const {
    return std::dynamic_pointer_cast<ListViewItem>(ContainerFromItem(ItemAt(index)));
}

// Clears the built-in item transitions, so that they do not play on top of the offsets this class
// animates.
void ListViewEx::DisableTransition() { ItemContainerTransitions(nullptr); }

void ListViewEx::UIElementToReorder_ManipulationStarted(const IInspectable& sender, Input::ManipulationStartedRoutedEventArgs&) {
    const auto handle = sender.try_as<FrameworkElement>();
    auto* parent = handle ? handle->Parent() : nullptr;
    if (!parent || !_compositor) return;
    // The handle's parent carries the data item as its DataContext, and the list maps that item to
    // its container. The handle therefore needs a parent inside the item template.
    _movingItem = std::dynamic_pointer_cast<FrameworkElement>(ContainerFromItem(parent->DataContext()));
    if (!_movingItem) return;
    _movingVisual = GetVisual(_movingItem);
    _movingItemIndex = IndexFromContainer(_movingItem);
    DisableTransition();
    // Taken before any offset changes, as the fixed reference that later steps compare with. It is
    // truncated to whole units.
    _distanceToSVTopBeforeMoving = static_cast<std::int32_t>(TopInContent(*_movingItem));
    const std::size_t count = ItemCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::int32_t>(i) == _movingItemIndex) continue;
        if (const auto container = ItemContainer(i)) {
            auto fade = _compositor->CreateScalarKeyFrameAnimation();
            // Only an end frame is given, so the fade starts from the current opacity. The other
            // items go to 0.3 while the dragged one stays fully visible; items without a container
            // are skipped.
            fade.InsertKeyFrame(1.0f, 0.3f);
            fade.Duration(std::chrono::milliseconds(500));
            GetVisual(container)->StartAnimation("Opacity", fade);
        }
    }
    // One flag per item, all cleared, so a slide still marked from an earlier drag cannot block
    // this one.
    _isItemsAnimated.assign(count, false);
}

void ListViewEx::UIElementToReorder_ManipulationDelta(const IInspectable& sender, Input::ManipulationDeltaRoutedEventArgs& e) {
    if (!_movingItem || !_movingVisual) return;
    // The counter keeps growing across drags, so the item dragged last ends up above items dragged
    // before it.
    Canvas::SetZIndex(*_movingItem, _zindex);
    ++_zindex;
    // The logical position uses the total movement since the start, while the visual below adds
    // just the latest delta to its current offset. X and Z are set to 0, which keeps the drag
    // vertical.
    _distanceToSVTopOnMoving = _distanceToSVTopBeforeMoving + static_cast<std::int32_t>(e.Cumulative().Translation.Y);
    const double y = static_cast<double>(_movingVisual->Offset().Y) + e.Delta().Translation.Y;
    _movingVisual->Offset(Vector3{0, static_cast<float>(y), 0});

    const auto handle = sender.try_as<FrameworkElement>();
    const auto halfHandle = handle ? static_cast<std::int32_t>(handle->ActualHeight() * 0.5) : 0;
    if (halfHandle == 0) return;  // a handle under 2 high cannot count the items passed
    // With an item 60 high and a handle 40 high, offset 0 gives 30 / 20 = 1 and offset 10 gives 40
    // / 20 = 2. Neighbours are re-evaluated when this count changes by one, not on every small
    // movement.
    const auto passed = static_cast<std::int32_t>(std::abs(_movingVisual->Offset().Y) + _movingItem->ActualHeight() * 0.5);
    const std::int32_t passCount = passed / halfHandle;
    // A jump of two or more (a fast drag) waits for a step that moves by one.
    if (std::abs(passCount - _passingByItemsCount) != 1) return;
    _passingByItemsCount = passCount;
    const auto count = static_cast<std::int32_t>(ItemCount());
    for (std::int32_t i = 0; i < count; ++i) {
        if (i != _movingItemIndex) AnimateEachItem(i);
    }
}

void ListViewEx::AnimateEachItem(std::int32_t itemIndex) {
    const auto container = std::dynamic_pointer_cast<ListViewItem>(ContainerFromIndex(itemIndex));
    // Items outside the realised range have no container and nothing to slide.
    if (!container) return;
    const auto visual = GetVisual(container);
    const auto top = static_cast<std::int32_t>(TopInContent(*container));
    const double h = container->ActualHeight();
    const double H = _movingItem->ActualHeight();
    const std::int32_t before = _distanceToSVTopBeforeMoving;
    const std::int32_t now = _distanceToSVTopOnMoving;
    const double y = visual->Offset().Y;
    double target;
    // Dragging down moves the items between the start and the dragged item's middle up by one
    // height; dragging up moves them down. With heights of 40, before 100 and now 130, the range
    // is 100 to 150: an item at 140 gets target -40 and one at 180 gets 0.
    if (now > before) {
        target = before <= top && top <= now + H * 0.5 ? y - h : 0;
    } else {
        target = now - H * 0.5 <= top && top <= before ? y + h : 0;
    }
    // Keeps an item within one slot of its layout place. An item already at -40 would compute -80;
    // clamped to -40 it equals the current offset, and the test below ends the call.
    target = std::clamp(target, -h, h);
    const auto index = static_cast<std::size_t>(itemIndex);
    if ((index < _isItemsAnimated.size() && _isItemsAnimated[index]) || visual->Offset().Y == static_cast<float>(target)) return;

    auto slide = _compositor->CreateScalarKeyFrameAnimation();
    slide.InsertKeyFrame(0.0f, visual->Offset().Y);
    slide.InsertKeyFrame(1.0f, static_cast<float>(target));
    slide.Duration(std::chrono::milliseconds(200));
    // The batch has to be opened before the animation starts and ended after it, since it reports
    // only on animations started in between. Its completion clears the flag so that the item can
    // slide again.
    const auto batch = _compositor->CreateScopedBatch(CompositionBatchTypes::Animation);
    visual->StartAnimation("Offset.Y", slide);
    if (index < _isItemsAnimated.size()) _isItemsAnimated[index] = true;
    batch->Completed([weak = Weak(), index] {
        const auto self = weak.lock();
        // A new drag may have replaced the flags with a vector of another size by the time the
        // slide ends, so the index is checked again.
        if (self && index < self->_isItemsAnimated.size()) self->_isItemsAnimated[index] = false;
    });
    batch->End();
}

void ListViewEx::UIElementToReorder_ManipulationCompleted(const IInspectable&, Input::ManipulationCompletedRoutedEventArgs&) {
    // Reset ahead of the early return, so the next drag counts from zero even when this one had no
    // item.
    _passingByItemsCount = 0;
    if (!_movingItem || !_movingVisual) return;
    const double H = _movingItem->ActualHeight();
    const auto count = static_cast<std::int32_t>(ItemCount());
    // Measured from the first item's slot, not from the top of the scrolled content, which holds the header too.
    const auto panel = ItemsPanelRoot();
    const double itemsTop = panel ? TopInContent(*panel) : 0;
    // Adding half a height rounds to the nearest slot. With itemsTop 50, height 40 and a position
    // of 135, (135 - 50 + 20) / 40 = 2.6, so the index is 2.
    auto insertIndex = H > 0 ? static_cast<std::int32_t>(std::floor((_distanceToSVTopOnMoving - itemsTop + H * 0.5) / H)) : 0;
    if (insertIndex < 0) insertIndex = 0;
    // A drop below the last item goes to the last slot. For an empty list this gives -1, which the
    // range check further down turns into a return without changes.
    if (insertIndex >= count) insertIndex = count - 1;

    std::shared_ptr<ItemsSourceView> source = ItemsSourceView::Create(ItemsSource(), [](ItemsChange, std::ptrdiff_t) {});
    if (!source) throw Platform::ArgumentNullException("The ItemsSource should inherit from IList.");
    if (_movingItemIndex < 0 || static_cast<std::size_t>(_movingItemIndex) >= source->Count() || insertIndex < 0) return;
    const IInspectable movingItem = source->GetAt(static_cast<std::size_t>(_movingItemIndex));
    const IInspectable targetItem = source->GetAt(static_cast<std::size_t>(insertIndex));

    double targetY = 0, movingY = 0;
    const auto targetContainer = std::dynamic_pointer_cast<ListViewItem>(ContainerFromItem(targetItem));
    const auto movingContainer = std::dynamic_pointer_cast<ListViewItem>(ContainerFromItem(movingItem));
    if (targetContainer && movingContainer) {
        // Drawn positions (layout plus composition offset); the target's own slide is taken back out, so the
        // glide ends on the target's slot.
        const auto& list = static_cast<const UIElement&>(*this);
        targetY = targetContainer->TransformToVisual(&list).TransformPoint({0, 0}).Y;
        movingY = movingContainer->TransformToVisual(&list).TransformPoint({0, 0}).Y + GetVisual(movingContainer)->Offset().Y;
    }
    RestoreItemsOpacityStatus();

    auto glide = _compositor->CreateScalarKeyFrameAnimation();
    // The end value is relative to the item's own layout place. With a current offset of 95, a
    // drawn position of 135 and a target slot at 120, it is 95 + (120 - 135) = 80. Without both
    // containers the two positions stay 0 and the item glides nowhere.
    glide.InsertKeyFrame(1.0f, _movingVisual->Offset().Y + (static_cast<float>(targetY) - static_cast<float>(movingY)));
    glide.Duration(std::chrono::milliseconds(300));
    const auto batch = _compositor->CreateScopedBatch(CompositionBatchTypes::Animation);
    _movingVisual->StartAnimation("Offset.y", glide);
    batch->Completed([weak = Weak(), source, movingItem, insertIndex] {
        const auto self = weak.lock();
        if (!self) return;
        // Offsets go back to zero before the source changes, because the new order gives the items
        // their places through layout; a leftover slide would be added to that.
        self->RestoreItemsOffsetStatus();
        // Removing first lets insertIndex serve as the final position. Moving A to 2 in A, B, C, D
        // leaves B, C, D and then gives B, C, A, D. The index limit of count - 1 is also the
        // length after removal, so the last slot becomes an append.
        source->Remove(movingItem);
        source->Insert(static_cast<std::size_t>(insertIndex), movingItem);
        if (self->_onReorderStopped.HandlerCount() > 0) self->_onReorderStopped();
    });
    batch->End();
}

void ListViewEx::RestoreItemsOpacityStatus() {
    const std::size_t count = ItemCount();
    for (std::size_t i = 0; i < count; ++i) {
        auto fade = _compositor->CreateScalarKeyFrameAnimation();
        // Covers the dragged item too, whose opacity is already 1, so no index has to be left out.
        fade.InsertKeyFrame(1.0f, 1.0f);
        fade.Duration(std::chrono::milliseconds(500));
        if (const auto container = ItemContainer(i)) GetVisual(container)->StartAnimation("Opacity", fade);
    }
}

void ListViewEx::RestoreItemsOffsetStatus() {
    const std::size_t count = ItemCount();
    for (std::size_t i = 0; i < count; ++i) {
        // Sets the offsets directly, without animation, so the items are in place before the
        // source is changed.
        if (const auto container = ItemContainer(i)) GetVisual(container)->Offset(Vector3{0, 0, 0});
    }
}

}  // namespace Halvo::Utils::Control
