/*
 * Opens a room from the main page's grid and checks the player page in the window: the video's
 * pixels and repainted region, full screen, volume, mute and the ways back. The tests share
 * OpenFirstRoomByClick, which must succeed before anything else is used. The media player appears
 * some time after the page, so tests that need it poll for it, drawing the window with Grab on
 * each poll. Keys and mouse events then go to the window, and results are read from the player,
 * the application view or the page now shown.
 */
#include <QScreen>

#include "app/Pages/PlayerPage.h"
#include "platform/services/ApplicationView.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "tests/platform/window/WindowFixture.h"

namespace WindowTests {
namespace {

// Opens the first room of the grid with a mouse click and waits for its video to paint.
class PlayerWindowTest : public WindowTest {
protected:
    // Returns null if the page or a room tile is missing, so callers must check. It uses EXPECT
    // because ASSERT returns without a value and does not compile in a function that returns one.
    std::shared_ptr<Quillora::Pages::PlayerPage> OpenFirstRoomByClick() {
        const auto page = MainPageWithCovers();
        if (!page) return nullptr;
        const auto grid = Named<GridView>(*page, "DataListGridView");
        std::shared_ptr<FrameworkElement> tile;
        // Looks through the first ten items for one named RoomTile, as other kinds of item may
        // come first.
        for (std::int32_t i = 0; i < 10 && !tile; ++i) {
            if (auto t = TileAt(*grid, i); t && t->Name() == "RoomTile") tile = t;
        }
        if (!tile) return nullptr;
        Click(At(*tile->FindName("Cover").try_as<UIElement>()));
        std::shared_ptr<Quillora::Pages::PlayerPage> player;
        // The condition stores the page it finds, so a timeout records a failure and leaves null
        // to return.
        EXPECT_TRUE(PumpWindow([&] { return (player = Shown<Quillora::Pages::PlayerPage>()) != nullptr; }));
        return player;
    }
};

TEST_F(PlayerWindowTest, TheVideoRectangleIsOpaqueAndMovesAndTheHeaderGoesBack) {
    const auto page = OpenFirstRoomByClick();
    ASSERT_NE(page, nullptr);
    const auto element = page->FindName("MediaPlayerElement").try_as<MediaPlayerElement>();
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(PumpWindow(
        [&] {
            Backend().Grab();
            const auto player = element->MediaPlayer();
            // The player can exist before it has decoded a picture, so both are awaited. Later
            // lines dereference the frame without checking.
            return player && player->CurrentVideoFrame().has_value();
        },
        std::chrono::seconds(30)));
    const auto player = element->MediaPlayer();
    const auto first = player->CurrentVideoFrame()->serial;
    const QImage one = Shot("video-1");
    // Waits for at least three newer frames: from serial 5 it goes on at 8. That gives the picture
    // time to differ visibly.
    ASSERT_TRUE(PumpWindow([&] { return player->CurrentVideoFrame()->serial > first + 2; }, std::chrono::seconds(20)));
    const QImage two = Shot("video-2");

    const QRect video = WindowRect(*element).intersected(one.rect());
    ASSERT_FALSE(video.isEmpty());
    int changed = 0;
    int lit = 0;
    for (int y = video.top(); y < video.bottom(); y += 4) {
        for (int x = video.left(); x < video.right(); x += 4) {
            // An alpha below 255 would mean that the video's area lets something behind the window
            // show through.
            ASSERT_EQ(qAlpha(one.pixel(x, y)), 255);
            changed += one.pixel(x, y) != two.pixel(x, y);
            // Counts samples brighter than near black, so that an empty video element cannot pass.
            lit += qGray(one.pixel(x, y)) > 30;
        }
    }
    EXPECT_GT(lit, 100) << "a picture, not the black of an empty element";
    EXPECT_GT(changed, 20) << "the picture moves between frames";
    const auto frame = player->CurrentVideoFrame();
    EXPECT_EQ(frame->width, element->RenderSize().Width) << "rendered at the element's device size";

    // Once nothing else moves, a new picture repaints the video's rectangle and nothing more.
    const QRect area = WindowRect(*element).intersected(QRect(QPoint(0, 0), Backend().Window().size()));
    const auto serial = player->CurrentVideoFrame()->serial;
    // Both parts must hold in the same poll: newer pictures have come, and the last paint covered
    // exactly the video's rectangle. While something else still repaints, the regions differ and
    // the wait goes on.
    EXPECT_TRUE(PumpWindow(
        [&] { return player->CurrentVideoFrame()->serial > serial + 2 && Backend().LastPaintedRegion() == QRegion(area); },
        std::chrono::seconds(20)))
        << "the last frame painted " << Backend().LastPaintedRegion().boundingRect().width() << " x "
        << Backend().LastPaintedRegion().boundingRect().height() << ", the video is " << area.width() << " x " << area.height();
    // What shows is still the whole window: the header kept from the last whole frame, the picture under it.
    const QImage onScreen = Backend().Window().screen()->grabWindow(Backend().Window().winId()).toImage();
    const QImage grabbed = Shot("video-region");
    ASSERT_EQ(onScreen.size(), grabbed.size());
    for (int x = 0; x < onScreen.width(); x += 16) {
        // Half of the video's top is the middle of the strip above it, a row that the partial
        // paints do not touch.
        ASSERT_EQ(onScreen.pixel(x, area.top() / 2), grabbed.pixel(x, area.top() / 2)) << "header at x " << x;
    }
    int shown = 0;
    for (int y = area.top(); y < area.bottom(); y += 8) {
        for (int x = area.left(); x < area.right(); x += 8) shown += qGray(onScreen.pixel(x, y)) > 30;
    }
    EXPECT_GT(shown, 100) << "the picture painted into the window's own rectangle";

    // The header's back button leaves the player page.
    EXPECT_EQ(Platform::UI::Core::SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility(),
              Platform::UI::Core::AppViewBackButtonVisibility::Visible);
    // Half the button's width and half the header's height give the middle of the back button.
    Click(QPointF(WindowBackend::BackButtonWidth / 2, WindowBackend::HeaderHeight / 2));
    EXPECT_TRUE(PumpWindow([&] { return Shown<Quillora::MainPage>() != nullptr; }));
}

TEST_F(PlayerWindowTest, FTogglesFullScreenAndEscapeLeavesItUpAndMChangeTheSound) {
    const auto page = OpenFirstRoomByClick();
    ASSERT_NE(page, nullptr);
    const auto element = page->FindName("MediaPlayerElement").try_as<MediaPlayerElement>();
    ASSERT_TRUE(PumpWindow([&] {
        Backend().Grab();
        return element->MediaPlayer() != nullptr;
    }));
    auto& view = Platform::UI::ViewManagement::ApplicationView::GetForCurrentView();
    Key(Qt::Key_F, QStringLiteral("f"));
    EXPECT_TRUE(view.IsFullScreenMode());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view.IsFullScreenMode());
    const QPointF middle = At(*element);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, middle, Backend().Window().mapToGlobal(middle), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    // The same event is sent twice: the first double click enters full screen, the second leaves
    // it.
    Send(doubleClick);
    EXPECT_TRUE(view.IsFullScreenMode()) << "a double click on the video";
    Send(doubleClick);
    EXPECT_FALSE(view.IsFullScreenMode());

