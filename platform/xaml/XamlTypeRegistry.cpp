#include "platform/xaml/XamlTypeRegistry.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/ImageBrush.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/ToggleButton.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/ScrollViewer.h"
#include "platform/xaml/VisualState.h"

namespace Platform::Xaml::Markup {

namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<XamlTypeInfo>, std::less<>> byName;
    std::map<std::type_index, XamlTypeInfo*> byType;
    std::map<std::type_index, std::function<IInspectable(std::string_view)>> converters;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

double ParseDouble(std::string_view text) {
    const std::string trimmed = Trim(text);
    if (trimmed == "Auto" || trimmed == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (trimmed == "Infinity") return Infinity;
    double value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty()) {
        throw FormatException("Not a number: " + std::string(text));
    }
    return value;
}

std::vector<double> ParseNumbers(std::string_view text) {
    std::vector<double> numbers;
    std::size_t start = 0;
    const std::string s(text);
    while (start <= s.size()) {
        auto end = s.find_first_of(", ", start);
        if (end == std::string::npos) end = s.size();
        if (end > start) numbers.push_back(ParseDouble(std::string_view(s).substr(start, end - start)));
        start = end + 1;
    }
    return numbers;
}

template <class T, class Base>
XamlTypeInfo& Type(const char* name, const char* content = "") {
    auto& info = XamlTypeRegistry::Register<T, Base>(name);
    info.contentProperty = content;
    return info;
}

template <class Owner>
void Collection(XamlTypeInfo& info, const char* name,
                std::function<void(Owner&, const IInspectable&, const std::string&)> add) {
    info.collections[name] = [add = std::move(add)](const IInspectable& owner, const IInspectable& item, const std::string& key) {
        add(*owner.as<Owner>(), item, key);
    };
}

void RegisterPlatformTypes() {
    using namespace Controls;
    auto& r = TheRegistry();
    r.converters[typeid(bool)] = [](std::string_view text) {
        const std::string t = Trim(text);
        if (t == "True" || t == "true") return box_value(true);
        if (t == "False" || t == "false") return box_value(false);
        throw FormatException("Not a boolean: " + t);
    };
    r.converters[typeid(double)] = [](std::string_view text) { return box_value(ParseDouble(text)); };
    r.converters[typeid(std::int32_t)] = [](std::string_view text) {
        const double value = ParseDouble(text);
        if (value != std::floor(value) || std::fabs(value) > 2147483647.0) throw FormatException("Not an integer: " + std::string(text));
        return box_value(static_cast<std::int32_t>(value));
    };
    r.converters[typeid(std::string)] = [](std::string_view text) { return box_value(std::string(text)); };
    r.converters[typeid(IInspectable)] = [](std::string_view text) { return box_value(std::string(text)); };
    r.converters[typeid(Thickness)] = [](std::string_view text) {
        const auto n = ParseNumbers(text);
        if (n.size() == 1) return box_value(Thickness{n[0], n[0], n[0], n[0]});
        if (n.size() == 2) return box_value(Thickness{n[0], n[1], n[0], n[1]});
        if (n.size() == 4) return box_value(Thickness{n[0], n[1], n[2], n[3]});
        throw FormatException("Not a thickness: " + std::string(text));
    };
    r.converters[typeid(GridLength)] = [](std::string_view text) {
        const std::string t = Trim(text);
        if (t == "Auto") return box_value(GridLength{1, GridUnitType::Auto});
        if (!t.empty() && t.back() == '*') {
            const std::string share = t.substr(0, t.size() - 1);
            return box_value(GridLength{share.empty() ? 1 : ParseDouble(share), GridUnitType::Star});
        }
        return box_value(GridLength{ParseDouble(t), GridUnitType::Pixel});
    };
    r.converters[typeid(Media::ImageSource)] = [](std::string_view text) {
        const std::string t = Trim(text);
        return t.empty() ? IInspectable() : IInspectable(std::make_shared<Media::ImageSource>(t));
    };
    XamlTypeRegistry::RegisterEnum<Visibility>({{"Visible", Visibility::Visible}, {"Collapsed", Visibility::Collapsed}});
    XamlTypeRegistry::RegisterEnum<HorizontalAlignment>({{"Left", HorizontalAlignment::Left}, {"Center", HorizontalAlignment::Center},
                                                         {"Right", HorizontalAlignment::Right}, {"Stretch", HorizontalAlignment::Stretch}});
    XamlTypeRegistry::RegisterEnum<VerticalAlignment>({{"Top", VerticalAlignment::Top}, {"Center", VerticalAlignment::Center},
                                                       {"Bottom", VerticalAlignment::Bottom}, {"Stretch", VerticalAlignment::Stretch}});
    XamlTypeRegistry::RegisterEnum<Orientation>({{"Vertical", Orientation::Vertical}, {"Horizontal", Orientation::Horizontal}});
    XamlTypeRegistry::RegisterEnum<ScrollMode>({{"Disabled", ScrollMode::Disabled}, {"Enabled", ScrollMode::Enabled}, {"Auto", ScrollMode::Auto}});
    XamlTypeRegistry::RegisterEnum<Input::ManipulationModes>({{"None", Input::ManipulationModes::None},
                                                              {"TranslateX", Input::ManipulationModes::TranslateX},
                                                              {"TranslateY", Input::ManipulationModes::TranslateY},
                                                              {"All", Input::ManipulationModes::All},
                                                              {"System", Input::ManipulationModes::System}});
    XamlTypeRegistry::RegisterEnum<System::VirtualKey>({{"None", System::VirtualKey::None}, {"Enter", System::VirtualKey::Enter},
                                                        {"Escape", System::VirtualKey::Escape}, {"Space", System::VirtualKey::Space},
                                                        {"Back", System::VirtualKey::Back}, {"Tab", System::VirtualKey::Tab}});

    // Properties register at their first use; markup finds them by name, so every one is used here first.
    (void)Control::IsEnabledProperty();
    (void)ContentControl::ContentProperty();
    (void)ContentControl::ContentTemplateProperty();
    (void)ContentControl::ContentTemplateSelectorProperty();
    (void)UserControl::ContentProperty();
    (void)Media::ImageBrush::ImageSourceProperty();
    (void)TextBlock::TextProperty();
    (void)TextBlock::FontSizeProperty();
    (void)Image::SourceProperty();
    (void)Primitives::ButtonBase::CommandProperty();
    (void)Primitives::ButtonBase::CommandParameterProperty();
    (void)Primitives::ToggleButton::IsCheckedProperty();
    (void)ProgressRing::IsActiveProperty();
    (void)SplitView::IsPaneOpenProperty();
    (void)SplitView::PaneProperty();
    (void)SplitView::ContentProperty();
    (void)SplitView::OpenPaneLengthProperty();
    (void)AutoSuggestBox::TextProperty();
    (void)AutoSuggestBox::PlaceholderTextProperty();
    (void)PivotItem::HeaderProperty();
    (void)Pivot::SelectedIndexProperty();
    (void)FrameworkElement::WidthProperty();
    (void)FrameworkElement::HeightProperty();
    (void)FrameworkElement::MinWidthProperty();
    (void)FrameworkElement::MinHeightProperty();
    (void)FrameworkElement::MaxWidthProperty();
    (void)FrameworkElement::MaxHeightProperty();
    (void)FrameworkElement::MarginProperty();
    (void)FrameworkElement::HorizontalAlignmentProperty();
    (void)FrameworkElement::VerticalAlignmentProperty();
    (void)FrameworkElement::NameProperty();
    (void)FrameworkElement::TagProperty();
    (void)FrameworkElement::DataContextProperty();
    (void)FrameworkElement::StyleProperty();
    (void)ItemsControl::ItemsSourceProperty();
    (void)ItemsControl::ItemTemplateProperty();
    (void)ItemsControl::ItemTemplateSelectorProperty();
    (void)VirtualizingItemsPanel::CacheLengthProperty();
    (void)ListViewBase::IsItemClickEnabledProperty();
    (void)ListViewBase::HeaderProperty();
    (void)StackPanel::OrientationProperty();
    (void)Grid::RowProperty();
    (void)Grid::ColumnProperty();
    (void)Grid::RowSpanProperty();
    (void)Grid::ColumnSpanProperty();
    (void)Canvas::LeftProperty();
    (void)Canvas::TopProperty();
    (void)Canvas::ZIndexProperty();
    (void)ScrollViewer::HorizontalScrollModeProperty();
    (void)ScrollViewer::VerticalScrollModeProperty();
    (void)UIElement::VisibilityProperty();
    (void)UIElement::OpacityProperty();
    (void)UIElement::ManipulationModeProperty();
    (void)UIElement::IsHitTestVisibleProperty();

    auto& uiElement = Type<UIElement, DependencyObject>("UIElement");
    for (const char* e : {"Tapped", "PointerPressed", "PointerEntered", "PointerExited", "KeyDown", "ManipulationStarted",
                          "ManipulationDelta", "ManipulationCompleted"}) {
        uiElement.events[e] = true;
    }
    auto& frameworkElement = Type<FrameworkElement, UIElement>("FrameworkElement");
    for (const char* e : {"Loading", "Loaded", "Unloaded", "SizeChanged"}) frameworkElement.events[e] = true;
    Collection<FrameworkElement>(frameworkElement, "Resources", [](FrameworkElement& owner, const IInspectable& item, const std::string& key) {
        if (key.empty()) throw InvalidOperationException("A resource needs an x:Key.");
        owner.Resources()->Insert(key, item);
    });
    auto& panel = Type<Panel, FrameworkElement>("Panel", "Children");
    Collection<Panel>(panel, "Children", [](Panel& owner, const IInspectable& item, const std::string&) {
        owner.Children().Append(item.as<UIElement>());
    });
    auto& grid = Type<Grid, Panel>("Grid", "Children");
    Collection<Grid>(grid, "RowDefinitions", [](Grid& owner, const IInspectable& item, const std::string&) {
        owner.RowDefinitions().push_back(item.as<RowDefinition>());
    });
    Collection<Grid>(grid, "ColumnDefinitions", [](Grid& owner, const IInspectable& item, const std::string&) {
        owner.ColumnDefinitions().push_back(item.as<ColumnDefinition>());
    });
    auto& row = Type<RowDefinition, DependencyObject>("RowDefinition");
    row.members["Height"] = XamlMember{xaml_typename<GridLength>(), [](const IInspectable& t, const IInspectable& v) {
                                 t.as<RowDefinition>()->Height = unbox_value<GridLength>(v);
                             }};
    auto& column = Type<ColumnDefinition, DependencyObject>("ColumnDefinition");
    column.members["Width"] = XamlMember{xaml_typename<GridLength>(), [](const IInspectable& t, const IInspectable& v) {
                                   t.as<ColumnDefinition>()->Width = unbox_value<GridLength>(v);
                               }};
    Type<StackPanel, Panel>("StackPanel", "Children");
    Type<Canvas, Panel>("Canvas", "Children");
    Type<Control, FrameworkElement>("Control");
    Type<ContentControl, Control>("ContentControl", "Content");
    Type<UserControl, Control>("UserControl", "Content");
    Type<Page, UserControl>("Page", "Content");
    auto& itemsControl = Type<ItemsControl, Control>("ItemsControl", "Items");
    Collection<ItemsControl>(itemsControl, "Items", [](ItemsControl& owner, const IInspectable& item, const std::string&) {
        owner.Items().Append(item);
    });
    auto& listViewBase = Type<ListViewBase, ItemsControl>("ListViewBase", "Items");
    listViewBase.events["ItemClick"] = true;
    listViewBase.events["ContainerContentChanging"] = true;
    Collection<ListViewBase>(listViewBase, "ItemContainerTransitions", [](ListViewBase& owner, const IInspectable& item, const std::string&) {
        owner.ItemContainerTransitions().push_back(item.as<Media::Animation::Transition>());
    });
    Type<ListView, ListViewBase>("ListView", "Items");
    Type<GridView, ListViewBase>("GridView", "Items");
    Type<ListViewItem, ContentControl>("ListViewItem", "Content");
    Type<GridViewItem, ContentControl>("GridViewItem", "Content");
    Type<VirtualizingItemsPanel, Panel>("VirtualizingItemsPanel");
    Type<ItemsStackPanel, VirtualizingItemsPanel>("ItemsStackPanel");
    Type<ItemsWrapGrid, VirtualizingItemsPanel>("ItemsWrapGrid");
    Type<ScrollViewer, ContentControl>("ScrollViewer", "Content").events["ViewChanged"] = true;
    Type<TextBlock, FrameworkElement>("TextBlock", "Text");
    Type<Image, FrameworkElement>("Image");
    Type<Media::ImageBrush, DependencyObject>("ImageBrush");
    Type<Primitives::ButtonBase, ContentControl>("ButtonBase", "Content").events["Click"] = true;
    Type<Button, Primitives::ButtonBase>("Button", "Content");
    Type<Primitives::ToggleButton, Primitives::ButtonBase>("ToggleButton", "Content");
    Type<ProgressRing, Control>("ProgressRing");
    Type<SplitView, Control>("SplitView", "Content");
    Type<AutoSuggestBox, ItemsControl>("AutoSuggestBox").events["TextChanged"] = true;
    Type<Pivot, ItemsControl>("Pivot", "Items").events["SelectionChanged"] = true;
    Type<PivotItem, ContentControl>("PivotItem", "Content");
    Type<ResourceDictionary, DependencyObject>("ResourceDictionary");
    Type<Media::Animation::EntranceThemeTransition, DependencyObject>("EntranceThemeTransition");
    Type<Media::Animation::AddDeleteThemeTransition, DependencyObject>("AddDeleteThemeTransition");
    Type<Media::Animation::RepositionThemeTransition, DependencyObject>("RepositionThemeTransition");
    auto& style = Type<Style, DependencyObject>("Style", "Setters");
    Collection<Style>(style, "Setters", [](Style& owner, const IInspectable& item, const std::string&) {
        owner.Setters().push_back(item.as<Setter>());
    });
    style.members["BasedOn"] = XamlMember{xaml_typename<Style>(), [](const IInspectable& t, const IInspectable& v) {
                                    t.as<Style>()->BasedOn(v.as<Style>());
                                }};
    Type<Setter, DependencyObject>("Setter");
    Collection<FrameworkElement>(frameworkElement, "VisualStateGroups", [](FrameworkElement& owner, const IInspectable& item, const std::string&) {
        VisualStateManager::AddVisualStateGroup(owner, item.as<VisualStateGroup>());
    });
    auto& group = Type<VisualStateGroup, DependencyObject>("VisualStateGroup", "States");
    group.members["Name"] = XamlMember{xaml_typename<std::string>(), [](const IInspectable& t, const IInspectable& v) {
                                           t.as<VisualStateGroup>()->Name(unbox_value<std::string>(v));
                                       }};
    Collection<VisualStateGroup>(group, "States", [](VisualStateGroup& owner, const IInspectable& item, const std::string&) {
        owner.AddState(item.as<VisualState>());
    });
    auto& state = Type<VisualState, DependencyObject>("VisualState", "Setters");
    state.members["Name"] = XamlMember{xaml_typename<std::string>(), [](const IInspectable& t, const IInspectable& v) {
                                           t.as<VisualState>()->Name(unbox_value<std::string>(v));
                                       }};
    Collection<VisualState>(state, "Setters", [](VisualState& owner, const IInspectable& item, const std::string&) {
        owner.Setters().push_back(item.as<StateSetter>());
    });
    Collection<VisualState>(state, "StateTriggers", [](VisualState& owner, const IInspectable& item, const std::string&) {
        owner.AddStateTrigger(item.as<StateTriggerBase>());
    });
    Type<StateTriggerBase, DependencyObject>("StateTriggerBase");
    Type<StateTrigger, StateTriggerBase>("StateTrigger").members["IsActive"] =
        XamlMember{xaml_typename<bool>(), [](const IInspectable& t, const IInspectable& v) { t.as<StateTrigger>()->IsActive(unbox_value<bool>(v)); }};
    Type<DataTemplate, DependencyObject>("DataTemplate");
    Type<DataTemplateSelector, DependencyObject>("DataTemplateSelector");
}

}  // namespace

