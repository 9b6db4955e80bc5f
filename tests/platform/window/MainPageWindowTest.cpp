/*
 * Sends mouse, touch, keyboard and input-method events to the main page in its window and judges
 * the result by element state, view model state and the pixels of grabbed frames. Each test gets
 * its page from MainPageWithCovers and stops if that is null, then finds elements by name and
 * turns them into window points with At or WindowRect. Whatever takes frames or loading to happen
 * is awaited with PumpWindow and a condition. Where nothing should happen, the tests pump for a
 * fixed time and then look. Baselines such as counts and earlier shots must be taken before the
 * input that changes them.
 */
#include <set>

#include <QInputMethodEvent>

#include "app/Pages/PlayerPage.h"
#include "app/viewmodels/MainViewModel.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/ToggleButton.h"
#include "tests/platform/window/WindowFixture.h"

namespace WindowTests {
namespace {

using Platform::Toolkit::Uwp::UI::Controls::ImageEx;

// Goes from the item's container to the root of its content and looks the name up there. Gives
// null when the item has no container or one of the casts fails, so callers must check before use.
std::shared_ptr<ImageEx> CoverOf(const GridView& grid, std::int32_t index) {
    const auto container = std::dynamic_pointer_cast<ContentControl>(grid.ContainerFromIndex(index));
    const auto tile = container ? std::dynamic_pointer_cast<FrameworkElement>(container->ContentRoot()) : nullptr;
    return tile ? tile->FindName("Cover").try_as<ImageEx>() : nullptr;
}

TEST_F(WindowTest, TheFirstScreenShowsTheHeaderInTheTitleBarColourAndPaintedCovers) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const QImage shot = Shot("main-page");

    // QColor built from a QRgb drops the alpha, so this compares red, green and blue only.
    EXPECT_EQ(QColor(shot.pixel(640, 4)), QColor(0x1B, 0x1B, 0x2F)) << "the header strip";

    const auto cover = CoverOf(*grid, 0);
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->Picture()->State(), Platform::Imaging::PictureState::Opened);
    const QImage& picture = cover->Picture()->Image();
    // The middle of the source picture is compared with the middle of the painted cover, which
    // holds at whatever size the picture is painted. A 200 by 100 picture is sampled at (100, 50).
    const QRgb expected = picture.pixel(picture.width() / 2, picture.height() / 2);
    const QPointF centre = At(*cover);
    // Scaling blends neighbouring pixels, so the colours need only be close, not equal.
    EXPECT_LT(Distance(shot.pixel(centre.toPoint()), expected), 40) << "the cover's centre is the picture's centre";

    std::set<QRgb> colours;
    // The grid may reach beyond the shot, and QImage::pixel must not be asked for a point outside
    // the image.
    const QRect area = WindowRect(*grid).intersected(shot.rect());
    for (int y = area.top(); y < area.bottom(); y += 3) {
        // With a step of 3 both ways about one pixel in nine is read, which is plenty to find 200
        // colours.
        for (int x = area.left(); x < area.right(); x += 3) colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 200u) << "pictures and text, not a flat fill";
}

TEST_F(WindowTest, PointingAtATileLiftsItsCoverThreeUnits) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const auto tile = TileAt(*grid, 0);
    ASSERT_NE(tile, nullptr);
    const auto hoverGrid = tile->FindName("HoverGrid").try_as<Grid>();
    const auto cover = CoverOf(*grid, 0);
    ASSERT_TRUE(hoverGrid && cover);
    // Taken before the pointer moves, as the lifted picture is compared with this one.
    const QImage before = Shot("hover-before");
    const QPoint probe = At(*cover, 0.5, 0.25).toPoint();

    MouseMove(At(*hoverGrid));
    // The pointer goes over HoverGrid itself, but the offset is read from the visual of its first
    // child.
    const auto lifted = Platform::Xaml::Hosting::ElementCompositionPreview::TryGetElementVisual(*hoverGrid->Children().GetAt(0));
    ASSERT_NE(lifted, nullptr);
    // Waits for the exact end value: a step on the way, such as -1.5, does not end the wait, so
    // the next shot shows the finished lift.
    ASSERT_TRUE(PumpWindow([&] { return lifted->Offset().Y == -3.0f; })) << "the lift ran on the window's frames";
    const QImage after = Shot("hover-after");
    // Up is a smaller y: what stood at y 100 before must stand at y 97 now.
    EXPECT_EQ(after.pixel(probe.x(), probe.y() - 3), before.pixel(probe)) << "the picture moved up three pixels";
}

