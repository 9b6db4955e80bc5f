/*
 * Opens rooms from the main page and checks playback, the way back, leaving early, unusable
 * streams and the usage hits of both pages. FirstRoom picks a realised tile and OpenRoom taps it;
 * the player page then loads the room's web page, takes the stream address from it and builds a
 * media source and a player. The tap starts that chain, so altered replies and delays are set on
 * the server beforehand. Back requests are raised through SystemNavigationManager. Several tests
 * keep a pointer to the page, so they can inspect it after it has left the window.
 */
#include <gtest/gtest.h>

#include "platform/media/MediaPlayer.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/storage/ApplicationData.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ProgressRing.h"
#include "servicedouble/RoomPage.h"
#include "tests/app/pages/AppFixture.h"
#include "tests/support/RefusedPort.h"

namespace AppTests {
namespace {

using Platform::Media::Playback::MediaPlaybackState;
using Platform::Media::Streaming::Adaptive::AdaptiveMediaSourceCreationStatus;
using Platform::UI::Core::AppViewBackButtonVisibility;
using Platform::UI::Core::SystemNavigationManager;
using Platform::Xaml::Input::InputInjector;
using Quillora::App;
using Quillora::MainPage;
using Quillora::Pages::PlayerPage;

// Each test starts on the main page with its first batch loaded. FirstRoom and OpenRoom use the
// shown main page without a null check, so they may be called only while it is in view.
class PlayerPageTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NE(LaunchToFirstBatch(), nullptr);
    }

    // The first realised room of the grid that is not an advertisement slot, and its index.
    std::pair<std::shared_ptr<Quillora::ViewModels::VeylItem>, std::int32_t> FirstRoom() {
        const auto& list = App::ViewModel()->VeylItemList();
        const auto grid = Named<GridView>(*Shown<MainPage>(), "DataListGridView");
        for (std::size_t i = 0; i < list->Count(); ++i) {
            // A tap needs a container, so entries that are not realised are skipped along with the
            // slots. After scrolling, the result can therefore lie well below the top of the list.
            // If nothing fits, the caller gets a null room and -1 and must check before using the
            // index.
            if (!(*list)[i]->is_ads && grid->ContainerFromIndex(static_cast<std::int32_t>(i)))
                return {(*list)[i], static_cast<std::int32_t>(i)};
        }
        return {nullptr, -1};
    }

    // The room's web page as the service writes it, with its stream address given as `videoSrc` (or none).
    void ServeRoomPage(const Quillora::ViewModels::VeylItem& room, const std::optional<std::string>& videoSrc) {
        const ServiceDouble::Room* source = nullptr;
        // A tile does not tell which listing its room came from, so both are searched for the id.
        for (const auto listing : {ServiceDouble::Listing::Showbiz, ServiceDouble::Listing::Gaming}) {
            for (const auto& candidate : server.Data().Rooms(listing)) {
                if (candidate.veyl_id == room.veyl_id) source = &candidate;
            }
        }
        ASSERT_NE(source, nullptr);
        std::string html = ServiceDouble::RoomPage(*source);
        const std::string line = "videoSrc: '" + ServiceDouble::StreamAddress(*source) + "',";
        const auto at = html.find(line);
        // The whole line must match what the service double writes. Without this check, a change
        // in its format would leave the page unaltered, and the broken cases would run against a
        // working stream.
        ASSERT_NE(at, std::string::npos);
        // No value takes the whole line out, while an empty string keeps it with nothing between
        // the quotes. These are two separate cases in the table below.
        html.replace(at, line.size(), videoSrc ? "videoSrc: '" + *videoSrc + "'," : "");
        server.SetReply("/" + *room.veyl_id, {.status = 200, .contentType = "text/html; charset=utf-8", .body = html});
    }