void XamlTypeRegistry::EnsurePlatformTypes() {
    static const bool done = [] {
        RegisterPlatformTypes();
        return true;
    }();
    (void)done;
}

XamlTypeInfo& XamlTypeRegistry::Register(std::string name, std::type_index type, std::optional<std::type_index> base,
                                         std::function<IInspectable()> create) {
    auto& r = TheRegistry();
    auto info = std::make_unique<XamlTypeInfo>(XamlTypeInfo{name, type, base, std::move(create), {}, {}, {}, {}});
    auto* stored = info.get();
    r.byName[name] = std::move(info);
    r.byType[type] = stored;
    return *stored;
}

const XamlTypeInfo* XamlTypeRegistry::Find(std::string_view name) {
    EnsurePlatformTypes();
    auto& r = TheRegistry();
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const XamlTypeInfo* XamlTypeRegistry::Find(std::type_index type) {
    EnsurePlatformTypes();
    auto& r = TheRegistry();
    const auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const XamlTypeInfo* XamlTypeRegistry::FindFor(const IInspectable& object) {
    if (const auto element = object.try_as<DependencyObject>()) {
        if (const auto* info = Find(std::type_index(typeid(*element)))) return info;
        // A class the registry does not know (a page of the application): its nearest known base.
        if (std::dynamic_pointer_cast<Controls::Page>(element)) return Find(typeid(Controls::Page));
        if (std::dynamic_pointer_cast<Controls::UserControl>(element)) return Find(typeid(Controls::UserControl));
        if (std::dynamic_pointer_cast<FrameworkElement>(element)) return Find(typeid(FrameworkElement));
        return nullptr;
    }
    return Find(object.Type());
}

void XamlTypeRegistry::AddBoxedType(XamlTypeInfo& info, std::type_index boxedType) { TheRegistry().byType[boxedType] = &info; }

const DependencyProperty* XamlTypeRegistry::FindProperty(std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (const auto* p = DependencyProperty::Find(info->type, name)) return p;
    }
    return nullptr;
}

const XamlMember* XamlTypeRegistry::FindMember(std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (const auto it = info->members.find(name); it != info->members.end()) return &it->second;
    }
    return nullptr;
}