TEST_F(WindowTest, AMouseClickOnLoadMoreAppendsABatch) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto vm = Quillora::App::ViewModel();
    const auto button = Named<Button>(*page, "LoadMoreButton");
    ASSERT_GT(button->ActualWidth(), 40) << "the label gives the button its width";
    // The count must be read before the click, or the batch could already be in it.
    const auto before = vm->VeylItemList()->Count();
    Click(At(*button));
    // Growth alone is not enough: the wait also needs loading to be over, so the shot below shows
    // a settled list.
    ASSERT_TRUE(PumpWindow([&] { return vm->VeylItemList()->Count() > before && !vm->IsLoading(); }));
    Shot("load-more");
}

TEST_F(WindowTest, AClickInTheLoadMoreRowBesideTheButtonOpensNoRoom) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto button = Named<Button>(*page, "LoadMoreButton");
    // Level with the button's middle but at x 40, so the click lands in the same row without
    // touching the button.
    const QPointF beside(40, At(*button).y());
    Click(beside);
    // The condition is never true, so this pumps for the whole 300 ms and gives an unwanted
    // navigation time to show up before the checks.
    PumpWindow([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_NE(Shown<Quillora::MainPage>(), nullptr) << "still on the main page";
    EXPECT_TRUE(AppTests::ReadLines(openerRecord).empty());
}

TEST_F(WindowTest, AClickOnAPivotHeaderSelectsItsTab) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto pivot = Named<Pivot>(*page, "CataloguePivot");
    const auto rects = pivot->HeaderRects();
    ASSERT_EQ(rects.size(), 2u);
    // The header rectangles are relative to the pivot, so its origin is added before ToWindow
    // converts the point. With origin X 10 and a header at X 100 that is 80 wide, the click goes
    // to X 10 + 100 + 40 = 150.
    const Point origin = pivot->TransformToVisual(nullptr).TransformPoint({0, 0});
    const int before = pivot->SelectedIndex();
    // Picks the tab that is not selected, so that the click has to change the index whichever tab
    // the page starts on.
    const std::size_t other = before == 0 ? 1 : 0;
    Click(WindowBackend::ToWindow({origin.X + rects[other].X + rects[other].Width / 2, origin.Y + rects[other].Height / 2}));
    EXPECT_EQ(pivot->SelectedIndex(), static_cast<int>(other));
    // The selection must reach the view model too, not only the control.
    EXPECT_EQ(Quillora::App::ViewModel()->SelectedIndex(), static_cast<int>(other));
    Shot("pivot-selected");
}

