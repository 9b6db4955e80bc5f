/*
 * Tests four triggers that switch visual states on a boolean match, a control's size, the device
 * family and the kind of pointer last pressed. Each is first driven directly through its
 * properties and events, then all four are loaded from markup and watched through the sizes their
 * states set. Much depends on what causes an evaluation: the boolean and family triggers react to
 * their own properties, while the size and input triggers wait for an event from their target and
 * do not react when their own conditions change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/system/DeviceProfile.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/XamlReader.h"
#include "utility/triggers/BoolTypeTrigger.h"
#include "utility/triggers/ControlSizeTrigger.h"
#include "utility/triggers/DeviceFamilyTrigger.h"
#include "utility/triggers/InputTypeTrigger.h"
#include "utility/triggers/MarkupTypes.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using namespace Halvo::CustomTriggers;
using Platform::Devices::Input::PointerDeviceType;
using Platform::System::Profile::AnalyticsInfo;
using Platform::Xaml::Input::InputInjector;

// Runs the layout by hand, so the new size is in place and its change reported before the function
// returns; the assertions that follow a call rely on this.
void Resize(FrameworkElement& element, double width, double height) {
    element.Width(width);
    element.Height(height);
    element.Measure({width, height});
    element.Arrange({0, 0, width, height});
    element.UpdateLayout();
}

// BoolTypeTrigger: a sequence of settings and whether the trigger is active after each.
struct BoolStep {
    enum Which { Src, Bool } which;
    bool value;
    bool active;
};

class BoolTypeTriggerTest : public ::testing::TestWithParam<std::vector<BoolStep>> {};

TEST_P(BoolTypeTriggerTest, ActiveWhenEqualAfterAChange) {
    auto trigger = std::make_shared<BoolTypeTrigger>();
    EXPECT_FALSE(trigger->IsTriggerActive());  // both false, but nothing has changed
    for (const auto& step : GetParam()) {
        if (step.which == BoolStep::Src) trigger->SrcValue(step.value);
        else trigger->BoolValue(step.value);
        EXPECT_EQ(trigger->IsTriggerActive(), step.active);
    }
}

// In the third sequence both values end as false, just as they began, yet the trigger is now
// active because a change made it compare. In the fourth, setting true twice leaves it active.
INSTANTIATE_TEST_SUITE_P(Table, BoolTypeTriggerTest,
                         ::testing::Values(std::vector<BoolStep>{{BoolStep::Src, false, false}},  // the same value: not evaluated
                                           std::vector<BoolStep>{{BoolStep::Bool, true, false}, {BoolStep::Src, true, true}},
                                           std::vector<BoolStep>{{BoolStep::Src, true, false}, {BoolStep::Src, false, true}},
                                           std::vector<BoolStep>{{BoolStep::Bool, true, false},
                                                                 {BoolStep::Src, true, true},
                                                                 {BoolStep::Src, true, true},
                                                                 {BoolStep::Bool, false, false}}));

struct SizeCase {
    double minWidth;
    double minHeight;
    double width;
    double height;
    bool active;
};

class ControlSizeTriggerTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ControlSizeTriggerTest, ComparesTheLastSizeWithThePositiveMinimums) {
    const auto& c = GetParam();
    auto trigger = std::make_shared<ControlSizeTrigger>();
    auto target = std::make_shared<Grid>();
    // Only a size change evaluates, so the minimums and the target must be set before Resize.
    trigger->MinWidth(c.minWidth);
    trigger->MinHeight(c.minHeight);
    trigger->TargetElement(target);
    Resize(*target, c.width, c.height);
    EXPECT_EQ(trigger->IsTriggerActive(), c.active);
}

// Every ordered comparison with NaN is false, so NaN > 0 fails and such a minimum is skipped.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Each positive minimum must be met: with 720 by 300, a size of 800 by 299 fails on height alone.
// A minimum of zero or less is skipped, and with none left the trigger is inactive.
INSTANTIATE_TEST_SUITE_P(Table, ControlSizeTriggerTest,
                         ::testing::Values(SizeCase{-1, 0, 5000, 5000,
                                                    false},                 // the initial minimums ask for nothing: never active
                                           SizeCase{720, 0, 720, 1, true},  // exactly the minimum counts, whatever the height
                                           SizeCase{720, 0, 719, 900, false}, SizeCase{0, 300, 10, 300, true},
                                           SizeCase{720, 300, 800, 299, false}, SizeCase{720, 300, 800, 300, true},
                                           SizeCase{720, NaN, 800, 10, true},  // a minimum that is not a number is not positive
                                           SizeCase{NaN, NaN, 800, 10, false}));

TEST(ControlSizeTriggerLifecycleTest, OnlyASizeChangeEvaluatesAndEarlierTargetsStaySubscribed) {
    auto trigger = std::make_shared<ControlSizeTrigger>();
    EXPECT_EQ(trigger->MinWidth(), -1);
    auto first = std::make_shared<Grid>();
    trigger->MinWidth(720);
    trigger->TargetElement(first);
    EXPECT_FALSE(trigger->IsTriggerActive());  // the current size is 0 until the first change
    Resize(*first, 800, 100);
    EXPECT_TRUE(trigger->IsTriggerActive());
    trigger->MinWidth(900);
    EXPECT_TRUE(trigger->IsTriggerActive());  // not evaluated until the next size change

    auto second = std::make_shared<Grid>();
    trigger->TargetElement(second);
    Resize(*first, 1000, 100);  // the earlier target still reports
    EXPECT_TRUE(trigger->IsTriggerActive());

    // The setter stores the null before it throws, so the property reads null afterwards while the
    // trigger keeps its last state.
    EXPECT_THROW(trigger->TargetElement(nullptr), Platform::ArgumentNullException);
    EXPECT_EQ(trigger->TargetElement(), nullptr);
    EXPECT_TRUE(trigger->IsTriggerActive());
    // 1100 would meet the minimum of 900, so it is the null target that makes the result inactive.
    // That it changes at all shows the first grid is still subscribed after two later assignments.
    Resize(*first, 1100, 100);  // with the null target the next evaluation is inactive
    EXPECT_FALSE(trigger->IsTriggerActive());
}

struct FamilyCase {
    std::optional<std::string> asked;
    bool active;
};

class DeviceFamilyTriggerTest : public ::testing::TestWithParam<FamilyCase> {};

// The machine running the tests is a computer: the desktop family.
TEST_P(DeviceFamilyTriggerTest, ComparesTheFullFamilyNameExactlyWhenSet) {
    // The table assumes this family; on another one the expectations below would not apply, so the
    // test stops here.
    ASSERT_EQ(AnalyticsInfo::VersionInfo().DeviceFamily(), "Windows.Desktop");
    auto trigger = std::make_shared<DeviceFamilyTrigger>();
    // Made active first, so an inactive result shows the trigger was switched off and not merely
    // never switched on.
    trigger->DeviceFamily("Windows.Desktop");
    ASSERT_TRUE(trigger->IsTriggerActive());
    trigger->DeviceFamily(GetParam().asked);
    EXPECT_EQ(trigger->IsTriggerActive(), GetParam().active);
    EXPECT_EQ(trigger->DeviceFamily(), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceFamilyTriggerTest,
                         ::testing::Values(FamilyCase{"Windows.Desktop", true},
                                           FamilyCase{"Desktop", false},          // the short name never matches
                                           FamilyCase{"windows.desktop", false},  // letter case counts
                                           FamilyCase{"Windows.Mobile", false}, FamilyCase{std::nullopt, false}));

TEST(InputTypeTriggerTest, FollowsTheLastPressIncludingHandledOnes) {
    auto trigger = std::make_shared<InputTypeTrigger>();
    auto target = std::make_shared<Grid>();
    auto child = std::make_shared<Grid>();
    target->Children().Append(child);
    Resize(*target, 100, 100);
    // The child takes every press for itself; the trigger on its parent still sees them.
    child->PointerPressed([](const IInspectable&, Input::PointerRoutedEventArgs& e) { e.Handled(true); });
    trigger->PointerType(PointerDeviceType::Mouse);
    trigger->TargetElement(target);

    InputInjector::PointerPress(*child, PointerDeviceType::Mouse);
    EXPECT_TRUE(trigger->IsTriggerActive());
    InputInjector::PointerPress(*child, PointerDeviceType::Touch);
    EXPECT_FALSE(trigger->IsTriggerActive());
    trigger->PointerType(PointerDeviceType::Touch);
    EXPECT_FALSE(trigger->IsTriggerActive());  // setting the kind does not evaluate
    trigger->UpdateTrigger();
    EXPECT_TRUE(trigger->IsTriggerActive());
    // The setter throws on null but does not end the subscription to the earlier target, as the
    // pen press below shows.
    EXPECT_THROW(trigger->TargetElement(nullptr), Platform::ArgumentNullException);
    InputInjector::PointerPress(*target, PointerDeviceType::Pen);  // still subscribed
    EXPECT_FALSE(trigger->IsTriggerActive());
}

TEST(InputTypeTriggerTest, TouchBeforeAnyPressIsActiveOnUpdate) {
    InputTypeTrigger trigger;
    EXPECT_FALSE(trigger.IsTriggerActive());
    // No kind has been set and no press seen, so the result rests on the two starting values being
    // equal.
    trigger.UpdateTrigger();
    EXPECT_TRUE(trigger.IsTriggerActive());
}

// A macro because only literals join at compile time: this text is spliced between the two raw
// strings of the page. It maps the triggers prefix to the namespace of the trigger classes.
#define NS \
    R"( xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" xmlns:triggers="using:Halvo.CustomTriggers")"

TEST(TriggerMarkupTest, TriggersSwitchTheStatesOfAPage) {
    // Must come before the load, which needs the registered types to create the elements with the
    // triggers prefix.
    RegisterMarkupTypes();
    // The order of the states in Mode is their priority: Wide, then Editing, then Mouse. Family is
    // a separate group, so its state holds beside any of them.
    const auto page = Markup::XamlReader::Load(R"(<Page)" NS R"(>
  <Grid x:Name="Root">
    <VisualStateManager.VisualStateGroups>
      <VisualStateGroup x:Name="Family">
        <VisualState x:Name="Desktop">
          <VisualState.StateTriggers><triggers:DeviceFamilyTrigger DeviceFamily="Windows.Desktop"/></VisualState.StateTriggers>
          <VisualState.Setters><Setter Target="Title.Height" Value="80"/></VisualState.Setters>
        </VisualState>
      </VisualStateGroup>
      <VisualStateGroup x:Name="Mode">
        <VisualState x:Name="Wide">
          <VisualState.StateTriggers><triggers:ControlSizeTrigger MinWidth="720"/></VisualState.StateTriggers>
          <VisualState.Setters><Setter Target="Pane.Width" Value="300"/></VisualState.Setters>
        </VisualState>
        <VisualState x:Name="Editing">
          <VisualState.StateTriggers><triggers:BoolTypeTrigger BoolValue="True"/></VisualState.StateTriggers>
          <VisualState.Setters><Setter Target="Pane.Width" Value="200"/></VisualState.Setters>
        </VisualState>
        <VisualState x:Name="Mouse">
          <VisualState.StateTriggers><triggers:InputTypeTrigger PointerType="Mouse"/></VisualState.StateTriggers>
          <VisualState.Setters><Setter Target="Pane.Width" Value="100"/></VisualState.Setters>
        </VisualState>
      </VisualStateGroup>
    </VisualStateManager.VisualStateGroups>
    <Grid x:Name="Title" Height="40"/>
    <Grid x:Name="Pane" Width="50"/>
  </Grid>
</Page>)")
                          .as<Page>();
    const auto root = page->FindName("Root").as<Grid>();
    const auto pane = page->FindName("Pane").as<Grid>();
    EXPECT_EQ(page->FindName("Title").as<Grid>()->Height(), 80);  // active from the moment it was set

    const auto& groups = VisualStateManager::GetVisualStateGroups(*root);
    ASSERT_EQ(groups.size(), 2u);
    const auto& modes = groups[1]->States();
    // The indexes follow the order of the states in the markup. A cast to the wrong type gives
    // null, which the assertion below catches before any use.
    const auto size = std::dynamic_pointer_cast<ControlSizeTrigger>(modes[0]->StateTriggers().at(0));
    const auto editing = std::dynamic_pointer_cast<BoolTypeTrigger>(modes[1]->StateTriggers().at(0));
    const auto input = std::dynamic_pointer_cast<InputTypeTrigger>(modes[2]->StateTriggers().at(0));
    ASSERT_TRUE(size && editing && input);
    EXPECT_EQ(size->MinWidth(), 720);
    EXPECT_EQ(input->PointerType(), PointerDeviceType::Mouse);
    // No trigger in Mode holds yet: there is no target, SrcValue is false against True, and no
    // press has been seen. The markup's own width stands.
    EXPECT_EQ(pane->Width(), 50);

    input->TargetElement(root);
    InputInjector::PointerPress(*root, PointerDeviceType::Mouse);
    EXPECT_EQ(pane->Width(), 100);
    editing->SrcValue(true);
    EXPECT_EQ(pane->Width(), 200);  // the earlier state of the group wins
    size->TargetElement(root);
    // 1024 reaches the minimum of 720, so all three hold and Wide, the first, wins.
    Resize(*root, 1024, 600);
    EXPECT_EQ(pane->Width(), 300);
    // 600 is below 720, so Wide lets go and Editing, next in order, takes over.
    Resize(*root, 600, 600);
    EXPECT_EQ(pane->Width(), 200);
    // Leaves Mouse as the only state that holds; the touch press then ends that one too.
    editing->SrcValue(false);
    InputInjector::PointerPress(*root, PointerDeviceType::Touch);
    EXPECT_EQ(pane->Width(), 50);  // no trigger holds: the local value again
}

}  // namespace
