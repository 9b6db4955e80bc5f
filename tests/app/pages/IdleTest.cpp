#include <gtest/gtest.h>

#include "app/viewmodels/MainViewModel.h"
#include "platform/composition/Compositor.h"
#include "platform/imaging/RemotePicture.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ImageBrush.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/VisualTreeHelper.h"
#include "tests/app/pages/AppFixture.h"

namespace AppTests {
namespace {

using Platform::Imaging::PictureState;
using Platform::Toolkit::Uwp::UI::Controls::ImageEx;
using Platform::Xaml::Media::VisualTreeHelper;

class IdleTest : public AppTest {
protected:
    static bool Loading(const std::shared_ptr<Platform::Imaging::RemotePicture>& picture) {
        return picture && picture->State() == PictureState::Loading;
    }

    // Pictures anywhere in the tree still on their way: each that arrives paints.
    static std::size_t LoadingPictures(const std::shared_ptr<DependencyObject>& element) {
        if (!element) return 0;
        std::size_t loading = 0;
        if (const auto image = std::dynamic_pointer_cast<ImageEx>(element)) loading += Loading(image->Picture());
        // A tile keeps its avatar as a brush among its resources, out of the tree.
        if (const auto framework = std::dynamic_pointer_cast<FrameworkElement>(element); framework && framework->Resources()) {
            if (const auto brush = framework->Resources()->TryLookup("Avatar").try_as<Platform::Xaml::Media::ImageBrush>()) {
                if (const auto bitmap =
                        std::dynamic_pointer_cast<Platform::Xaml::Media::Imaging::BitmapImage>(brush->ImageSource())) {
                    loading += Loading(bitmap->Picture());
                }
            }
        }
        for (std::int32_t i = 0; i < VisualTreeHelper::GetChildrenCount(element); ++i) {
            loading += LoadingPictures(VisualTreeHelper::GetChild(element, i));
        }
        return loading;
    }
};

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
