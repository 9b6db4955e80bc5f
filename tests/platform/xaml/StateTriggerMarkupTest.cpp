/*
 * Checks that a visual state whose trigger is active in the markup applies its setter to an
 * element declared further down, and that switching the trigger off restores the element's own
 * value.
 */
#include <gtest/gtest.h>

#include "platform/xaml/Panel.h"
#include "platform/xaml/VisualState.h"
#include "platform/xaml/XamlReader.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

TEST(StateTriggerMarkupTest, AStateActiveFromTheStartReachesElementsDeclaredAfterTheGroups) {
    const auto root = Markup::XamlReader::Load(R"(<Grid xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <VisualStateManager.VisualStateGroups>
    <VisualStateGroup>
      <VisualState x:Name="On">
        <VisualState.StateTriggers><StateTrigger IsActive="True"/></VisualState.StateTriggers>
        <VisualState.Setters><Setter Target="Later.Width" Value="300"/></VisualState.Setters>
      </VisualState>
    </VisualStateGroup>
  </VisualStateManager.VisualStateGroups>
  <Grid x:Name="Later" Width="100"/>
</Grid>)")
                          .as<Grid>();
    const auto later = root->FindName("Later").as<Grid>();
    // The setter's 300 wins over the 100 written on the element, although "Later" did not exist
    // yet when the state was read.
    EXPECT_EQ(later->Width(), 300);
    const auto trigger = std::static_pointer_cast<StateTrigger>(
        VisualStateManager::GetVisualStateGroups(*root)[0]->States()[0]->StateTriggers()[0]);
    // With the only trigger off, the state no longer applies and the width falls back from 300 to
    // the 100 in the markup.
    trigger->IsActive(false);
    EXPECT_EQ(later->Width(), 100);
}

}  // namespace
