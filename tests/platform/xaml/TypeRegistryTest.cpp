/*
 * Checks the table through which markup finds types by name. A row per type names its content
 * property, one property and one event, and the test follows the entry from name to type to
 * created object and back. A separate test looks at collections that are added to a type already
 * registered.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/xaml/XamlTypeRegistry.h"

namespace Tests {

using Platform::Xaml::Markup::XamlTypeRegistry;

// Each type registers in its own source file; a file left out of the registry's table loses its types,
// their content properties, their events, or the properties markup finds by name.
struct RegisteredType {
    // The name as written in markup, without a prefix.
    const char* name;
    // Compared in every row, so empty text here states that the type has no content property; it
    // does not skip the check as in the two fields below.
    const char* contentProperty;
    const char* property;  // empty: none to look up
    const char* event;     // empty: none to look up
};

// Needs no fixture of its own, as the lookups are static and the rows are only read.
class TypeRegistryTest : public ::testing::TestWithParam<RegisteredType> {};

TEST_P(TypeRegistryTest, MarkupFindsTheTypeItsContentItsPropertyAndItsEvent) {
    const auto& row = GetParam();
    const auto* info = XamlTypeRegistry::Find(row.name);
    ASSERT_NE(info, nullptr) << row.name;
    // Compares addresses, not contents: looking up by name and by type has to lead to the very
    // same entry.
    EXPECT_EQ(XamlTypeRegistry::Find(info->type), info);
    EXPECT_EQ(XamlTypeRegistry::ContentProperty(info->type), row.contentProperty);
    // Tests the first character, which is the terminator when the text is empty.
    if (*row.property) {
        EXPECT_NE(XamlTypeRegistry::FindProperty(info->type, row.property), nullptr) << row.property;
    }
    if (*row.event) {
        EXPECT_TRUE(XamlTypeRegistry::HasEvent(info->type, row.event)) << row.event;
    }
    // Entries without a factory can be looked up but not created, so the round trip is made only
    // where there is one.
    if (info->create) {
        const auto created = info->create();
        ASSERT_FALSE(created.IsNull());
        // The created object has to lead back to its own entry. Finding the entry of a base type
        // instead would give it the wrong content property and members.
        EXPECT_EQ(XamlTypeRegistry::FindFor(created), info);
    }
}

// To cover a new type, add a row with a property and an event that markup uses on it. Attached
// properties such as Row on Grid and ZIndex on Canvas are found by the same lookup as ordinary
// ones.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeRegistryTest,
    ::testing::Values(
        RegisteredType{"UIElement", "", "Visibility", "Tapped"}, RegisteredType{"FrameworkElement", "", "Margin", "Loaded"},
        RegisteredType{"Grid", "Children", "Row", "SizeChanged"}, RegisteredType{"StackPanel", "Children", "Orientation", ""},
        RegisteredType{"Canvas", "Children", "ZIndex", ""}, RegisteredType{"ContentControl", "Content", "ContentTemplate", ""},
        RegisteredType{"UserControl", "Content", "IsEnabled", ""}, RegisteredType{"Page", "Content", "Content", "Loaded"},
        RegisteredType{"ListView", "Items", "IsItemClickEnabled", "ItemClick"},
        RegisteredType{"GridView", "Items", "ItemsSource", "ContainerContentChanging"},
        RegisteredType{"ItemsWrapGrid", "Children", "CacheLength", ""},
        RegisteredType{"ScrollViewer", "Content", "VerticalScrollMode", "ViewChanged"},
        RegisteredType{"TextBlock", "Text", "FontSize", ""}, RegisteredType{"Image", "", "Source", ""},
        RegisteredType{"ImageBrush", "", "ImageSource", ""}, RegisteredType{"Button", "Content", "Command", "Click"},
        RegisteredType{"ToggleButton", "Content", "IsChecked", "Click"}, RegisteredType{"ProgressRing", "", "IsActive", ""},
        RegisteredType{"SplitView", "Content", "OpenPaneLength", ""},
        RegisteredType{"AutoSuggestBox", "Items", "PlaceholderText", "TextChanged"},
        RegisteredType{"Pivot", "Items", "SelectedIndex", "SelectionChanged"},
        RegisteredType{"PivotItem", "Content", "Header", ""}, RegisteredType{"ResourceDictionary", "", "", ""},
        RegisteredType{"EntranceThemeTransition", "", "", ""}, RegisteredType{"Style", "Setters", "", ""},
        RegisteredType{"VisualStateGroup", "States", "", ""}, RegisteredType{"StateTrigger", "", "", ""},
        RegisteredType{"DataTemplate", "", "", ""}));

// Both collections have to be found on the same type. If a later addition replaced the entry
// instead of extending it, one of the two lookups would give null.
TEST(TypeRegistryCollectionsTest, EntriesAddingToEarlierTypesKeepWhatTheyAdded) {
    const auto* element = XamlTypeRegistry::Find("FrameworkElement");
    ASSERT_NE(element, nullptr);
    EXPECT_NE(XamlTypeRegistry::FindCollection(element->type, "Resources"), nullptr);
    EXPECT_NE(XamlTypeRegistry::FindCollection(element->type, "VisualStateGroups"), nullptr);
}

}  // namespace Tests
