#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/composition/Compositor.h"
#include "platform/mvvm/Event.h"
#include "platform/xaml/ListViewBase.h"

namespace Halvo::Utils::Control {

// A list view with two features named in markup: the header element named by StickyHeaderName stays at
// the top edge of the viewport once the list has scrolled past it, and the element named by
// ReorderUIElementName in each item's template is a handle that drags its item to another place in the
// items source. All items are taken to have the same height.
class ListViewEx : public Platform::Xaml::Controls::ListView {
public:
    ListViewEx();

    static const Platform::Xaml::DependencyProperty& StickyHeaderNameProperty();
    static const Platform::Xaml::DependencyProperty& ReorderUIElementNameProperty();
    // Null turns the feature off.
    std::optional<std::string> StickyHeaderName() const;
    void StickyHeaderName(std::optional<std::string> value);
    std::optional<std::string> ReorderUIElementName() const;
    void ReorderUIElementName(std::optional<std::string> value);

    // Raised once a drop has been applied to the items source.
    Platform::Mvvm::EventToken OnReorderStopped(std::function<void()> handler) {
        return _onReorderStopped.Add(std::move(handler));
    }
    void OnReorderStopped(Platform::Mvvm::EventToken token) { _onReorderStopped.Remove(token); }

    // The element's composition visual; null for a null element.
    static std::shared_ptr<Platform::Composition::Visual> GetVisual(const std::shared_ptr<Platform::Xaml::UIElement>& element);

private:
    using IInspectable = Platform::Xaml::IInspectable;

    void header_SizeChanged(const IInspectable& sender, Platform::Xaml::SizeChangedEventArgs& e);
    void this_ContainerContentChanging(const IInspectable& sender,
                                       Platform::Xaml::Controls::ContainerContentChangingEventArgs& args);
    void ItemContainer_Loaded(const IInspectable& sender, Platform::Xaml::RoutedEventArgs& e);
    void UIElementToReorder_ManipulationStarted(const IInspectable& sender,
                                                Platform::Xaml::Input::ManipulationStartedRoutedEventArgs& e);
    void UIElementToReorder_ManipulationDelta(const IInspectable& sender,
                                              Platform::Xaml::Input::ManipulationDeltaRoutedEventArgs& e);
    void UIElementToReorder_ManipulationCompleted(const IInspectable& sender,
                                                  Platform::Xaml::Input::ManipulationCompletedRoutedEventArgs& e);
    void InitialStickyHeader();
    std::shared_ptr<Platform::Xaml::FrameworkElement> FindHeader() const;
    std::shared_ptr<Platform::Xaml::FrameworkElement> FindStickyContent() const;
    void AnimateEachItem(std::int32_t itemIndex);
    void RestoreItemsOpacityStatus();
    void RestoreItemsOffsetStatus();
    void DisableTransition();

    // Where an element is drawn in the scroll viewer's content: its layout position and its composition offset.
    double TopInContent(const Platform::Xaml::UIElement& element) const;
    std::shared_ptr<Platform::Xaml::Controls::ListViewItem> ItemContainer(std::size_t index) const;
    std::weak_ptr<ListViewEx> Weak() { return std::static_pointer_cast<ListViewEx>(shared_from_this()); }

    std::shared_ptr<Platform::Xaml::Controls::ScrollViewer> _scrollViewer;
    Platform::Composition::Compositor* _compositor = nullptr;
    std::shared_ptr<Platform::Composition::Visual> _movingVisual;
    std::int32_t _movingItemIndex = -1;
    std::int32_t _zindex = 0;
    std::vector<bool> _isItemsAnimated;
    std::int32_t _distanceToSVTopBeforeMoving = 0;
    std::int32_t _distanceToSVTopOnMoving = 0;
    std::int32_t _passingByItemsCount = 0;
    std::shared_ptr<Platform::Xaml::FrameworkElement> _movingItem;

    // One subscription per container and handle, however often a container is reused.
    std::map<const void*, Platform::Mvvm::EventToken> _loadedTokens;
    struct HandleTokens {
        Platform::Mvvm::EventToken started, delta, completed;
    };
    std::map<const void*, HandleTokens> _handleTokens;
    Platform::Mvvm::Event<> _onReorderStopped;
};

}  // namespace Halvo::Utils::Control
