#include <gtest/gtest.h>

#include "app/viewmodels/MainViewModel.h"
#include "platform/composition/Compositor.h"
#include "tests/app/pages/AppFixture.h"
#include "tests/support/LoadingPictures.h"

namespace AppTests {
namespace {

using TestSupport::LoadingPictures;

using IdleTest = AppTest;

// After the first batch, with every realised cover in and nothing moving, the UI loop sleeps: nothing wakes it
// for a whole second. Whatever still polled (a re-check interval, a frame clock left running, a cover retried)
// shows as a count here, however loaded the machine.
TEST_F(IdleTest, AfterTheFirstBatchNothingWakesTheUiLoopForASecond) {
    const auto page = LaunchToFirstBatch();
    ASSERT_NE(page, nullptr);
    const auto& vm = Quillora::App::ViewModel();
    ASSERT_TRUE(Pump([&] {
        return LoadingPictures(Window::Current().Content()) == 0 && !vm->GameCategoryItemList()->Empty() && !vm->IsLoading() &&
               Platform::Composition::Compositor::Default().RunningAnimationCount() == 0;
    }));
    auto& ui = Platform::Async::Dispatcher::UI();
    ASSERT_TRUE(ui.RunUntilIdle(std::chrono::seconds(10))) << "something is still awaited";

    const auto before = ui.WakeUps();
    const auto served = server.Requests().size();
    EXPECT_FALSE(ui.RunUntil([] { return false; }, std::chrono::seconds(1)));
    std::string requested;
    const auto requests = server.Requests();
    for (std::size_t i = served; i < requests.size(); ++i) requested += " " + requests[i].path;
    EXPECT_EQ(ui.WakeUps() - before, 0u) << "requests meanwhile:" << requested;
    EXPECT_EQ(LoadingPictures(Window::Current().Content()), 0u);
}

}  // namespace
}  // namespace AppTests
