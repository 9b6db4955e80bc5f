/*
 * Checks the picture that MediaPlayer renders into memory. A test asks for an output size, sets a
 * source, and pumps the UI thread while it looks at the current frame until one matches; then it
 * compares pixels, sizes and serials. Frames are treated as snapshots: they keep their content
 * while newer ones are drawn and even after the player is gone. The fixture turns video on and
 * audio off around each test, and one test makes its own stream with ffmpeg to have a known
 * colour.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSource.h"
#include "servicedouble/LiveStream.h"
#include "tests/platform/media/StreamDouble.h"
#include "tests/support/Await.h"

using namespace Platform::Media::Playback;
using namespace std::chrono_literals;
using Platform::Media::Core::MediaSource;
using Platform::Media::Streaming::Adaptive::AdaptiveMediaSource;
using Platform::Media::Streaming::Adaptive::AdaptiveMediaSourceCreationStatus;

// POSIX leaves this declaration to the program. It is passed on when ffmpeg is spawned, so the
// child gets the same environment, PATH included.
extern char** environ;

namespace {

// The pixel at (x, y) as the painter reads it: a native 0xAARRGGBB word.
std::uint32_t Pixel(const VideoFrame& frame, int x, int y) {
    std::uint32_t word = 0;
    // Rows are a stride apart, which can be more than width * 4: at a stride of 1280, pixel (2, 3)
    // starts at byte 3 * 1280 + 2 * 4 = 3848. The copy avoids reading a byte buffer through a
    // pointer of another type. The caller keeps x and y inside the frame.
    std::memcpy(&word, frame.pixels->data() + static_cast<std::size_t>(y) * frame.stride + x * 4, 4);
    return word;
}

// Looks only at visible pixels; padding bytes at the end of a row may hold anything.
bool Opaque(const VideoFrame& frame) {
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if ((Pixel(frame, x, y) >> 24) != 0xFF) return false;
        }
    }
    return true;
}

// Compares what is seen, so two frames with different strides or serials can still be the same
// picture.
bool SamePicture(const VideoFrame& a, const VideoFrame& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (Pixel(a, x, y) != Pixel(b, x, y)) return false;
        }
    }
    return true;
}

// False means that at least one pixel differs, so a negated check shows that a row is not wholly
// of that colour, not that the colour is absent.
bool RowIs(const VideoFrame& frame, int y, std::uint32_t colour) {
    for (int x = 0; x < frame.width; ++x) {
        if (Pixel(frame, x, y) != colour) return false;
    }
    return true;
}

constexpr std::uint32_t Black = 0xFF000000;

// Two seconds of one flat colour as an MPEG-TS segment, made by the ffmpeg command line (no shell); empty on failure.
std::string FlatSegment(const std::string& colour) {
    const auto path = std::filesystem::temp_directory_path() / ("quillora-flat-" + std::to_string(getpid()) + ".ts");
    std::vector<std::string> args = {
        "ffmpeg",  "-hide_banner", "-nostdin", "-loglevel",  "error",
        "-y",      "-f",           "lavfi",    "-i",         "color=c=" + colour + ":size=160x90:rate=25:duration=2",
        "-c:v",    "libx264",      "-preset",  "ultrafast",  "-pix_fmt",
        "yuv420p", "-f",           "mpegts",   path.string()};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn. The list has to end with a null pointer.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawnp returns an error number and leaves no child to wait for, so the wait comes
    // second. An exit through a signal counts as a failure, like a nonzero code.
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return bytes;
}

class MediaPlayerVideoTest : public MediaTest::StreamTest {
protected:
    // The output choice is made after the base set-up and undone before the base tear-down, so one
    // test's choice does not carry over to the next.
    void SetUp() override {
        StreamTest::SetUp();
        SetMediaOutputs({.video = true, .audio = false});
    }
    void TearDown() override {
        SetMediaOutputs({});
        StreamTest::TearDown();
    }

    std::shared_ptr<MediaSource> Source(std::size_t room = 0) {
        const auto result = TestSupport::Await(AdaptiveMediaSource::CreateFromUriAsync(StreamUri(room)));
        EXPECT_EQ(result->Status(), AdaptiveMediaSourceCreationStatus::Success);
        return result->MediaSource() ? MediaSource::CreateFromAdaptiveMediaSource(result->MediaSource()) : nullptr;
    }

    // A player drawing the first room at 160 x 90, its frame notices counted into `raised`.
    std::shared_ptr<MediaPlayer> SmallPlayer(int& raised) {
        auto player = std::make_shared<MediaPlayer>();
        // The counter is captured by reference and has to outlive the player. Handler and size are
        // in place before the source, so the first frame is counted and has the right size.
        player->VideoFrameAvailable([&raised](MediaPlayer&) { ++raised; });
        player->VideoOutputSize(160, 90);
        player->Source(Source());
        return player;
    }

    // The first frame that matches, waiting for it on the UI thread.
    static std::optional<VideoFrame> FrameWhere(const MediaPlayer& player, const std::function<bool(const VideoFrame&)>& match,
                                                std::chrono::milliseconds timeout = 15s) {
        std::optional<VideoFrame> found;
        MediaTest::PumpUntil(
            [&] {
                // Taken once per look, so that the frame tested is the frame returned. Frames
                // published between two looks are missed, so a match should hold for later frames
                // as well. On timeout the result is empty.
                const auto frame = player.CurrentVideoFrame();
                if (frame && match(*frame)) found = frame;
                return found.has_value();
            },
            timeout);
        return found;
    }
};

TEST_F(MediaPlayerVideoTest, RendersTheStreamIntoOpaqueFramesThatMove) {
    auto player = std::make_shared<MediaPlayer>();
    int raised = 0;
    bool offUiThread = false;
    player->VideoFrameAvailable([&](MediaPlayer&) {
        ++raised;
        if (!Platform::Async::Dispatcher::UI().HasThreadAccess()) offUiThread = true;
    });
    EXPECT_FALSE(player->CurrentVideoFrame());
    player->VideoOutputSize(320, 180);
    player->Source(Source());

    const auto first = FrameWhere(*player, [](const VideoFrame&) { return true; });
    ASSERT_TRUE(first) << "no frame was rendered";
    EXPECT_EQ(first->width, 320);
    EXPECT_EQ(first->height, 180);
    EXPECT_GE(first->stride, 320 * 4);
    ASSERT_TRUE(first->pixels);
    // The last row need not be padded: 179 full strides and then 1280 bytes of pixels. At the
    // smallest stride that makes 230400 bytes.
    EXPECT_GE(first->pixels->size(), static_cast<std::size_t>(first->stride) * 179 + 320 * 4);
    EXPECT_TRUE(Opaque(*first)) << "the pad byte is not 0xFF everywhere";
    EXPECT_FALSE(RowIs(*first, 90, Black)) << "the picture is black";

    const auto later = FrameWhere(*player, [&](const VideoFrame& frame) { return !SamePicture(frame, *first); });
    ASSERT_TRUE(later) << "the picture never changed";
    EXPECT_GT(later->serial, first->serial);
    EXPECT_TRUE(Opaque(*later));
    // A published frame stays as it was while newer ones are drawn.
    const std::vector<std::uint8_t> kept = *first->pixels;
    MediaTest::PumpFor(300ms);
    EXPECT_EQ(*first->pixels, kept);
    EXPECT_GT(raised, 0);
    EXPECT_FALSE(offUiThread);
}

TEST_F(MediaPlayerVideoTest, CoalescesFrameNoticesWhileTheUiThreadIsBusy) {
    int raised = 0;
    auto player = SmallPlayer(raised);
    ASSERT_TRUE(FrameWhere(*player, [](const VideoFrame&) { return true; }));
    MediaTest::PumpFor(200ms);

    const auto before = player->CurrentVideoFrame();
    // Sleeping instead of pumping keeps the notices queued while frames go on being published.
    std::this_thread::sleep_for(1s);  // about 25 frames arrive meanwhile
    const auto after = player->CurrentVideoFrame();
    // Without several new frames, a single notice would prove nothing. The margin of 5 leaves room
    // for a slow machine.
    ASSERT_GT(after->serial, before->serial + 5) << "too few frames to show coalescing";
    // Counting starts again just before the queue runs, so only the notices piled up during the
    // sleep are seen. However many frames came, one notice is expected.
    raised = 0;
    Platform::Async::Dispatcher::UI().RunPending();
    EXPECT_EQ(raised, 1);
}

TEST_F(MediaPlayerVideoTest, FollowsTheOutputSizeKeepingTheAspectOnBlack) {
    auto player = std::make_shared<MediaPlayer>();
    player->VideoOutputSize(320, 180);
    player->Source(Source());
    ASSERT_TRUE(FrameWhere(*player, [](const VideoFrame& f) { return f.width == 320; }));

    // A square output: the 16:9 picture sits in the middle, bars above and below.
    player->VideoOutputSize(200, 200);
    const auto square = FrameWhere(*player, [](const VideoFrame& f) { return f.width == 200 && f.height == 200; });
    ASSERT_TRUE(square) << "the new size was never rendered";
    EXPECT_TRUE(Opaque(*square));
    // At a width of 200, a 16:9 picture is about 112 rows high, which leaves some 43 rows of bar
    // on each side. Rows 0 and 199 lie in the bars and row 100 in the picture.
    EXPECT_TRUE(RowIs(*square, 0, Black));
    EXPECT_TRUE(RowIs(*square, 199, Black));
    EXPECT_FALSE(RowIs(*square, 100, Black));

    // An odd width, whose rows need padding up to the stride.
    player->VideoOutputSize(101, 57);
    const auto odd = FrameWhere(*player, [](const VideoFrame& f) { return f.width == 101 && f.height == 57; });
    ASSERT_TRUE(odd);
    EXPECT_GE(odd->stride, 101 * 4);
    EXPECT_TRUE(Opaque(*odd));

    // Zero by zero is a valid request that pauses rendering, unlike a negative side, which is
    // refused. The last frame stays available, so its serial can still be read.
    player->VideoOutputSize(0, 0);
    MediaTest::PumpFor(300ms);  // a frame already under way may still land
    const auto stopped = player->CurrentVideoFrame()->serial;
    MediaTest::PumpFor(700ms);
    EXPECT_EQ(player->CurrentVideoFrame()->serial, stopped) << "frames were rendered at 0 x 0";
}

// mpv takes its video output down between files; the renderer carries on with the next one.
TEST_F(MediaPlayerVideoTest, KeepsRenderingAcrossSources) {
    auto player = std::make_shared<MediaPlayer>();
    player->VideoOutputSize(160, 90);
    player->Source(Source());
    ASSERT_TRUE(FrameWhere(*player, [](const VideoFrame&) { return true; }));

    player->Source(nullptr);
    MediaTest::PumpFor(300ms);
    const auto last = player->CurrentVideoFrame();
    ASSERT_TRUE(last);
    player->Source(Source(1));
    // Serials go on rising across sources, so a higher one than the last frame's marks a frame
    // drawn after the change.
    const auto next = FrameWhere(*player, [&](const VideoFrame& f) { return f.serial > last->serial; });
    ASSERT_TRUE(next) << "the next source showed nothing";
    const auto moved = FrameWhere(*player, [&](const VideoFrame& f) { return !SamePicture(f, *next); });
    EXPECT_TRUE(moved) << "the next source's picture stood still";
    EXPECT_TRUE(Opaque(*next));
}

// A frame notice still queued when the player goes finds it gone; the renderer stops with it.
TEST_F(MediaPlayerVideoTest, GoesQuietWhenDroppedWithAFrameNoticeQueued) {
    int raised = 0;
    auto player = SmallPlayer(raised);
    ASSERT_TRUE(FrameWhere(*player, [](const VideoFrame&) { return true; }));
    const auto held = player->CurrentVideoFrame();  // a painter may still hold a frame

    // The UI thread is not pumped here, since pumping would deliver the notice that has to be
    // waiting when the player goes.
    std::this_thread::sleep_for(200ms);  // the next notice is queued meanwhile
    raised = 0;
    std::weak_ptr<MediaPlayer> weak = player;
    player.reset();
    // A queued notice that owned the player would keep it alive at this point.
    EXPECT_TRUE(weak.expired());
    MediaTest::PumpFor(300ms);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(Opaque(*held)) << "a held frame changed after its player went";
}

// Each channel lands where the painter reads it: a flat colour with three different channels comes back as
// 0xFFRRGGBB, within what the trip through YUV loses.
TEST_F(MediaPlayerVideoTest, LaysPixelsOutAsOpaqueRgb32) {
    const std::string segment = FlatSegment("0x3070C0");
    ASSERT_FALSE(segment.empty()) << "ffmpeg could not make the segment";
    // Created while the room still serves its normal playlist; the replies below then swap in the
    // flat segment before the player fetches anything.
    const auto source = Source();
    server.SetReply(StreamPath("flat.ts"), {200, std::string(ServiceDouble::SegmentType), segment});
    server.SetReply(StreamPath("live.m3u8"), {200, std::string(ServiceDouble::PlaylistType),
                                              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nflat.ts\n#EXT-X-ENDLIST\n"});

    auto player = std::make_shared<MediaPlayer>();
    // The same 16:9 shape as the 160 x 90 segment, so the picture fills the frame and the centre
    // pixel cannot fall on a bar.
    player->VideoOutputSize(64, 36);
    player->Source(source);
    const auto frame = FrameWhere(*player, [](const VideoFrame&) { return true; });
    ASSERT_TRUE(frame);
    const std::uint32_t pixel = Pixel(*frame, 32, 18);
    // Neighbouring channels differ by 64 (0x30 and 0x70) and 80 (0x70 and 0xC0), so a tolerance of
    // 24 absorbs the colour conversion but still catches swapped channels. The smaller value is
    // subtracted from the larger because unsigned subtraction would wrap.
    const auto near = [](std::uint32_t value, std::uint32_t expected) {
        return (value > expected ? value - expected : expected - value) <= 24;
    };
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_TRUE(near((pixel >> 16) & 0xFF, 0x30) && near((pixel >> 8) & 0xFF, 0x70) && near(pixel & 0xFF, 0xC0))
        << std::hex << "0x" << pixel << " is not near 0xFF3070C0";
}

struct BadSize {
    int width;
    int height;
};

class MediaPlayerBadSizeTest : public ::testing::TestWithParam<BadSize> {};

TEST_P(MediaPlayerBadSizeTest, RefusesANegativeOrHugeSide) {
    MediaPlayer player;
    EXPECT_THROW(player.VideoOutputSize(GetParam().width, GetParam().height), Platform::ArgumentOutOfRangeException);
}

// Each bad side is paired with a good one in both positions, so both have to be checked. The
// product of the last pair does not fit in an int, so the sides must be refused before a buffer
// size is worked out from them.
INSTANTIATE_TEST_SUITE_P(Table, MediaPlayerBadSizeTest,
                         ::testing::Values(BadSize{-1, 10}, BadSize{10, -1}, BadSize{8193, 10}, BadSize{10, 8193},
                                           BadSize{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}));

}  // namespace