    std::shared_ptr<PlayerPage> OpenRoom(std::int32_t index) {
        const auto grid = Named<GridView>(*Shown<MainPage>(), "DataListGridView");
        InputInjector::Tap(*std::dynamic_pointer_cast<UIElement>(grid->ContainerFromIndex(index)));
        return Shown<PlayerPage>();
    }

    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "/hls/x/index.m3u8" counts, "/broken/index.m3u8" does not. Clear the log first, or an
    // older stream request is found.
    bool StreamRequested() const {
        for (const auto& request : server.Requests()) {
            if (request.path.rfind("/hls/", 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(PlayerPageTest, ARoomPlaysItsStreamAndBackReturnsToTheMainPage) {
    const auto [room, index] = FirstRoom();
    ASSERT_NE(room, nullptr);
    server.ClearRequests();
    const auto page = OpenRoom(index);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility(), AppViewBackButtonVisibility::Visible);
    // A single tap is too few for the main page to ask for an advertisement of its own, so this
    // request is the player page's.
    EXPECT_EQ(ads->Requests().size(), 1u);  // the page asks for an interstitial on arrival

    ASSERT_TRUE(Pump([&] { return page->Element()->MediaPlayer() != nullptr; }));
    // Read only after the wait, because the page swaps the player it was constructed with for a
    // new one when the room names a stream.
    const auto player = page->CurrentMediaPlayer();
    EXPECT_EQ(page->Element()->MediaPlayer(), player);
    EXPECT_EQ(player->AudioCategory(), Platform::Media::Playback::MediaPlayerAudioCategory::Media);
    EXPECT_EQ(page->CurrentPlayerItem()->veylID, room->veyl_id);
    ASSERT_TRUE(
        Pump([&] { return player->PlaybackSession().PlaybackState() == MediaPlaybackState::Playing; }, std::chrono::seconds(30)));
    EXPECT_TRUE(StreamRequested());

    EXPECT_FALSE(SystemNavigationManager::GetForCurrentView().RaiseBackRequested());  // going back leaves it unhandled
    const auto main = Shown<MainPage>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility(), AppViewBackButtonVisibility::Collapsed);
    // The local pointers keep player and page alive after the return, so it can be seen that
    // leaving released the source.
    EXPECT_EQ(player->Source(), nullptr);
    EXPECT_EQ(page->Element()->Source(), nullptr);
    EXPECT_EQ(page->CreationResult(), nullptr);

    SystemNavigationManager::GetForCurrentView().RaiseBackRequested();  // nothing to go back to
    EXPECT_EQ(Shown<MainPage>(), main);
}

TEST_F(PlayerPageTest, ReturningShowsTheSameMainPageWhereTheUserLeftIt) {
    const auto main = Shown<MainPage>();
    const auto grid = Named<GridView>(*main, "DataListGridView");
    auto& navigation = SystemNavigationManager::GetForCurrentView();
    const auto counter = [] { return Platform::Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup("open"); };
    const auto launched = counter();
    const auto handlers = navigation.BackRequestedHandlerCount();
    // The last argument turns the scroll animation off. The position reached is read back below,
    // because layout may allow less than the 150 asked for.
    grid->ScrollHost()->ChangeView(std::nullopt, 150.0, std::nullopt, true);
    ASSERT_TRUE(Pump([&] { return grid->ScrollHost()->VerticalOffset() > 0.0 && FirstRoom().first != nullptr; }));
    const double offset = grid->ScrollHost()->VerticalOffset();

    // Repeated visits show what a single one would hide: a handler left behind on each visit would
    // push the count above its starting value. Three taps also stay below the fourth, at which the
    // main page requests an interstitial.
    for (std::int32_t visit = 1; visit <= 3; ++visit) {
        const auto index = FirstRoom().second;
        ASSERT_NE(OpenRoom(index), nullptr);
        navigation.RaiseBackRequested();
        ASSERT_EQ(Shown<MainPage>(), main) << "visit " << visit;
        EXPECT_EQ(main->ClickCount(), visit);
        EXPECT_EQ(grid->ScrollHost()->VerticalOffset(), offset);
        EXPECT_EQ(navigation.BackRequestedHandlerCount(), handlers);
        EXPECT_EQ(counter(), launched);  // the review counter counts launches, not returns
        EXPECT_EQ(navigation.AppViewBackButtonVisibility(), AppViewBackButtonVisibility::Collapsed);
        // The next pass taps a tile again, so the grid must first have a realised room after the
        // return.
        ASSERT_TRUE(Pump([&] { return FirstRoom().first != nullptr; }));
    }
    navigation.RaiseBackRequested();  // nothing to go back to
    EXPECT_EQ(Shown<MainPage>(), main);
}

TEST_F(PlayerPageTest, TheRingFollowsTheLoadingFlagBothWays) {
    const auto [room, index] = FirstRoom();
    ASSERT_NE(room, nullptr);
    const auto page = OpenRoom(index);
    ASSERT_NE(page, nullptr);
    const auto ring = Named<ProgressRing>(*page, "LoadingRing");
    // Loading must be over first, or a late change of the flag could overwrite the values that the
    // test sets by hand.
    ASSERT_TRUE(Pump([&] { return page->Bindings() && page->Bindings()->IsInitialized() && !App::ViewModel()->IsLoading(); }));
    EXPECT_FALSE(ring->IsActive());
    // Set on the control: the binding must write the value back to the view model. The next change
    // goes the other way.
    ring->IsActive(true);
    EXPECT_TRUE(App::ViewModel()->IsLoading());
    App::ViewModel()->IsLoading(false);
    EXPECT_FALSE(ring->IsActive());
}

TEST_F(PlayerPageTest, LeavingBeforeTheRoomAnswersStartsNoStream) {
    const auto [room, index] = FirstRoom();
    ASSERT_NE(room, nullptr);
    // The delay holds the room's answer back long enough for the test to leave the page first.
    server.SetFault("/" + *room->veyl_id, {.delay = std::chrono::milliseconds(300)});
    server.ClearRequests();
    const auto page = OpenRoom(index);
    ASSERT_NE(page, nullptr);
    SystemNavigationManager::GetForCurrentView().RaiseBackRequested();
    ASSERT_NE(Shown<MainPage>(), nullptr);
    ASSERT_TRUE(Pump([&] { return page->CurrentPlayerItem()->veylID.has_value(); }));  // the answer came after all
    // Gives whatever the late answer set off time to finish; without it, the checks for a missing
    // stream would pass too early to mean anything.
    Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(10));
    EXPECT_EQ(page->Element()->MediaPlayer(), nullptr);
    EXPECT_EQ(page->CreationResult(), nullptr);
    EXPECT_FALSE(StreamRequested());
}

// One row of the table: what the room's page says about its stream, and how far the player page is
// expected to get with it. The address is a function, so it is worked out when the test runs and
// not when the table is registered. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct BrokenRoomCase {
    const char* name;
    std::function<std::optional<std::string>()> videoSrc;     // nullopt: the page names no stream
    bool startsPlayer;                                        // a new player for the named stream
    std::optional<AdaptiveMediaSourceCreationStatus> status;  // nullopt: no creation at all
};

class BrokenRoomTest : public PlayerPageTest, public ::testing::WithParamInterface<BrokenRoomCase> {};

TEST_P(BrokenRoomTest, LeavesThePageOpenWithoutAStream) {
    const auto [room, index] = FirstRoom();
    ASSERT_NE(room, nullptr);
    // Set for every row, though only BrokenManifest names this path. The text opens with the
    // proper playlist header, so it is the parsing that fails and not the download.
    server.SetReply("/broken/index.m3u8",
                    {.status = 200, .contentType = "application/vnd.apple.mpegurl", .body = "#EXTM3U\n#EXT-X-BROKEN"});
    ServeRoomPage(*room, GetParam().videoSrc());
    server.ClearRequests();
    const auto page = OpenRoom(index);
    ASSERT_NE(page, nullptr);
    // The player the page was built with, taken before the answer is handled, so that a
    // replacement can be recognised below.
    const auto constructed = page->CurrentMediaPlayer();
    ASSERT_TRUE(Pump([&] { return page->CurrentPlayerItem()->veylID.has_value() && !App::ViewModel()->IsLoading(); }));
    if (GetParam().status) {
        ASSERT_TRUE(Pump([&] { return page->CreationResult() != nullptr; }));
        EXPECT_EQ(page->CreationResult()->Status(), *GetParam().status);
    } else {
        // That something does not happen cannot be awaited, so the loop runs until idle before the
        // missing result is checked.
        Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(10));
        EXPECT_EQ(page->CreationResult(), nullptr);
    }
    EXPECT_EQ(page->CurrentMediaPlayer() != constructed, GetParam().startsPlayer);
    // Holds for every row, even where a new player was made: the element is given a player only
    // when the stream could be opened.
    EXPECT_EQ(page->Element()->MediaPlayer(), nullptr);
    EXPECT_EQ(Shown<PlayerPage>(), page);
    // The unreachable address does contain /hls/, but it points to a port that refuses
    // connections, so the service double never sees that request.
    EXPECT_FALSE(StreamRequested());

