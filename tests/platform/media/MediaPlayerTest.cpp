/*
 * Drives a MediaPlayer end to end against a local streaming double. A test turns a room's address
 * into a source, hands it to the player, pumps the UI thread until a state or a failure arrives,
 * and then reads what Reports has recorded. Reports subscribes before the source is set, so early
 * events are not missed. Most broken streams are scripted after the source is created, so that
 * creation still meets a good manifest. Whether playback has really stopped is judged by the
 * segment request count, which has to stay level over a quiet interval.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/globalization/NumberFormatInfo.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerElement.h"
#include "platform/media/MediaSource.h"
#include "platform/media/MpvLibrary.h"
#include "servicedouble/LiveStream.h"
#include "tests/platform/media/StreamDouble.h"
#include "tests/support/Await.h"

using namespace Platform::Media::Playback;
using namespace std::chrono_literals;
using Platform::TimeSpan;
using Platform::Media::Core::MediaSource;
using Platform::Media::Streaming::Adaptive::AdaptiveMediaSource;
using Platform::Media::Streaming::Adaptive::AdaptiveMediaSourceCreationStatus;
using ServiceDouble::ScriptedReply;

namespace {

const std::string PlaylistType(ServiceDouble::PlaylistType);

// What a player reported, each report checked to come on the UI thread.
struct Reports {
    // The handlers capture this, so a Reports has to stay where it was built, and no event may be
    // raised once it is gone.
    explicit Reports(MediaPlayer& player) {
        player.MediaOpened([this](MediaPlayer&) {
            Note();
            ++opened;
        });
        player.MediaFailed([this](MediaPlayer&, const MediaPlayerFailedEventArgs& args) {
            Note();
            failures.push_back(args.ErrorMessage());
            errors.push_back(args.Error());
        });
        player.PlaybackSession().PlaybackStateChanged([this](MediaPlaybackSession& session) {
            Note();
            states.push_back(session.PlaybackState());
        });
    }
    // The flag latches: one report on another thread leaves it set, so a single check at the end
    // of a test covers the whole run.
    void Note() {
        if (!Platform::Async::Dispatcher::UI().HasThreadAccess()) offUiThread = true;
    }
    // Searches the whole history, so a state that was held only briefly is found even after the
    // player has moved on.
    bool Reached(MediaPlaybackState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }

    int opened = 0;
    // failures and errors grow together in one handler, so the same index in both describes the
    // same failure.
    std::vector<std::string> failures;
    std::vector<MediaPlayerError> errors;
    std::vector<MediaPlaybackState> states;
    bool offUiThread = false;
};

class MediaPlayerTest : public MediaTest::StreamTest {
protected:
    // The room picks which of the double's streams is used. A failed creation is recorded without
    // stopping the test, and null is returned when there is no adaptive source; a player takes
    // null as clearing its source.
    std::shared_ptr<MediaSource> Source(std::size_t room = 0) {
        const auto result = TestSupport::Await(AdaptiveMediaSource::CreateFromUriAsync(StreamUri(room)));
        EXPECT_EQ(result->Status(), AdaptiveMediaSourceCreationStatus::Success);
        return result->MediaSource() ? MediaSource::CreateFromAdaptiveMediaSource(result->MediaSource()) : nullptr;
    }

    // Looks at the current state and not at the history. After a source change it therefore relies
    // on the setter leaving Playing at once; otherwise the previous source's state would satisfy
    // it.
    static bool PlaysWithin(const std::shared_ptr<MediaPlayer>& player, std::chrono::milliseconds timeout) {
        return MediaTest::PumpUntil([&] { return player->PlaybackSession().PlaybackState() == MediaPlaybackState::Playing; },
                                    timeout);
    }
};

TEST_F(MediaPlayerTest, PlaysTheDoublesLiveStreamByItself) {
    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->AudioCategory(MediaPlayerAudioCategory::Media);
    player->Source(Source());
    // Nothing has been pumped since the source was set, so the setter itself has to move the state
    // to Opening.
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::Opening);

    ASSERT_TRUE(PlaysWithin(player, 15s)) << (reports.failures.empty() ? "" : reports.failures[0]);
    EXPECT_EQ(reports.opened, 1);
    EXPECT_TRUE(reports.failures.empty());
    EXPECT_EQ(reports.states.front(), MediaPlaybackState::Opening);
    EXPECT_FALSE(reports.offUiThread);

    const TimeSpan start = player->PlaybackSession().Position();
    // Playing alone could be reported with a frozen clock, so the position has to advance by 1.5
    // seconds. The multiplication comes before the division, which keeps the integer arithmetic
    // from cutting 3 / 2 down to 1.
    EXPECT_TRUE(TestSupport::PumpUntilPolled(
        [&] { return player->PlaybackSession().Position().Ticks() >= start.Ticks() + TimeSpan::TicksPerSecond * 3 / 2; }, 10s))
        << "position stayed near " << start.Ticks() / TimeSpan::TicksPerMillisecond << " ms";
    // libmpv fetched the segments itself, from the double the room page names.
    EXPECT_GT(SegmentRequests(), 2u);
}

TEST_F(MediaPlayerTest, StopsWhenItsSourceIsCleared) {
    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->Source(Source());
    ASSERT_TRUE(PlaysWithin(player, 15s));

    player->Source(nullptr);
    // These checks run before any pumping: clearing takes effect in the setter, not when a later
    // event arrives.
    EXPECT_EQ(player->Source(), nullptr);
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
    EXPECT_EQ(player->PlaybackSession().Position().Ticks(), 0);
    // Requests already under way may still land. The baseline is taken only after they have had
    // time to, or they would look like continued fetching.
    MediaTest::PumpFor(500ms);
    const std::size_t fetched = SegmentRequests();
    MediaTest::PumpFor(2500ms);
    EXPECT_EQ(SegmentRequests(), fetched) << "segments are still fetched after the stop";
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
    EXPECT_EQ(reports.opened, 1);
    EXPECT_TRUE(reports.failures.empty());
}

// Each case breaks the room's stream after its manifest was read, the way a stream can die between the page
// reading it and the player opening it.
struct BrokenStream {
    const char* name;
    std::vector<std::pair<std::string, ScriptedReply>> replies;  // stream file name, reply
    MediaPlayerError error;
};

// In a process of its own, whose libmpv cannot be loaded: each source fails as a broken stream does, with the
// cause, which also reaches standard error; the player stays usable and the process runs on.
TEST_F(MediaPlayerTest, WithoutItsLibraryEverySourceFailsNamingTheCause) {
    // This style runs the test binary again for the child, so the child starts without the threads
    // and the loaded library that earlier tests may have left in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::Media::Playback::Detail::UseMpvLibraryFile("libmpv-absent.so.9");
            auto player = std::make_shared<MediaPlayer>();
            Reports reports(*player);
            player->Source(Source());
            const bool first = MediaTest::PumpUntil([&] { return reports.failures.size() == 1; }, 5s);
            player->Source(Source());
            const bool second = MediaTest::PumpUntil([&] { return reports.failures.size() == 2; }, 5s);
            const bool named = first && reports.failures[0].find("libmpv-absent.so.9") != std::string::npos;
            const bool same = second && reports.failures[1] == reports.failures[0];
            const bool stopped = player->PlaybackSession().PlaybackState() == MediaPlaybackState::None && reports.opened == 0;
            if (!named || !same || !stopped || reports.offUiThread) {
                // The parent sees only the exit code and standard error, so a failed condition is
                // reported through both: details in the text, and code 1 where the parent expects
                // 0.
                std::fprintf(stderr, "failures: %zu, first: %s\n", reports.failures.size(),
                             reports.failures.empty() ? "" : reports.failures[0].c_str());
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "The media player could not be loaded: .*libmpv-absent\\.so\\.9");
}

class MediaPlayerBrokenStreamTest : public MediaPlayerTest, public ::testing::WithParamInterface<BrokenStream> {};

TEST_P(MediaPlayerBrokenStreamTest, FailsAndStaysReadyForAnotherSource) {
    const auto& c = GetParam();
    // The source is created before the replies are scripted. The other way round, creation would
    // meet the broken manifest and the player would never be reached.
    const auto source = Source();
    for (const auto& [name, reply] : c.replies) server.SetReply(StreamPath(name), reply);

    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->Source(source);
    ASSERT_TRUE(MediaTest::PumpUntil([&] { return !reports.failures.empty(); }, 20s)) << c.name;
    // One broken stream gives exactly one report, although several of its requests may have
    // failed.
    EXPECT_EQ(reports.failures.size(), 1u);
    EXPECT_FALSE(reports.failures[0].empty());
    EXPECT_EQ(reports.errors[0], c.error) << c.name << ": " << reports.failures[0];
    EXPECT_EQ(reports.opened, 0) << c.name;
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
    EXPECT_FALSE(reports.Reached(MediaPlaybackState::Playing));
    EXPECT_FALSE(reports.offUiThread);

    server.ResetControls();
    // The same player gets another room's source, so it has to recover from the failure without
    // being rebuilt.
    player->Source(Source(1));
    EXPECT_TRUE(PlaysWithin(player, 15s)) << c.name << ": the player did not play the next source";
}

// The end tag is appended where this string is used. It tells a client that the list is complete,
// so the client does not wait for further segments. The table scripts no reply for the two names.
const std::string Segments404 = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ngone-0.ts\n#EXTINF:1.0,\ngone-1.ts\n";
// The table answers for junk.ts with 4096 bytes of 0x5A. Transport stream packets start with 0x47,
// so the request succeeds but no packet can be found in the body.
const std::string Junk = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\njunk.ts\n#EXT-X-ENDLIST\n";

// The rows break the stream at two depths, the first playlist and the segments, and in two ways at
// each. What cannot be fetched is expected as NetworkError; what arrives but cannot be understood
// is expected as SourceNotSupported.
INSTANTIATE_TEST_SUITE_P(Table, MediaPlayerBrokenStreamTest,
                         ::testing::Values(BrokenStream{"manifest gone",
                                                        {{"index.m3u8", {404, "text/plain", "gone"}}},
                                                        MediaPlayerError::NetworkError},
                                           BrokenStream{"manifest garbage",
                                                        {{"index.m3u8", {200, PlaylistType, "\x01\x02 not a playlist"}}},
                                                        MediaPlayerError::SourceNotSupported},
                                           BrokenStream{"segments gone",
                                                        {{"live.m3u8", {200, PlaylistType, Segments404 + "#EXT-X-ENDLIST\n"}}},
                                                        MediaPlayerError::NetworkError},
                                           BrokenStream{"segments garbage",
                                                        {{"live.m3u8", {200, PlaylistType, Junk}},
                                                         {"junk.ts", {200, "video/mp2t", std::string(4096, '\x5a')}}},
                                                        MediaPlayerError::SourceNotSupported}));

TEST_F(MediaPlayerTest, ReportsOnlyTheNewestSource) {
    const auto first = Source(0);
    const auto newest = Source(1);
    server.SetReply(StreamPath("index.m3u8", 2), {404, "text/plain", "gone"});
    // Built directly from the address, because creating it through CreateFromUriAsync would read
    // the manifest and run into the 404 itself.
    const auto broken = MediaSource::CreateFromAdaptiveMediaSource(
        std::make_shared<AdaptiveMediaSource>(StreamUri(2), std::vector<std::uint32_t>{}, true));

    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    // The UI thread is busy in between, so what mpv says about each replaced source is still queued when
    // the next one is set.
    player->Source(broken);
    std::this_thread::sleep_for(1s);
    player->Source(first);
    std::this_thread::sleep_for(1s);
    player->Source(newest);
    ASSERT_TRUE(PlaysWithin(player, 15s));
    // Reports about the replaced sources could still trail in after the newest one plays, so they
    // get time to show up before the lists are checked.
    MediaTest::PumpFor(500ms);
    // The message is evaluated only when the expectation fails, so failures[0] is not read from an
    // empty list.
    EXPECT_TRUE(reports.failures.empty()) << "a replaced source's failure was reported: " << reports.failures[0];
    EXPECT_EQ(reports.opened, 1) << "a replaced source's opening was reported";
    // The first source had a second in which to start, so a second Playing entry here would be its
    // stale report.
    EXPECT_EQ(std::count(reports.states.begin(), reports.states.end(), MediaPlaybackState::Playing), 1);
    EXPECT_EQ(player->Source(), newest);
}

TEST_F(MediaPlayerTest, GoesQuietWhenDroppedWhilePlaying) {
    auto player = std::make_shared<MediaPlayer>();
    // The test holds the only strong reference it knows of. Expiry right after the reset shows
    // that neither the core nor a queued callback keeps the player alive.
    std::weak_ptr<MediaPlayer> weak = player;
    player->Source(Source());
    ASSERT_TRUE(PlaysWithin(player, 15s));
    player.reset();
    EXPECT_TRUE(weak.expired());
    MediaTest::PumpFor(500ms);  // wake-ups queued for the dropped player run and find it gone
    const std::size_t fetched = SegmentRequests();
    MediaTest::PumpFor(2000ms);
    EXPECT_EQ(SegmentRequests(), fetched);
}

// The element's part in a player page: attach, play through the element's player, clear on leaving.
TEST_F(MediaPlayerTest, ElementHandsItsSourceToTheAttachedPlayer) {
    MediaPlayerElement element;
    element.Source(nullptr);  // leaving before any stream: nothing to clear, nothing fails
    EXPECT_EQ(element.MediaPlayer(), nullptr);

    auto player = std::make_shared<MediaPlayer>();
    element.SetMediaPlayer(player);
    EXPECT_EQ(element.MediaPlayer(), player);
    // The source goes straight to the player and not through the element, whose own source was
    // last set to null.
    element.MediaPlayer()->Source(Source());
    ASSERT_TRUE(PlaysWithin(player, 15s));

    // The clear has to be forwarded although the element was already given null before. If the
    // element skipped a value it had seen, the player would go on playing.
    element.Source(nullptr);
    EXPECT_EQ(element.Source(), nullptr);
    EXPECT_EQ(player->Source(), nullptr);
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);

    const auto next = Source(1);
    element.Source(next);
    EXPECT_EQ(player->Source(), next);
    EXPECT_TRUE(PlaysWithin(player, 15s));
}

// A segment of the double's stream as a local file, which mpv plays well if it is ever handed it.
class LocalSegment {
public:
    // The process id keeps test processes that run side by side from writing the same file. Within
    // one process, each static instance uses the same path and writes segment 0 again.
    LocalSegment() : _path(std::filesystem::temp_directory_path() / ("quillora-segment-" + std::to_string(getpid()) + ".ts")) {
        std::ofstream out(_path, std::ios::binary);
        const std::string bytes = ServiceDouble::LiveStream::Instance().Segment(0);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~LocalSegment() {
        // Several static instances may remove the same path at exit. The overload with an error
        // code does not throw, which matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
    }
    std::string Address() const { return "file://" + _path.string(); }

private:
    std::filesystem::path _path;
};

// Constructs the adaptive source without reading a manifest, so that an address with any scheme
// gets as far as the player, whose refusal is under test.
std::shared_ptr<MediaSource> SourceAt(const std::string& address) {
    return MediaSource::CreateFromAdaptiveMediaSource(
        std::make_shared<AdaptiveMediaSource>(Platform::Net::Uri(address), std::vector<std::uint32_t>{}, true));
}

// The source's address; "{file}" stands for a playable local file.
class MediaPlayerSchemeTest : public MediaPlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MediaPlayerSchemeTest, RefusesASourceThatIsNotHttpAndNeverOpensIt) {
    // Static, so that all the cases of this test share one file, which lasts until the process
    // ends.
    static const LocalSegment segment;
    std::string address = GetParam();
    if (const auto at = address.find("{file}"); at != std::string::npos) {
        address.replace(at, 6, segment.Address().substr(std::string("file://").size()));
    }
    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    const auto source = SourceAt(address);
    player->Source(source);
    // The refused source is still kept as the current one, while the state never leaves None. The
    // failure itself arrives only through the pump below.
    EXPECT_EQ(player->Source(), source);
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
    ASSERT_TRUE(MediaTest::PumpUntil([&] { return !reports.failures.empty(); }, 5s)) << address;
    MediaTest::PumpFor(1500ms);  // long enough for mpv to open and start a local file
    ASSERT_EQ(reports.errors.size(), 1u);
    EXPECT_EQ(reports.errors[0], MediaPlayerError::SourceNotSupported);
    // Compared with the text the source's own Uri gives, not with the raw address, so any change
    // of spelling made by Uri does not matter.
    EXPECT_NE(reports.failures[0].find(source->Uri().ToString()), std::string::npos) << reports.failures[0];
    EXPECT_EQ(reports.opened, 0) << address << " was opened";
    EXPECT_FALSE(reports.Reached(MediaPlaybackState::Opening));
    EXPECT_FALSE(reports.Reached(MediaPlaybackState::Playing));
    EXPECT_FALSE(reports.offUiThread);
}

// The two file addresses name something playable, so only a refusal keeps them from opening.
// "httpx" and "hls+http" contain "http", which catches a check that matches only part of the
// scheme.
INSTANTIATE_TEST_SUITE_P(Table, MediaPlayerSchemeTest,
                         ::testing::Values("file://{file}", "FILE://{file}", "ftp://quillora.test/hls/a/index.m3u8",
                                           "edl://quillora.test/a", "memory://quillora.test/a",
                                           "httpx://quillora.test/hls/a/index.m3u8",
                                           "hls+http://quillora.test/hls/a/index.m3u8"));

TEST_F(MediaPlayerTest, ARefusedSourceStopsTheOneBefore) {
    static const LocalSegment segment;
    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->Source(Source());
    ASSERT_TRUE(PlaysWithin(player, 15s));

    // The refusal must not leave the earlier source running: the state has to drop to None within
    // the setter, and fetching has to stop soon after.
    player->Source(SourceAt(segment.Address()));
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
    ASSERT_TRUE(MediaTest::PumpUntil([&] { return !reports.failures.empty(); }, 5s));
    MediaTest::PumpFor(500ms);
    const std::size_t fetched = SegmentRequests();
    MediaTest::PumpFor(2000ms);
    EXPECT_EQ(SegmentRequests(), fetched) << "the last source still plays";
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);

    player->Source(Source(1));
    EXPECT_TRUE(PlaysWithin(player, 15s)) << "the player did not play the next source";
}

// A live playlist that names a local file, the way a peer on the path could rewrite it after the manifest was read.
TEST_F(MediaPlayerTest, NeverReadsALocalFileThatTheStreamNames) {
    static const LocalSegment segment;
    const auto source = Source();
    // Both entries point at a segment that plays well, so a failure shows that the file was
    // refused and not that its content was bad. The end tag keeps the player from waiting for more
    // entries.
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment.Address() + "\n#EXTINF:1.0,\n" +
                                 segment.Address() + "\n#EXT-X-ENDLIST\n";
    server.SetReply(StreamPath("live.m3u8"), {200, PlaylistType, playlist});

    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->Source(source);
    ASSERT_TRUE(MediaTest::PumpUntil([&] { return !reports.failures.empty(); }, 20s)) << "no failure was reported";
    EXPECT_FALSE(reports.Reached(MediaPlaybackState::Playing)) << "the local file was played";
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
}

// A window toolkit sets the user's locale, whose numbers libmpv refuses to start under.
TEST_F(MediaPlayerTest, StartsUnderALocaleWithOtherNumbers) {
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Systems spell the encoding differently. The second name is tried only when the first is not
    // available, and the test is skipped when neither is.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no German locale here";
    }
    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->Volume(0.5);
    player->Source(Source());
    const bool played = PlaysWithin(player, 15s);
    // The C locale the player needs does not take the user's number culture away.
    const std::string separator = Platform::Globalization::NumberFormatInfo::CurrentInfo().NumberDecimalSeparator();
    Platform::Globalization::KeepNumberCulture("");
    // The locale belongs to the whole process. It is put back before any expectation, and no
    // ASSERT stands in between that could return early and leave later tests under German numbers.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_TRUE(played) << (reports.failures.empty() ? "" : reports.failures[0]);
    EXPECT_DOUBLE_EQ(player->Volume(), 0.5);
    EXPECT_EQ(separator, ",");
}

struct VolumeCase {
    double set;
    double expected;
};

class MediaPlayerVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

// Values outside 0 to 1 are clamped and not refused: 1.5 and infinity give 1.0, and -0.2 gives
// 0.0. No source is ever set here, so the player has to hold the value itself.
TEST_P(MediaPlayerVolumeTest, KeepsTheVolumeWithinRange) {
    MediaPlayer player;
    EXPECT_EQ(player.Volume(), 1.0);
    player.Volume(GetParam().set);
    EXPECT_DOUBLE_EQ(player.Volume(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaPlayerVolumeTest,
                         ::testing::Values(VolumeCase{0.0, 0.0}, VolumeCase{0.35, 0.35}, VolumeCase{1.0, 1.0},
                                           VolumeCase{1.5, 1.0}, VolumeCase{-0.2, 0.0},
                                           VolumeCase{std::numeric_limits<double>::infinity(), 1.0}));

TEST(MediaPlayerVolume, RefusesNaN) {
    MediaPlayer player;
    player.Volume(0.4);
    // NaN compares false with both bounds, so a plain clamp could let it through. It has to be
    // refused before anything is stored, which is why 0.4 is still there afterwards.
    EXPECT_THROW(player.Volume(std::numeric_limits<double>::quiet_NaN()), Platform::ArgumentOutOfRangeException);
    EXPECT_DOUBLE_EQ(player.Volume(), 0.4);
}

// Volume and mute set before the first source reach the core when it starts, and what is set while one
// source plays holds for the next.
TEST_F(MediaPlayerTest, KeepsVolumeAndMuteAcrossSources) {
    auto player = std::make_shared<MediaPlayer>();
    EXPECT_FALSE(player->IsMuted());
    // Both values differ from a new player's defaults of 1.0 and unmuted, so a reset to the
    // defaults would show.
    player->Volume(0.25);
    player->IsMuted(true);
    player->Source(Source());
    ASSERT_TRUE(PlaysWithin(player, 15s));
    EXPECT_DOUBLE_EQ(player->Volume(), 0.25);
    EXPECT_TRUE(player->IsMuted());

    player->Volume(0.6);
    player->IsMuted(false);
    // Here the settings have to survive a stop between two sources; further down, one source
    // replaces another directly.
    player->Source(nullptr);
    player->Source(Source(1));
    ASSERT_TRUE(PlaysWithin(player, 15s));
    EXPECT_DOUBLE_EQ(player->Volume(), 0.6);
    EXPECT_FALSE(player->IsMuted());

    player->IsMuted(true);
    player->Source(Source(2));
    ASSERT_TRUE(PlaysWithin(player, 15s));
    EXPECT_DOUBLE_EQ(player->Volume(), 0.6);
    EXPECT_TRUE(player->IsMuted());
}

// A loopback port that takes connections and never answers: the socket listens and never accepts, so the
// kernel completes each connection and the request waits in its queue.
class SilentPort {
public:
    SilentPort() : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at zero, so bind lets the kernel choose a free one and getsockname
        // writes that choice back into the same struct. The calls depend on each other in this
        // order, and the first failure skips the rest.
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_fd, 16) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no silent port";
        }
        _port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(_fd); }
    int Port() const { return _port; }

private:
    int _fd;
    int _port = 0;
};

// The stream's variant lives on a host that never answers: the player gives up within a bound a user can wait.
TEST_F(MediaPlayerTest, GivesUpOnASilentStreamHost) {
    // Declared before the player and so destroyed after it, which keeps the port listening for as
    // long as the player may be connected.
    const SilentPort silent;
    const auto source = Source();
    server.SetReply(
        StreamPath("index.m3u8"),
        {200, PlaylistType,
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nhttp://127.0.0.1:" + std::to_string(silent.Port()) + "/live.m3u8\n"});

    auto player = std::make_shared<MediaPlayer>();
    Reports reports(*player);
    player->Source(source);
    ASSERT_TRUE(MediaTest::PumpUntil([&] { return !reports.failures.empty(); }, 30s)) << "still waiting after 30 s";
    // Silence counts as a network failure, as a 404 does, and not as an unsupported source.
    EXPECT_EQ(reports.errors[0], MediaPlayerError::NetworkError) << reports.failures[0];
    EXPECT_FALSE(reports.Reached(MediaPlaybackState::Playing));
    EXPECT_EQ(player->PlaybackSession().PlaybackState(), MediaPlaybackState::None);
}

}  // namespace
