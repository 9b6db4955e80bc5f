/*
 * Checks two helpers that work on the visual tree: the search for a child of a given type and the
 * wait until an element has a size. The search is tried on a small tree built by hand. The wait is
 * tried on an element already laid out, on one that gets its size later through the window and the
 * UI dispatcher, and on null.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/common/UIHelper.h"
#include "platform/async/Dispatcher.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/Window.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Quillora::Common::UIHelper;

TEST(FindSimpleVisualChildTest, FollowsFirstChildrenOnly) {
    auto root = std::make_shared<Grid>();
    auto first = std::make_shared<StackPanel>();
    auto text = std::make_shared<TextBlock>();
    auto secondBranch = std::make_shared<Grid>();
    auto offChain = std::make_shared<ProgressRing>();
    // The order of the appends matters: root leads to first and then to text, while the ring hangs
    // below root's second child.
    first->Children().Append(text);
    secondBranch->Children().Append(offChain);
    root->Children().Append(first);
    root->Children().Append(secondBranch);

    EXPECT_EQ(UIHelper::FindSimpleVisualChild<TextBlock>(root), text);
    EXPECT_EQ(UIHelper::FindSimpleVisualChild<Grid>(root), root);             // the element itself counts
    EXPECT_EQ(UIHelper::FindSimpleVisualChild<ProgressRing>(root), nullptr);  // on a second child: not found
    EXPECT_EQ(UIHelper::FindSimpleVisualChild<ProgressRing>(nullptr), nullptr);
    EXPECT_EQ(UIHelper::FindSimpleVisualChild<Button>(text), nullptr);  // a leaf: the tree query fails
}

class WaitForSizeTest : public ::testing::Test {
protected:
    // The window and the dispatcher are shared, so the content is removed and queued work is run
    // before the next test.
    void TearDown() override {
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
};

TEST_F(WaitForSizeTest, OneNonZeroDimensionCompletesAtOnce) {
    auto element = std::make_shared<Grid>();
    // With 10 x 0, one dimension is enough to count as a size.
    element->Width(10);
    element->Height(0);
    element->Measure({100, 100});
    element->Arrange({0, 0, 100, 100});
    ASSERT_EQ(element->ActualWidth(), 10);
    auto task = UIHelper::WaitForNonZeroSizeAsync(element);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(element->SizeChanged([](const IInspectable&, SizeChangedEventArgs&) {}).value, 1);  // none was left subscribed
}

TEST_F(WaitForSizeTest, WaitsForTheFirstLayoutThatGivesASize) {
    auto element = std::make_shared<Grid>();
    element->Width(0);
    element->Height(0);
    // The task starts while the element has no size and is in no window, so it has to wait.
    auto task = UIHelper::WaitForNonZeroSizeAsync(element);
    Window::Current().Content(element);
    Platform::Async::Dispatcher::UI().RunQueued();
    EXPECT_FALSE(task.IsCompleted());  // laid out at 0 x 0: no size change
    element->Height(30);
    // Height alone changes, and the width stays 0. The limit of five seconds turns a missed size
    // change into a failure instead of a hang.
    ASSERT_TRUE(Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(5)));
    EXPECT_NO_THROW(task.Get());
}

TEST_F(WaitForSizeTest, NullElementFailsNamingIt) {
    // The call itself does not throw; the error is kept in the completed task and comes out at
    // Get.
    auto task = UIHelper::WaitForNonZeroSizeAsync(nullptr);
    ASSERT_TRUE(task.IsCompleted());
    try {
        task.Get();
        FAIL() << "expected an error";
    } catch (const Platform::ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "frameworkElement");
    }
}

}  // namespace