TEST_F(WindowTest, TypingIntoTheRegionBoxNarrowsTheRegionsAndShowsTheText) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto toggle = Named<Primitives::ToggleButton>(*page, "TogglePaneButton");
    const auto split = Named<SplitView>(*page, "MySplitView");
    Click(At(*toggle));
    // The box and the region list are used only once the pane is open, since the clicks need them
    // on screen.
    ASSERT_TRUE(PumpWindow([&] { return split->IsPaneOpen(); }));
    const auto box = Named<AutoSuggestBox>(*page, "AutoSuggestBoxCountry");
    const auto regions = Named<GridView>(*page, "GridViewCountry");
    // With more than one region loaded there is something for the typed text to filter out.
    ASSERT_TRUE(PumpWindow([&] { return regions->ItemCount() > 1; }));
    const QImage empty = Shot("pane-open");
    // The full count and the shot above are both baselines and must precede the typing.
    const auto all = regions->ItemCount();

    Click(At(*box));
    Type(QStringLiteral("an"));
    EXPECT_EQ(box->Text(), "an");
    ASSERT_TRUE(PumpWindow([&] { return regions->ItemCount() < all; })) << "the list narrows as the user types";
    const QImage typed = Shot("typed-region");
    // Pulls the rectangle in by 10 at the sides and 6 at top and bottom, so that the box's edges
    // stay out of the pixel counts. A box of 200 by 32 leaves a field of 180 by 20.
    const QRect field = WindowRect(*box).adjusted(10, 6, -10, -6);
    int changed = 0;
    for (int y = field.top(); y < field.bottom(); ++y) {
        // The comparison adds 1 for each pixel that clearly changed. Only the first 60 columns are
        // read, where two short letters stand.
        for (int x = field.left(); x < field.left() + 60; ++x) changed += Distance(typed.pixel(x, y), empty.pixel(x, y)) > 60;
    }
    EXPECT_GT(changed, 20) << "the typed text shows where the placeholder was";

    // An input method composes, then commits: only the committed text reaches the box.
    Key(Qt::Key_Backspace);
    // The second of two presses, one for each letter of "an", so that the box is empty before the
    // composition starts.
    Key(Qt::Key_Backspace);
    // This constructor sets only the preedit string and leaves the commit string empty, which is
    // why the box's text must still be empty afterwards.
    QInputMethodEvent composing(QStringLiteral("にほ"), {});
    Send(composing);
    EXPECT_EQ(box->Text(), "");
    const QImage preedit = Shot("composing-region");
    int lit = 0;
    for (int y = field.top(); y < field.bottom(); ++y) {
        for (int x = field.left(); x < field.left() + 40; ++x) lit += qGray(preedit.pixel(x, y)) > 160;
    }
    EXPECT_GT(lit, 10) << "the composition shows in the field";
    // A default event has an empty preedit string, so sending it ends the composition in the same
    // step as it commits the text.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    Send(commit);
    EXPECT_EQ(box->Text(), "日本");

    // Sent right after the commit, while the user would still be typing in the box.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(split->IsPaneOpen()) << "Escape closes the pane";
}

TEST_F(WindowTest, EmojiInANameArePaintedInColourAndNoTextPassesATilesEdge) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const QImage shot = Shot("text");
    bool sawEmoji = false;
    int tiles = 0;
    // The bound is a number of items to try, not of tiles expected: items with no tile, or with
    // one of another name, are skipped.
    for (std::int32_t i = 0; i < 40; ++i) {
        const auto tile = TileAt(*grid, i);
        if (!tile || tile->Name() != "RoomTile") continue;
        const QRect rect = WindowRect(*tile);
        // Only tiles wholly inside the shot count, so all rows and columns of the tile can be
        // read.
        if (!shot.rect().contains(rect)) continue;
        ++tiles;
        // The four units of margin right of the tile hold nothing the tile drew.
        for (int y = rect.top(); y < rect.top() + 24; ++y) {
            // QRect::right() is the last column inside the rectangle. A tile at left 10 and 100
            // wide has right 109, so columns 110, 111 and 112 are read.
            for (int x = rect.right() + 1; x < rect.right() + 4; ++x) {
                ASSERT_LT(qGray(shot.pixel(x, y)), 60) << "text past the edge of tile " << i;
            }
        }
        const auto nick = tile->FindName("NickName").try_as<TextBlock>();
        // 0xF0 0x9F are the first two UTF-8 bytes of U+1F000 to U+1FFFF, where many emoji lie.
        // Names without such a character are not searched for colour.
        if (!nick || nick->Text().find("\xF0\x9F") == std::string::npos) continue;
        const QRect name = WindowRect(*nick).intersected(rect);
        // The break below leaves only the inner loop, so the flag in this condition ends the outer
        // one. It also skips the search in later tiles, whose margins are still checked.
        for (int y = name.top(); y < name.bottom() && !sawEmoji; ++y) {
            for (int x = name.left(); x < name.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                // White and grey text has a saturation near 0. The value test is needed because
                // dark colours can be fairly saturated: (0x1B, 0x1B, 0x2F) has a saturation of
                // about 108 but a value of only 47.
                if (c.hsvSaturation() > 120 && c.value() > 120) {
                    sawEmoji = true;
                    break;
                }
            }
        }
    }
    // Without this the margin check could pass by having looked at no tile at all.
    EXPECT_GT(tiles, 4);
    EXPECT_TRUE(sawEmoji) << "a name with an emoji has saturated pixels";
}

