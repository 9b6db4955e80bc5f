/*
 * Exercises state that belongs to the one view of the process: back requests and their handlers,
 * the back button's visibility, and the title bar's colours and extension flag. Values are read
 * back through a fresh accessor call, which shows that callers share one object and not copies. As
 * this state outlives a test, handlers are removed and the visibility and the flag are put back
 * before a test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/ApplicationView.h"
#include "platform/services/CoreApplication.h"
#include "platform/services/SystemNavigationManager.h"

using namespace Platform;
using namespace Platform::UI::Core;

namespace {

TEST(SystemNavigationManagerTest, EveryHandlerSeesTheRequestAndOneHandledMarkReachesTheRaiser) {
    auto& manager = SystemNavigationManager::GetForCurrentView();
    std::vector<std::string> calls;
    // Registering returns a token, and the same method called with that token removes the handler.
    // The handlers capture local variables by reference, so they must be removed before this test
    // returns.
    const auto first = manager.BackRequested([&](const SystemNavigationManager& sender, BackRequestedEventArgs& e) {
        EXPECT_EQ(&sender, &manager);
        calls.push_back("first saw handled=" + std::to_string(e.Handled()));
        e.Handled(true);
    });
    const auto second = manager.BackRequested([&](const SystemNavigationManager&, BackRequestedEventArgs& e) {
        calls.push_back("second saw handled=" + std::to_string(e.Handled()));
    });

    // Handlers run in order of registration on one shared argument object: the first sees 0 and
    // sets the mark, the second sees 1, and the raiser gets true.
    EXPECT_TRUE(manager.RaiseBackRequested());
    EXPECT_EQ(calls, (std::vector<std::string>{"first saw handled=0", "second saw handled=1"}));

    manager.BackRequested(first);
    calls.clear();
    EXPECT_FALSE(manager.RaiseBackRequested());  // each request starts unhandled
    EXPECT_EQ(calls, (std::vector<std::string>{"second saw handled=0"}));
    manager.BackRequested(second);
    // With no handler left there is nobody to mark the request, so the result is false.
    EXPECT_FALSE(manager.RaiseBackRequested());
}

TEST(SystemNavigationManagerTest, OneViewForTheProcessKeepsTheButtonVisibility) {
    auto& manager = SystemNavigationManager::GetForCurrentView();
    // Expecting the initial value works on a repeated run in the same process only because the
    // last line of this test restores it.
    EXPECT_EQ(manager.AppViewBackButtonVisibility(), AppViewBackButtonVisibility::Collapsed);
    manager.AppViewBackButtonVisibility(AppViewBackButtonVisibility::Visible);
    EXPECT_EQ(SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility(), AppViewBackButtonVisibility::Visible);
    manager.AppViewBackButtonVisibility(AppViewBackButtonVisibility::Collapsed);
}

TEST(TitleBarTest, ColoursNotSetKeepTheSystemsAndSetOnesAreKeptForThePainter) {
    auto& titleBar = UI::ViewManagement::ApplicationView::GetForCurrentView().TitleBar();
    const auto background = UI::Color::FromArgb(0xFF, 0x1E, 0x1F, 0x2B);
    titleBar.BackgroundColor(background);
    titleBar.ButtonForegroundColor(UI::Colors::White());

    const auto& seen = UI::ViewManagement::ApplicationView::GetForCurrentView().TitleBar();
    EXPECT_EQ(seen.BackgroundColor(), background);
    EXPECT_EQ(seen.ButtonForegroundColor(), UI::Colors::White());
    // A colour that was not set is an empty optional, which a painter can tell apart from any real
    // colour, black or transparent included.
    EXPECT_FALSE(seen.ForegroundColor().has_value());
    EXPECT_FALSE(seen.ButtonHoverBackgroundColor().has_value());
    EXPECT_FALSE(seen.ButtonPressedBackgroundColor().has_value());
    EXPECT_FALSE(seen.InactiveBackgroundColor().has_value());

    // This title bar is reached through CoreApplication and carries the extension flag, while the
    // one above carries the colours.
    auto& core = ApplicationModel::Core::CoreApplication::GetCurrentView().TitleBar();
    core.ExtendViewIntoTitleBar(true);
    EXPECT_TRUE(ApplicationModel::Core::CoreApplication::GetCurrentView().TitleBar().ExtendViewIntoTitleBar());
    core.ExtendViewIntoTitleBar(false);
    EXPECT_FALSE(ApplicationModel::Core::CoreApplication::GetCurrentView().TitleBar().ExtendViewIntoTitleBar());
}

}  // namespace