    SystemNavigationManager::GetForCurrentView().RaiseBackRequested();  // the application goes on
    EXPECT_NE(Shown<MainPage>(), nullptr);
    EXPECT_EQ(page->CurrentMediaPlayer()->Source(), nullptr);
}

// The rows go one step further each time. Without an address, or with an empty one, there is
// neither player nor source; text that is no address gets a new player but no source; the last two
// reach source creation and fail at parsing and at downloading.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRoomTest,
    ::testing::Values(BrokenRoomCase{"NoVideoSrc", [] { return std::nullopt; }, false, std::nullopt},
                      BrokenRoomCase{"EmptyVideoSrc", [] { return std::string(); }, false, std::nullopt},
                      BrokenRoomCase{"NotAnAddress", [] { return std::string("::not an address::"); }, true, std::nullopt},
                      BrokenRoomCase{"BrokenManifest", [] { return std::string("http://quillora.test/broken/index.m3u8"); }, true,
                                     AdaptiveMediaSourceCreationStatus::ManifestParseFailure},
                      BrokenRoomCase{
                          "UnreachableStream",
                          [] { return "http://127.0.0.1:" + std::to_string(TestSupport::RefusedPort()) + "/hls/x/index.m3u8"; },
                          true, AdaptiveMediaSourceCreationStatus::ManifestDownloadFailure}),
    [](const ::testing::TestParamInfo<BrokenRoomCase>& param) { return std::string(param.param.name); });