const std::function<void(const IInspectable&, const IInspectable&, const std::string&)>* XamlTypeRegistry::FindCollection(
    std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (const auto it = info->collections.find(name); it != info->collections.end()) return &it->second;
    }
    return nullptr;
}

bool XamlTypeRegistry::HasEvent(std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (info->events.contains(name)) return true;
    }
    return false;
}

std::string XamlTypeRegistry::ContentProperty(std::type_index type) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (!info->contentProperty.empty()) return info->contentProperty;
    }
    return {};
}

void XamlTypeRegistry::RegisterTextConverter(std::type_index type, std::function<IInspectable(std::string_view)> converter) {
    TheRegistry().converters[type] = std::move(converter);
}

IInspectable XamlTypeRegistry::FromText(std::type_index type, std::string_view text) {
    EnsurePlatformTypes();
    auto& r = TheRegistry();
    const auto it = r.converters.find(type);
    if (it == r.converters.end()) throw FormatException("No text form for the property's type: " + std::string(text));
    return it->second(text);
}

IInspectable XamlTypeRegistry::ConvertForTarget(const IInspectable& value, std::type_index targetType) {
    if (value.IsNull() || value.Type() == targetType || targetType == std::type_index(typeid(IInspectable))) return value;
    if (targetType == std::type_index(typeid(std::string))) {
        if (const auto* i = value.TryUnbox<std::int32_t>()) return box_value(std::to_string(*i));
        if (const auto* l = value.TryUnbox<std::int64_t>()) return box_value(std::to_string(*l));
    }
    if (const auto* text = value.TryUnbox<std::string>()) {
        EnsurePlatformTypes();
        if (TheRegistry().converters.contains(targetType)) return FromText(targetType, *text);
    }
    return value;
}

}  // namespace Platform::Xaml::Markup
