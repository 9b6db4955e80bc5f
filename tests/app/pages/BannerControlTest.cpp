/*
 * Loads three banner controls from one piece of markup and compares their state before and after
 * the UI loop first runs with them in the window. The order carries the test: the empty
 * identifiers are read while the tree is still detached, then the tree becomes the window's
 * content, the dispatcher runs until idle, and the same objects are read again. Visual states are
 * compared last, and the window is emptied at the end.
 */
#include <gtest/gtest.h>

#include "app/UserControls/Banner250300Control.h"
#include "app/UserControls/Banner600300Control.h"
#include "app/UserControls/Banner90728Control.h"
#include "app/XamlTypeInfo.h"
#include "platform/xaml/Panel.h"
#include "tests/app/pages/AppFixture.h"

namespace AppTests {
namespace {

using namespace Quillora::UserControls;

TEST_F(AppTest, BannerControlsTakeTheSharedIdentifiersAtTheirFirstLoading) {
    Launch();
    ads->ServeBanners(true);
    const auto host = Markup::XamlReader::Load(R"(<Grid
        xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
        xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
        xmlns:uc="using:Quillora.UserControls">
      <uc:Banner250300Control x:Name="Small"/>
      <uc:Banner600300Control x:Name="Tall"/>
      <uc:Banner90728Control x:Name="Wide"/>
    </Grid>)")
                          .as<Grid>();
    const auto small = Named<Banner250300Control>(*host, "Small");
    const auto tall = Named<Banner600300Control>(*host, "Tall");
    const auto wide = Named<Banner90728Control>(*host, "Wide");
    // The casts to the common base let one braced list hold pointers to three different control
    // classes.
    for (const BannerControl* control : {static_cast<BannerControl*>(small.get()), static_cast<BannerControl*>(tall.get()),
                                         static_cast<BannerControl*>(wide.get())}) {
        ASSERT_NE(control->AdControl, nullptr);
        ASSERT_NE(control->LayoutRoot, nullptr);
        EXPECT_EQ(control->AdControl->AdUnitId(), "");  // not before the control starts loading
    }

    Window::Current().Content(host);
    // Loading is queued on the UI loop, so the identifiers checked below are not there until it
    // has drained. The ten seconds are a limit, not a fixed wait.
    Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(10));
    for (const BannerControl* control : {static_cast<BannerControl*>(small.get()), static_cast<BannerControl*>(tall.get()),
                                         static_cast<BannerControl*>(wide.get())}) {
        EXPECT_EQ(control->AdControl->AdUnitId(), Quillora::App::ViewModel()->AdUnitId());
        EXPECT_EQ(control->AdControl->ApplicationId(), Quillora::App::ViewModel()->ApplicationId());
        EXPECT_TRUE(control->AdControl->Banner().IsShowingAd());  // the identifiers were in place when it was shown
        EXPECT_EQ(control->MainVM(), Quillora::App::ViewModel());
    }
    // The loop above only compares each control with the view model and would also pass if both
    // sides were empty; the literal rules that out.
    EXPECT_EQ(small->AdControl->AdUnitId(), "banner-unit");

    // The small control has no state groups, so it stays out of the loop below.
    EXPECT_TRUE(VisualStateManager::GetVisualStateGroups(*small->LayoutRoot).empty());
    for (const auto& [group, smallState, wideState] : {std::tuple{tall->AdControlStates, tall->SmallSate, tall->WideSate},
                                                       std::tuple{wide->AdControlStates, wide->SmallSate, wide->WideSate}}) {
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->States().size(), 2u);
        EXPECT_EQ(group->States()[0], smallState);
        EXPECT_EQ(group->States()[1], wideState);
    }
    // The last argument turns transitions off, so the new width can be read on the next line
    // without letting time pass.
    ASSERT_TRUE(VisualStateManager::GoToState(*tall->LayoutRoot, "SmallSate", false));
    EXPECT_EQ(tall->AdControl->Width(), 160);
    Window::Current().Content(nullptr);
}

}  // namespace
}  // namespace AppTests