TEST_F(WindowTest, ANarrowerWindowHasFewerColumns) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    // Tiles of one column share their left edge, so the number of distinct X values is the number
    // of columns: lefts of 0, 200, 400, 0 and 200 give 3. Indices without a tile add nothing.
    const auto columns = [&] {
        std::set<double> xs;
        for (std::int32_t i = 0; i < 30; ++i) {
            if (const auto tile = TileAt(*grid, i)) xs.insert(tile->TransformToVisual(nullptr).TransformPoint({0, 0}).X);
        }
        return xs.size();
    };
    const auto wide = columns();
    Backend().Window().resize(800, 600);
    // The new size takes effect as the window is pumped, so the columns are counted again on each
    // poll.
    ASSERT_TRUE(PumpWindow([&] { return columns() < wide; }));
    Shot("narrow");
}

TEST_F(WindowTest, TwiceThePixelRatioPaintsEveryPixel) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const QImage shot = Shot("main-page-2x", 2);
    EXPECT_EQ(shot.width(), 2 * Backend().Window().width());
    // The same place as (640, 4) in the shot at ratio 1, with both coordinates doubled.
    EXPECT_EQ(QColor(shot.pixel(1280, 8)), QColor(0x1B, 0x1B, 0x2F));
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const auto cover = CoverOf(*grid, 0);
    ASSERT_TRUE(cover && cover->Picture() && cover->Picture()->State() == Platform::Imaging::PictureState::Opened);
    const QImage& picture = cover->Picture()->Image();
    // At gives window units, while the shot has two pixels to each unit.
    const QPointF centre = At(*cover) * 2;
    EXPECT_LT(Distance(shot.pixel(centre.toPoint()), picture.pixel(picture.width() / 2, picture.height() / 2)), 40);
}

TEST_F(WindowTest, TabMovesAVisibleFocusAndEnterActivatesIt) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto toggle = Named<Primitives::ToggleButton>(*page, "TogglePaneButton");
    const auto split = Named<SplitView>(*page, "MySplitView");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Input::FocusManager::GetFocusedElement().get(), toggle.get()) << "reading order starts at the top left";
    const QImage focused = Shot("focus-toggle");
    const QRect rect = WindowRect(*toggle);
    // The ring is looked for in the leftmost column of the button, halfway down, clear of its
    // corners.
    EXPECT_EQ(QColor(focused.pixel(rect.left(), rect.center().y())), QColor(0xE9, 0x45, 0x60)) << "the focus ring";
    Key(Qt::Key_Return);
    EXPECT_TRUE(split->IsPaneOpen()) << "Enter did what a click does";
}

}  // namespace
}  // namespace WindowTests

