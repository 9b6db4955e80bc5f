/*
 * Checks how dependency properties find their value and report changes: a local value hides a
 * style's value, which in turn hides the default, and callbacks run when the value in effect
 * changes. The fixture's tests work with two attached properties, one with a default of 7 and a
 * callback that records each change in a static list, the other without metadata. That list
 * outlives the tests, so SetUp empties it. Boxing and styles are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Style.h"

namespace {

using namespace Platform::Xaml;

// Two of these with equal content are still different objects, which the identity test relies on.
struct Record {
    int value = 0;
};

class Owner {
public:
    // The first call registers the property and later calls return the same one, since registering
    // the name again for this owner throws. It is held by reference so that its address can be
    // compared with what Find returns.
    static const DependencyProperty& CountProperty() {
        static const auto& p = DependencyProperty::RegisterAttached(
            "Count", xaml_typename<int>(), xaml_typename<Owner>(),
            PropertyMetadata(box_value(7), [](DependencyObject& d, const DependencyPropertyChangedEventArgs& e) {
                Changes().push_back({&d, e.OldValue(), e.NewValue()});
            }));
        return p;
    }
    static const DependencyProperty& PlainProperty() {
        static const auto& p =
            DependencyProperty::RegisterAttached("Plain", xaml_typename<IInspectable>(), xaml_typename<Owner>());
        return p;
    }
    struct Change {
        // A plain pointer, used to compare addresses; it does not keep the object alive.
        DependencyObject* target;
        IInspectable oldValue;
        IInspectable newValue;
    };
    static std::vector<Change>& Changes() {
        static std::vector<Change> changes;
        return changes;
    }
};

class PropertySystemTest : public ::testing::Test {
protected:
    void SetUp() override { Owner::Changes().clear(); }
    std::shared_ptr<DependencyObject> object = std::make_shared<DependencyObject>();
};

TEST_F(PropertySystemTest, DefaultComesFromMetadataAndWithoutMetadataIsNull) {
    EXPECT_EQ(unbox_value<int>(object->GetValue(Owner::CountProperty())), 7);
    EXPECT_TRUE(object->GetValue(Owner::PlainProperty()).IsNull());
    // GetValue falls back to the default 7, but ReadLocalValue reports that nothing was set, with
    // a marker that differs from the default.
    EXPECT_TRUE(object->ReadLocalValue(Owner::CountProperty()) == DependencyProperty::UnsetValue());
}

TEST_F(PropertySystemTest, CallbackGetsOldAndNewOnlyWhenTheEffectiveValueChanges) {
    object->SetValue(Owner::CountProperty(), box_value(8));
    object->SetValue(Owner::CountProperty(), box_value(8));  // same value: no call
    object->SetValue(Owner::CountProperty(), box_value(7));
    object->ClearValue(Owner::CountProperty());  // 7 local to 7 default: no call
    // Four calls leave two records, 7 to 8 and 8 to 7, because the other two did not alter the
    // value in effect.
    ASSERT_EQ(Owner::Changes().size(), 2u);
    EXPECT_EQ(Owner::Changes()[0].target, object.get());
    EXPECT_EQ(unbox_value<int>(Owner::Changes()[0].oldValue), 7);
    EXPECT_EQ(unbox_value<int>(Owner::Changes()[0].newValue), 8);
    EXPECT_EQ(unbox_value<int>(Owner::Changes()[1].newValue), 7);
}

TEST_F(PropertySystemTest, ClearingRevealsDefaultAndNotifies) {
    object->SetValue(Owner::CountProperty(), box_value(3));
    object->ClearValue(Owner::CountProperty());
    // The records are 7 to 3 and then 3 back to 7: clearing reports the default as the new value.
    ASSERT_EQ(Owner::Changes().size(), 2u);
    EXPECT_EQ(unbox_value<int>(Owner::Changes()[1].oldValue), 3);
    EXPECT_EQ(unbox_value<int>(Owner::Changes()[1].newValue), 7);
}

TEST_F(PropertySystemTest, AttachedPropertyWorksOnAnyObjectAndKeepsObjectsApart) {
    // The element's class has no relation to Owner, yet it can carry Owner's property, with a
    // value apart from that of the other object.
    auto element = std::make_shared<FrameworkElement>();
    element->SetValue(Owner::CountProperty(), box_value(1));
    object->SetValue(Owner::CountProperty(), box_value(2));
    EXPECT_EQ(unbox_value<int>(element->GetValue(Owner::CountProperty())), 1);
    EXPECT_EQ(unbox_value<int>(object->GetValue(Owner::CountProperty())), 2);
}

TEST_F(PropertySystemTest, ReferencesCompareByIdentityValuesByContent) {
    auto a = std::make_shared<Record>();
    auto b = std::make_shared<Record>();
    object->SetValue(Owner::PlainProperty(), IInspectable(a));
    object->SetValue(Owner::PlainProperty(), IInspectable(a));
    object->SetValue(Owner::PlainProperty(), IInspectable(b));
    object->SetValue(Owner::PlainProperty(), box_value(std::string("x")));
    // A literal is boxed as a string, so it equals the string set just before; the check below
    // depends on the stored value being that text.
    object->SetValue(Owner::PlainProperty(), box_value("x"));
    int calls = 0;
    // Registered after the first five assignments, so the count covers just the two that follow:
    // equal text adds nothing, another object adds one.
    object->RegisterPropertyChangedCallback(Owner::PlainProperty(),
                                            [&](DependencyObject&, const DependencyProperty&) { ++calls; });
    object->SetValue(Owner::PlainProperty(), box_value(std::string("x")));
    EXPECT_EQ(calls, 0);
    object->SetValue(Owner::PlainProperty(), IInspectable(b));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(object->GetValue(Owner::PlainProperty()).try_as<Record>(), b);
}

TEST_F(PropertySystemTest, RegisteredCallbacksRunAfterMetadataAndCanBeRemoved) {
    std::vector<std::string> order;
    const auto token = object->RegisterPropertyChangedCallback(
        Owner::CountProperty(), [&](DependencyObject& sender, const DependencyProperty& dp) {
            // The text captures two facts at once: the new value can already be read from the
            // sender, and the metadata callback has already stored its change. For the value 9
            // that gives "registered 9 after 1".
            order.push_back("registered " + std::to_string(unbox_value<int>(sender.GetValue(dp))) + " after " +
                            std::to_string(Owner::Changes().size()));
        });
    object->SetValue(Owner::CountProperty(), box_value(9));
    object->UnregisterPropertyChangedCallback(Owner::CountProperty(), token);
    object->SetValue(Owner::CountProperty(), box_value(10));
    EXPECT_EQ(order, (std::vector<std::string>{"registered 9 after 1"}));
}

// The property is fetched first so that it is registered even when this test runs alone; otherwise
// the call expected to throw would be the first registration. The refused attempt leaves the
// original in place, as Find shows.
TEST_F(PropertySystemTest, DuplicateRegistrationIsRefused) {
    (void)Owner::CountProperty();
    EXPECT_THROW(DependencyProperty::RegisterAttached("Count", xaml_typename<int>(), xaml_typename<Owner>()),
                 Platform::ArgumentException);
    EXPECT_EQ(DependencyProperty::Find(xaml_typename<Owner>().Type, "Count"), &Owner::CountProperty());
}

TEST(BoxingTest, TypeTestsFollowTheClassHierarchyAndRefuseWrongCasts) {
    auto element = std::make_shared<FrameworkElement>();
    IInspectable boxed(element);
    EXPECT_TRUE(boxed.Is<UIElement>());
    EXPECT_TRUE(boxed.Is<FrameworkElement>());
    EXPECT_EQ(boxed.try_as<UIElement>().get(), element.get());
    // The stored type must match: C++ would convert a bool or a double to int, but the box does
    // not.
    EXPECT_FALSE(box_value(true).Is<int>());
    EXPECT_TRUE(box_value(true).Is<bool>());
    EXPECT_THROW(unbox_value<int>(box_value(1.0)), Platform::InvalidCastException);
    EXPECT_THROW(box_value(1).as<UIElement>(), Platform::InvalidCastException);
    EXPECT_TRUE(IInspectable() == nullptr);
    // A boxed zero is a value and so differs from an empty box.
    EXPECT_FALSE(box_value(0) == IInspectable());
    EXPECT_FALSE(box_value(1) == box_value(1.0));  // another type is another value
}

TEST(StyleTest, LocalValueWinsOverStyleAndStyleOverDefault) {
    auto element = std::make_shared<FrameworkElement>();
    auto base = std::make_shared<Style>();
    base->Setters().push_back(std::make_shared<Setter>(FrameworkElement::WidthProperty(), box_value(10.0)));
    base->Setters().push_back(std::make_shared<Setter>(FrameworkElement::HeightProperty(), box_value(5.0)));
    // The derived style sets only the width, so 20 replaces the base's 10 while the height of 5
    // still comes from the base.
    auto style = std::make_shared<Style>();
    style->BasedOn(base);
    style->Setters().push_back(std::make_shared<Setter>(FrameworkElement::WidthProperty(), box_value(20.0)));
    element->Style(style);
    EXPECT_EQ(element->Width(), 20.0);
    EXPECT_EQ(element->Height(), 5.0);
    element->Width(30.0);
    EXPECT_EQ(element->Width(), 30.0);
    // Removing the local 30 uncovers the style's 20 again, as the style stayed in effect
    // underneath.
    element->ClearValue(FrameworkElement::WidthProperty());
    EXPECT_EQ(element->Width(), 20.0);
    element->Style(nullptr);
    // Without style or local value the width is its default, NaN, which does not equal itself and
    // so needs isnan.
    EXPECT_TRUE(std::isnan(element->Width()));
}

}  // namespace