    const auto player = element->MediaPlayer();
    const double volume = player->Volume();
    Key(Qt::Key_Down);
    // One press is a step of 0.05 that stops at 0: 1.0 becomes 0.95, and 0.02 becomes 0.
    EXPECT_NEAR(player->Volume(), std::max(0.0, volume - 0.05), 1e-9);
    Key(Qt::Key_Up);
    // Coming back to the same value presumes a start of at least 0.05, since Down stops at 0.
    EXPECT_NEAR(player->Volume(), volume, 1e-9);
    const bool muted = player->IsMuted();
    Key(Qt::Key_M, QStringLiteral("m"));
    EXPECT_NE(player->IsMuted(), muted);
    Key(Qt::Key_M, QStringLiteral("m"));
    EXPECT_EQ(player->IsMuted(), muted);
}

TEST_F(PlayerWindowTest, TheVolumeSetOnOnePlayerIsWhereTheNextStarts) {
    auto page = OpenFirstRoomByClick();
    ASSERT_NE(page, nullptr);
    auto element = page->FindName("MediaPlayerElement").try_as<MediaPlayerElement>();
    ASSERT_TRUE(PumpWindow([&] {
        Backend().Grab();
        return element->MediaPlayer() != nullptr;
    }));
    const double start = element->MediaPlayer()->Volume();
    // A weak pointer, so that the test does not itself keep the first player alive after its page
    // is left.
    const std::weak_ptr<Platform::Media::Playback::MediaPlayer> first = element->MediaPlayer();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    const double lowered = element->MediaPlayer()->Volume();
    EXPECT_NEAR(lowered, std::max(0.0, start - 0.1), 1e-9);
    Key(Qt::Key_Backspace);
    ASSERT_TRUE(PumpWindow([&] { return Shown<Quillora::MainPage>() != nullptr; }));

    page = OpenFirstRoomByClick();
    ASSERT_NE(page, nullptr);
    element = page->FindName("MediaPlayerElement").try_as<MediaPlayerElement>();
    ASSERT_TRUE(PumpWindow([&] {
        Backend().Grab();
        // Compared exactly, because the new player should be given the stored value, not one
        // worked out again.
        return element->MediaPlayer() != nullptr && element->MediaPlayer()->Volume() == lowered;
    })) << "the window gave the new player the remembered volume";
    // If the first player is gone, lock() gives null, which also differs from the new player.
    EXPECT_NE(element->MediaPlayer(), first.lock()) << "another player, not the same one kept";
    // Two steps up undo the two steps down, so the remembered volume is not left lowered.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
}

enum class BackWay { AltLeft, MouseBackButton, Backspace };

// Adds a parameter to the player fixture, so the one test body runs once for each way back.
class BackWayTest : public PlayerWindowTest, public ::testing::WithParamInterface<BackWay> {};

TEST_P(BackWayTest, EachWayBackLeavesThePlayerPage) {
    ASSERT_NE(OpenFirstRoomByClick(), nullptr);
    switch (GetParam()) {
    case BackWay::AltLeft: Key(Qt::Key_Left, {}, Qt::AltModifier); break;
    case BackWay::MouseBackButton: {
        const QPointF at(400, 300);
        // The press alone has to navigate, as no release is sent.
        QMouseEvent press(QEvent::MouseButtonPress, at, Backend().Window().mapToGlobal(at), Qt::BackButton, Qt::BackButton,
                          Qt::NoModifier);
        Send(press);
        break;
    }
    case BackWay::Backspace: Key(Qt::Key_Backspace); break;
    }
    EXPECT_TRUE(PumpWindow([&] { return Shown<Quillora::MainPage>() != nullptr; }));
}

// A new BackWay value needs a case in the switch above and an entry here, or it is not tested.
INSTANTIATE_TEST_SUITE_P(Ways, BackWayTest, ::testing::Values(BackWay::AltLeft, BackWay::MouseBackButton, BackWay::Backspace));

}  // namespace
}  // namespace WindowTests