namespace WindowTests {
namespace {

TEST_F(WindowTest, TheKeyboardAloneReachesARoomThroughTheGridAndOpensIt) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const auto vm = Quillora::App::ViewModel();
    // Gives the grid index of whatever has the focus. The callers rely on a negative result while
    // the focus is outside the grid.
    const auto focusedIndex = [&] {
        return grid->IndexFromContainer(std::dynamic_pointer_cast<DependencyObject>(Input::FocusManager::GetFocusedElement()));
    };
    // Stops as soon as the focus enters the grid. The limit of 8 makes a focus that never gets
    // there fail the check below instead of looping forever.
    for (int i = 0; i < 8 && focusedIndex() < 0; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(focusedIndex(), 0) << "Tab reaches the grid's first item after the header";
    Key(Qt::Key_Right);
    EXPECT_EQ(focusedIndex(), 1);
    // Read before Down is pressed. A larger index could also mean the next column, so the row is
    // proved by a larger Y.
    const double rowTop = Input::FocusManager::GetFocusedElement()->TransformToVisual(nullptr).TransformPoint({0, 0}).Y;
    Key(Qt::Key_Down);
    ASSERT_GT(focusedIndex(), 1);
    EXPECT_GT(Input::FocusManager::GetFocusedElement()->TransformToVisual(nullptr).TransformPoint({0, 0}).Y, rowTop)
        << "a row down";
    Shot("keyboard-focus");
    const auto viewer = grid->ScrollHost();
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Down);
    EXPECT_GT(viewer->VerticalOffset(), 0) << "going down past the viewport scrolls";
    // Scrolling alone does not prove that the focus is on screen, so the visible part of the
    // focused item is measured too.
    const Rect shown = VisibleWindowRect(*Input::FocusManager::GetFocusedElement());
    EXPECT_GT(shown.Height, 100) << "the focused item is in view";
    Shot("keyboard-scrolled");
    while ((*vm->VeylItemList())[static_cast<std::size_t>(focusedIndex())]->is_ads) Key(Qt::Key_Right);
    // The loop above has moved right past items flagged is_ads, so Enter falls on one that is not.
    // It uses the grid's index in the view model's list, which needs both to keep the same order.
    Key(Qt::Key_Return);
    EXPECT_TRUE(PumpWindow([&] { return Shown<Quillora::Pages::PlayerPage>() != nullptr; })) << "Enter opens the room";
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(PumpWindow([&] { return Shown<Quillora::MainPage>() != nullptr; })) << "Backspace goes back";
}

}  // namespace
}  // namespace WindowTests

#include <QEventPoint>
#include <QPointingDevice>
#include <QTouchEvent>

