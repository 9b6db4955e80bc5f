#include <chrono>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

#include "app/Pages/PlayerPage.h"
#include "app/viewmodels/MainViewModel.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/ToggleButton.h"
#include "tests/platform/window/WindowFixture.h"
#include "tests/support/LoadingPictures.h"

namespace WindowTests {
namespace {

using TestSupport::LoadingPictures;

// What the user left the window in before it went idle.
enum class Rest { Untouched, PointerOnATile, TypingInTheRegionBox, BackFromARoom };

class IdleWindowTest : public WindowTest, public ::testing::WithParamInterface<Rest> {};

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

// Qt's own event loop, blocking while nothing comes, for a while: how often it was about to block.
int BlockingLoop(std::chrono::milliseconds length) {
    int blocks = 0;
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                             [&] { ++blocks; });
    QEventLoop loop;
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(length);
    QTimer tick;  // a wake-up every 10 ms, as a timer of the page's would make
    tick.start(std::chrono::milliseconds(10));
    loop.exec();
    QObject::disconnect(connection);
    return blocks;
}

// A window with nothing to do leaves Qt's loop asleep between the wake-ups that come.
TEST_F(WindowTest, AWaitingWindowLetsItsLoopSleep) {
    ASSERT_GT(Backend().FramesPainted(), 0u);
    // Half a second of nothing: the end and the ticks wake it, about 50 times; a loop that wakes itself blocks
    // thousands of times.
    EXPECT_LT(BlockingLoop(std::chrono::milliseconds(500)), 100);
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
