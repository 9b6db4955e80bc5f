/*
 * Checks how a boolean becomes a visibility and how a list entry gets its template. The converter
 * is run in both directions with the same parameter, so each case is also a round trip. The
 * selector is first asked directly and then set on a GridView, which is laid out so that the built
 * cells show which template was used.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/common/MyTemplateSelector.h"
#include "app/converters/BooleanToVisibilityConverter.h"
#include "app/viewmodels/VeylItem.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"

namespace {

using namespace Platform::Xaml;
using Quillora::Converters::BooleanToVisibilityConverter;

// Passed as the target type. It is neither Visibility nor bool, so the results must not depend on
// it.
const TypeName AnyType = xaml_typename<int>();

struct ReverseCase {
    const char* name;
    IInspectable parameter;
    // Whether this parameter is expected to swap the two visibilities.
    bool reverses;
};

class ReverseFlagTest : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(ReverseFlagTest, ConvertMapsAndConvertBackRestores) {
    BooleanToVisibilityConverter converter;
    const auto& c = GetParam();
    for (const bool value : {true, false}) {
        const auto visibility = converter.Convert(box_value(value), AnyType, c.parameter, "xx");
        // Inequality of two booleans acts as an exclusive or: true with a reversing parameter
        // gives false, so Collapsed is expected, and converting that back with the same parameter
        // must give true again.
        const bool visible = value != c.reverses;
        EXPECT_EQ(unbox_value<Visibility>(visibility), visible ? Visibility::Visible : Visibility::Collapsed)
            << c.name << " " << value;
        EXPECT_EQ(unbox_value<bool>(converter.ConvertBack(visibility, AnyType, c.parameter, "")), value) << c.name;
    }
}

// The parameter has to be exactly the string "Reverse". Case and surrounding blanks count, and a
// parameter of another type is treated like none instead of raising an error.
INSTANTIATE_TEST_SUITE_P(
    Table, ReverseFlagTest,
    ::testing::Values(ReverseCase{"none", nullptr, false}, ReverseCase{"Reverse", box_value("Reverse"), true},
                      ReverseCase{"lower case", box_value("reverse"), false},
                      ReverseCase{"upper case", box_value("REVERSE"), false},
                      ReverseCase{"blank before", box_value(" Reverse"), false},
                      ReverseCase{"blank after", box_value("Reverse "), false}, ReverseCase{"number", box_value(1), false},
                      ReverseCase{"boolean", box_value(true), false},
                      ReverseCase{"record", IInspectable(std::make_shared<Quillora::ViewModels::VeylItem>()), false}));

// Neither direction coerces: 1 is not taken as true, null is not taken as false, and ConvertBack
// refuses a boolean.
TEST(BooleanToVisibilityConverterTest, WrongValueKindsAreInvalidCasts) {
    BooleanToVisibilityConverter converter;
    EXPECT_THROW(converter.Convert(box_value(1), AnyType, nullptr, ""), Platform::InvalidCastException);
    EXPECT_THROW(converter.Convert(nullptr, AnyType, nullptr, ""), Platform::InvalidCastException);
    EXPECT_THROW(converter.ConvertBack(box_value(true), AnyType, nullptr, ""), Platform::InvalidCastException);
}

// Each test gets a new selector with no template set. The two templates are separate objects, so
// comparing pointers tells which one was chosen.
class SelectorTest : public ::testing::Test {
protected:
    std::shared_ptr<Quillora::Common::MyTemplateSelector> selector = std::make_shared<Quillora::Common::MyTemplateSelector>();
    std::shared_ptr<DataTemplate> normal = std::make_shared<DataTemplate>();
    std::shared_ptr<DataTemplate> ad = std::make_shared<DataTemplate>();
    // Returns the room as IInspectable, the form in which the selector is asked.
    static IInspectable Room(bool isAds) {
        auto room = std::make_shared<Quillora::ViewModels::VeylItem>();
        room->is_ads = isAds;
        return room;
    }
};

// The ad room is asked for before AdTemplate is set, to show that the result is null and not the
// normal template.
TEST_F(SelectorTest, RoomsGetTheirKindsTemplateWithNoFallback) {
    selector->NormalTemplate(normal);
    EXPECT_EQ(selector->SelectTemplate(Room(false)), normal);
    EXPECT_EQ(selector->SelectTemplate(Room(true)), nullptr);  // AdTemplate never set
    selector->AdTemplate(ad);
    EXPECT_EQ(selector->SelectTemplate(Room(true)), ad);
    // The list asks with the container; the selection by item answers it.
    EXPECT_EQ(selector->SelectTemplate(Room(true), std::make_shared<Controls::GridViewItem>()), ad);
}

// Both templates are set, so a null result shows that neither serves as a default.
TEST_F(SelectorTest, OtherEntriesGetTheBaseSelection) {
    selector->NormalTemplate(normal);
    selector->AdTemplate(ad);
    EXPECT_EQ(selector->SelectTemplate(box_value("text")), nullptr);
    EXPECT_EQ(selector->SelectTemplate(nullptr), nullptr);
}

TEST_F(SelectorTest, GridBuildsEachEntryFromTheChosenTemplate) {
    // The two builders give their roots different names, which are read back below. At a height of
    // 10 each, two roots take 20 of the grid's 100 even when stacked.
    selector->NormalTemplate(std::make_shared<DataTemplate>([] {
        auto cell = std::make_shared<Controls::Grid>();
        cell->Name("normal");
        cell->Height(10);
        return cell;
    }));
    selector->AdTemplate(std::make_shared<DataTemplate>([] {
        auto cell = std::make_shared<Controls::StackPanel>();
        cell->Name("ad");
        cell->Height(10);
        return cell;
    }));
    auto rooms = std::make_shared<Platform::Mvvm::ObservableCollection<std::shared_ptr<Quillora::ViewModels::VeylItem>>>();
    rooms->Add(Room(false).as<Quillora::ViewModels::VeylItem>());
    rooms->Add(Room(true).as<Quillora::ViewModels::VeylItem>());
    auto grid = std::make_shared<Controls::GridView>();
    grid->ItemTemplateSelector(selector);
    grid->ItemsSource(rooms);
    // The grid is in no window, so the test runs the layout itself, measure before arrange, before
    // it asks for containers.
    grid->Measure({100, 100});
    grid->Arrange({0, 0, 100, 100});
    // Both casts are dereferenced unchecked, so the index must belong to a realised container
    // whose root is a FrameworkElement.
    const auto name = [&](int index) {
        const auto container = std::dynamic_pointer_cast<Controls::ContentControl>(grid->ContainerFromIndex(index));
        return std::dynamic_pointer_cast<FrameworkElement>(container->ContentRoot())->Name();
    };
    EXPECT_EQ(name(0), "normal");
    EXPECT_EQ(name(1), "ad");
}

}  // namespace
