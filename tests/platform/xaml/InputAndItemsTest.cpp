/*
 * Drives controls directly, with no window or dispatcher, so the hit testing case runs layout by
 * hand. The list cases share one path: a collection is wrapped in an IInspectable, handed over as
 * ItemsSource and read back through Items(), which follows the collection from then on. Items
 * added straight to Items() belong to a list without a source.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Xaml::Input::InputInjector;

TEST(TypingTest, EachCharacterIsOneUserChangeAndCodeChangesSayProgrammatic) {
    auto box = std::make_shared<AutoSuggestBox>();
    std::vector<std::pair<std::string, AutoSuggestionBoxTextChangeReason>> changes;
    // The text is read through the sender while the event runs, so the log holds each intermediate
    // text and not just the last one.
    box->TextChanged([&](const IInspectable& sender, const AutoSuggestBoxTextChangedEventArgs& e) {
        changes.emplace_back(sender.as<AutoSuggestBox>()->Text(), e.Reason());
    });
    // "aé" is three bytes in UTF-8 but two characters, so two changes are expected; typing byte by
    // byte would log a half-written é between them.
    InputInjector::TypeText(*box, "aé");
    box->Text("");
    using R = AutoSuggestionBoxTextChangeReason;
    EXPECT_EQ(changes,
              (std::vector<std::pair<std::string, R>>{{"a", R::UserInput}, {"aé", R::UserInput}, {"", R::ProgrammaticChange}}));
}

TEST(HitTestTest, FindsTheTopmostVisibleElementUnderThePoint) {
    auto root = std::make_shared<Grid>();
    auto below = std::make_shared<Grid>();
    auto above = std::make_shared<Grid>();
    above->Width(50);
    above->Height(50);
    above->HorizontalAlignment(HorizontalAlignment::Left);
    above->VerticalAlignment(VerticalAlignment::Top);
    root->Children().Append(below);
    root->Children().Append(above);
    // Positions exist only after both passes: above then covers 0 to 50 on each axis and below
    // fills all 200.
    root->Measure({200, 200});
    root->Arrange({0, 0, 200, 200});
    EXPECT_EQ(InputInjector::HitTest(root, {10, 10}), above);
    EXPECT_EQ(InputInjector::HitTest(root, {100, 100}), below);
    Canvas::SetZIndex(*below, 1);  // now drawn over the later child
    EXPECT_EQ(InputInjector::HitTest(root, {10, 10}), below);
    Canvas::SetZIndex(*below, 0);
    above->Visibility(Visibility::Collapsed);
    root->UpdateLayout();
    EXPECT_EQ(InputInjector::HitTest(root, {10, 10}), below);
    EXPECT_EQ(InputInjector::HitTest(root, {300, 10}), nullptr);
}

struct Opaque {};

TEST(ItemsSourceTest, AListOfAnUnknownTypeIsRefusedAndTheOldListKept) {
    auto list = std::make_shared<ListView>();
    auto items = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    items->Add("kept");
    list->ItemsSource(items);
    // Opaque is not a list of any kind, so the setter throws and must leave the earlier source in
    // place.
    EXPECT_THROW(list->ItemsSource(IInspectable(std::make_shared<Opaque>())), Platform::ArgumentException);
    EXPECT_EQ(list->ItemsSource(), IInspectable(items));
    EXPECT_EQ(list->Items().Size(), 1u);
    // Adding after the refusal proves that the list still listens to the old collection, not
    // merely that it kept its one item.
    items->Add("followed");
    EXPECT_EQ(list->Items().Size(), 2u);
}

struct Holder {
    std::shared_ptr<Platform::Mvvm::ObservableCollection<int>> numbers =
        std::make_shared<Platform::Mvvm::ObservableCollection<int>>();
};

TEST(ItemsSourceTest, ABindableListPropertyMakesItsElementTypeUsable) {
    // The getter's return type carries the element type int, and no separate list registration is
    // made for it here.
    Data::BindableRegistry::Register<Holder>().Property("Numbers", [](Holder& h) { return h.numbers; });
    auto holder = std::make_shared<Holder>();
    holder->numbers->Add(4);
    IInspectable value;
    ASSERT_TRUE(Data::BindableRegistry::TryGetValue(IInspectable(holder), "Numbers", value));
    auto list = std::make_shared<GridView>();
    list->ItemsSource(value);
    EXPECT_EQ(unbox_value<int>(list->Items().GetAt(0)), 4);
    EXPECT_THROW(list->Items().Append(box_value(5)), Platform::InvalidOperationException);  // read-only under a source
}

TEST(ItemsSourceTest, OwnItemsAddAndRemoveWithoutASource) {
    auto list = std::make_shared<ListView>();
    list->Items().Append(box_value(std::string("a")));
    list->Items().Append(box_value(std::string("b")));
    list->Items().RemoveAt(0);
    // Starts at 9 so that the 0 checked below can only come from the call. The search uses a new
    // box, so items match by value.
    std::uint32_t index = 9;
    EXPECT_TRUE(list->Items().IndexOf(box_value(std::string("b")), index));
    EXPECT_EQ(index, 0u);
    EXPECT_THROW(list->Items().RemoveAt(5), Platform::ArgumentOutOfRangeException);
}

}  // namespace
