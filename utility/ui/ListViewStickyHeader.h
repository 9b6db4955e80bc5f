#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/ListViewBase.h"

namespace Halvo::Utils::Framework {

// Pins the element of a list's header named by StickyHeaderName to the top edge of the list's viewport once
// the list has scrolled that far, through an expression animation of the element's composition offset.
// The behaviour serves one list at a time: setting the name on a list makes that list the one served, and
// nothing is ever detached.
class ListViewStickyHeader {
public:
    ListViewStickyHeader() = default;

    static const Platform::Xaml::DependencyProperty& StickyHeaderNameProperty();
    static std::optional<std::string> GetStickyHeaderName(const Platform::Xaml::DependencyObject& obj);
    static void SetStickyHeaderName(Platform::Xaml::DependencyObject& obj, std::optional<std::string> value);

private:
    static void OnHeaderPropertyChanged(Platform::Xaml::DependencyObject& d,
                                        const Platform::Xaml::DependencyPropertyChangedEventArgs& e);
    static void OnListHeaderChanged(Platform::Xaml::DependencyObject& sender, const Platform::Xaml::DependencyProperty& dp);
    static void _header_SizeChanged(const Platform::Xaml::IInspectable& sender, Platform::Xaml::SizeChangedEventArgs& e);
    static void InitialStickyHeader();
    static std::shared_ptr<Platform::Xaml::FrameworkElement> FindHeader();
    static std::shared_ptr<Platform::Xaml::FrameworkElement> FindStickyContent();

    // Held weakly: the state outlives every page, and must not keep a page's list alive.
    static std::optional<std::string> _stickyElementName;
    static std::weak_ptr<Platform::Xaml::Controls::ListViewBase> _listViewBase;
    static std::weak_ptr<Platform::Xaml::Controls::ScrollViewer> _scrollViewer;
    static std::weak_ptr<Platform::Xaml::FrameworkElement> _header;
};

}  // namespace Halvo::Utils::Framework