namespace WindowTests {
namespace {

// One device serves all touch events, so that they come from the same source. It is created on
// first use and never deleted, so it outlives the events that refer to it. The last two arguments
// allow one touch point and no buttons.
const QPointingDevice& Finger() {
    static const QPointingDevice* device =
        new QPointingDevice(QStringLiteral("test finger"), 4242, QInputDevice::DeviceType::TouchScreen,
                            QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    return *device;
}

// The point id is always 1, which ties begin, updates and end together as one finger. sendEvent
// returns only after delivery, so the event can live on the stack.
void Touch(QEvent::Type type, QEventPoint::State state, QPointF at) {
    QEventPoint point(1, state, at, at);
    QTouchEvent event(type, &Finger(), Qt::NoModifier, {point});
    QCoreApplication::sendEvent(&Backend().Window(), &event);
}

TEST_F(WindowTest, AFingerDraggedUpScrollsTheGridAndOpensNothing) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto grid = Named<GridView>(*page, "DataListGridView");
    const auto viewer = grid->ScrollHost();
    // Starts low in the grid to leave room for 200 units of upward travel.
    const QPointF start = At(*grid, 0.5, 0.8);
    Touch(QEvent::TouchBegin, QEventPoint::State::Pressed, start);
    // Ten moves of 20 units, at 20, 40 and so on up to 200 above the start, as a real drag arrives
    // in steps.
    for (int step = 1; step <= 10; ++step) {
        Touch(QEvent::TouchUpdate, QEventPoint::State::Updated, start - QPointF(0, 20 * step));
    }
    Touch(QEvent::TouchEnd, QEventPoint::State::Released, start - QPointF(0, 200));
    // Lets a late tap or any scrolling after the release show before the offset is read.
    PumpWindow([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_NEAR(viewer->VerticalOffset(), 200, 1) << "the content followed the finger";
    EXPECT_NE(Shown<Quillora::MainPage>(), nullptr) << "a drag is no tap";
    Shot("touch-scrolled");
}

}  // namespace
}  // namespace WindowTests

namespace WindowTests {
namespace {

TEST_F(WindowTest, DraggingTheScrollBarsThumbScrollsAndOpensNothing) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto viewer = Named<GridView>(*page, "DataListGridView")->ScrollHost();
    // With nothing to scroll, the final check would compare 0 with 0 and prove nothing.
    ASSERT_GT(viewer->ScrollableHeight(), 0);
    const QRect rect = WindowRect(*viewer);
    // Close to the right edge and just under the top, where the thumb is while the list has not
    // been scrolled.
    const QPointF grip(rect.right() - 4, rect.top() + 10);
    MouseMove(grip);
    QMouseEvent press(QEvent::MouseButtonPress, grip, Backend().Window().mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    Send(press);
    // Ends 50 below the viewer, so the drag asks for more than the range and the offset has to be
    // clamped.
    const QPointF end(grip.x(), rect.bottom() + 50);
    // A move names no button of its own but reports the left one as held, which is what makes it a
    // drag. The release does the reverse: left as its cause, none held.
    QMouseEvent move(QEvent::MouseMove, end, Backend().Window().mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    Send(move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, Backend().Window().mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    Send(release);
    EXPECT_EQ(viewer->VerticalOffset(), viewer->ScrollableHeight()) << "dragged past the end: at the end";
    PumpWindow([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_NE(Shown<Quillora::MainPage>(), nullptr);
    Shot("thumb-dragged");
}

}  // namespace
}  // namespace WindowTests

#include <QScreen>

#include "platform/xaml/RenderInvalidation.h"

namespace WindowTests {
namespace {

TEST_F(WindowTest, QtsOwnPaintOfTheWindowShowsWhatAGrabShows) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    // Read before the invalidation, so that a higher count means a frame painted after it.
    const auto painted = Backend().FramesPainted();
    Platform::Xaml::RenderInvalidation::Invalidate();
    ASSERT_TRUE(PumpWindow([&] { return Backend().FramesPainted() > painted; })) << "a change to what shows paints the window";
    // This reads what the screen holds for the window, whereas Shot makes its picture through the
    // backend. The two are compared below.
    const QPixmap onScreen = Backend().Window().screen()->grabWindow(Backend().Window().winId());
    ASSERT_FALSE(onScreen.isNull());
    const QImage image = onScreen.toImage();
    image.save(QString::fromStdString((std::filesystem::path(QUILLORA_SCREENSHOT_DIR) / "on-screen.png").string()));
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 4)), QColor(0x1B, 0x1B, 0x2F));
    const auto button = Named<Button>(*page, "LoadMoreButton");
    // A tenth of the way in from the left, on the button's face and away from the label in its
    // middle.
    const QPoint face = At(*button, 0.1, 0.5).toPoint();
    EXPECT_EQ(image.pixel(face), Shot("grab-for-screen").pixel(face)) << "the button's face, painted the same both ways";
}

}  // namespace
}  // namespace WindowTests

namespace WindowTests {
namespace {

TEST_F(WindowTest, AnActiveRingTurnsOnFramesOfItsOwn) {
    const auto page = MainPageWithCovers();
    ASSERT_NE(page, nullptr);
    const auto ring = Named<ProgressRing>(*page, "LoadingRing");
    // The region and category lists end their load by clearing the loading state the ring is bound to.
    ASSERT_TRUE(PumpWindow([&] { return !page->MainVM()->GameCategoryItemList()->Empty(); }));
    // Set here rather than by a slow batch, whose timing the test would depend on.
    ring->IsActive(true);
    // Counted from after the ring was switched on, so that earlier frames do not help to reach
    // three.
    const auto painted = Backend().FramesPainted();
    ASSERT_TRUE(PumpWindow([&] { return Backend().FramesPainted() >= painted + 3; })) << "frames while only the ring moves";
    ASSERT_TRUE(ring->IsActive()) << "nothing the app does in the meantime stops the ring";
    const QImage one = Shot("ring-1");
    const QRect area = WindowRect(*ring);
    // Counts the pixels that differ from the first ring shot, inside the ring's rectangle only, so
    // that changes elsewhere on the page do not pass for turning.
    const auto changedSince = [&](const QImage& other) {
        int changed = 0;
        for (int y = area.top(); y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x) changed += one.pixel(x, y) != other.pixel(x, y);
        }
        return changed;
    };
    // Until its frames show it turned, however slowly a loaded machine paints them.
    EXPECT_TRUE(PumpWindow([&] { return changedSince(Backend().Grab(1)) > 20; })) << "the ring turned";
    ASSERT_TRUE(ring->IsActive()) << "nothing the app does in the meantime stops the ring";
    Shot("ring-2");
    ring->IsActive(false);
}

}  // namespace
}  // namespace WindowTests
