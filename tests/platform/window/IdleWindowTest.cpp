#include "app/Pages/PlayerPage.h"
#include "app/viewmodels/MainViewModel.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ImageBrush.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/ToggleButton.h"
#include "platform/xaml/VisualTreeHelper.h"
#include "tests/platform/window/WindowFixture.h"

namespace WindowTests {
namespace {

using Platform::Imaging::PictureState;
using Platform::Toolkit::Uwp::UI::Controls::ImageEx;
using Platform::Xaml::Media::VisualTreeHelper;

// What the user left the window in before it went idle.
enum class Rest { Untouched, PointerOnATile, TypingInTheRegionBox, BackFromARoom };

class IdleWindowTest : public WindowTest, public ::testing::WithParamInterface<Rest> {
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

// Once the first batch and its covers are painted and nothing moves, the window asks for no frame, paints
// none and runs no work for a whole second: a caret, a hovered tile or a finished lift keeps nothing going.
TEST_P(IdleWindowTest, AfterTheFirstBatchAnIdleWindowPaintsNothingForASecond) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const auto& vm = page->MainVM();
    switch (GetParam()) {
    case Rest::Untouched: break;
    case Rest::PointerOnATile: {
        const auto tile = TileAt(*grid, 0);
        ASSERT_NE(tile, nullptr);
        MouseMove(At(*tile));
        break;
    }
    case Rest::TypingInTheRegionBox: {
        const auto split = Named<SplitView>(*page, "MySplitView");
        Click(At(*Named<Primitives::ToggleButton>(*page, "TogglePaneButton")));
        ASSERT_TRUE(PumpWindow([&] { return split->IsPaneOpen(); }));
        const auto regions = Named<GridView>(*page, "GridViewCountry");
        // The opened pane laid out and painted, so that the click finds the box where it shows.
        ASSERT_TRUE(PumpWindow([&] {
            return regions->ItemCount() > 1 && Platform::Composition::Compositor::Default().RunningAnimationCount() == 0 &&
                   !Backend().FramePending();
        }));
        const auto box = Named<AutoSuggestBox>(*page, "AutoSuggestBoxCountry");
        Click(At(*box));
        Type(QStringLiteral("a"));
        ASSERT_EQ(box->Text(), "a");
        break;
    }
    case Rest::BackFromARoom: {
        std::shared_ptr<FrameworkElement> tile;
        for (std::int32_t i = 0; i < 10 && !tile; ++i) {
            if (auto t = TileAt(*grid, i); t && t->Name() == "RoomTile") tile = t;
        }
        ASSERT_NE(tile, nullptr);
        Click(At(*tile->FindName("Cover").try_as<UIElement>()));
        std::shared_ptr<Quillora::Pages::PlayerPage> player;
        ASSERT_TRUE(PumpWindow([&] { return (player = Shown<Quillora::Pages::PlayerPage>()) != nullptr; }));
        const auto element = player->FindName("MediaPlayerElement").try_as<MediaPlayerElement>();
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(PumpWindow(
            [&] {
                Backend().Grab();
                return element->MediaPlayer() && element->MediaPlayer()->CurrentVideoFrame().has_value();
            },
            std::chrono::seconds(30)))
            << "the video showed";
        Platform::UI::Core::SystemNavigationManager::GetForCurrentView().RaiseBackRequested();
        ASSERT_EQ(Shown<Quillora::MainPage>(), page);
        break;
    }
    }
    ASSERT_TRUE(PumpWindow([&] {
        return LoadingPictures(Window::Current().Content()) == 0 && !vm->GameCategoryItemList()->Empty() && !vm->IsLoading() &&
               Platform::Composition::Compositor::Default().RunningAnimationCount() == 0 && !Backend().FramePending();
    })) << "the window settles";

    auto& ui = Platform::Async::Dispatcher::UI();
    const auto posted = ui.Posted();
    const auto requested = Backend().FramesRequested();
    const auto painted = Backend().FramesPainted();
    PumpWindow([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(ui.Posted() - posted, 0u) << "work posted to the UI thread";
    EXPECT_EQ(Backend().FramesRequested() - requested, 0u);
    EXPECT_EQ(Backend().FramesPainted() - painted, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rests, IdleWindowTest,
                         ::testing::Values(Rest::Untouched, Rest::PointerOnATile, Rest::TypingInTheRegionBox,
                                           Rest::BackFromARoom),
                         [](const ::testing::TestParamInfo<Rest>& param) {
                             switch (param.param) {
                             case Rest::Untouched: return std::string("Untouched");
                             case Rest::PointerOnATile: return std::string("PointerOnATile");
                             case Rest::TypingInTheRegionBox: return std::string("TypingInTheRegionBox");
                             case Rest::BackFromARoom: return std::string("BackFromARoom");
                             }
                             return std::string("Unknown");
                         });

}  // namespace
}  // namespace WindowTests