TEST_F(PlayerPageTest, ScreenViewsOfBothPagesAndAnUncaughtErrorReachTheCollectEndpoint) {
    const auto [room, index] = FirstRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(OpenRoom(index), nullptr);
    // The co_return is never reached, but it makes the lambda a coroutine. The exception then goes
    // to the coroutine's promise as an uncaught error; in a plain function it would be thrown
    // straight into the test.
    []() -> Platform::Async::FireAndForget {
        throw std::out_of_range("a failure nobody catches");
        co_return;
    }();
    std::vector<std::map<std::string, std::string>> hits;
    // A null screen accepts any hit of that type. The hits are captured by reference, so each call
    // sees the newest set.
    const auto has = [&](const char* type, const char* screen) {
        return std::any_of(hits.begin(), hits.end(), [&](const auto& hit) {
            return hit.count("t") && hit.at("t") == type && (!screen || (hit.count("cd") && hit.at("cd") == screen));
        });
    };
    ASSERT_TRUE(Pump([&] {
        // The three hits may arrive one by one and in any order, so the whole set is read again on
        // each pass.
        hits = Hits();
        return has("screenview", "MainPage") && has("screenview", "PlayPage") && has("exception", nullptr);
    }));
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.at("tid"), TrackerId);
        if (hit.at("t") == "exception") {
            EXPECT_NE(hit.at("exd").find("out_of_range"), std::string::npos) << hit.at("exd");
            // The word searched for occurs in the message thrown above and not in the name of the
            // exception type.
            EXPECT_EQ(hit.at("exd").find("nobody"), std::string::npos);  // the type, never the message
        }
    }
}

}  // namespace
}  // namespace AppTests
