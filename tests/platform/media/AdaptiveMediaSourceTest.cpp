/*
 * Checks what AdaptiveMediaSource::CreateFromUriAsync makes of a stream's address, with a
 * scriptable server double at the other end. A test sets replies or faults for index.m3u8 and for
 * the playlist it leads to, awaits a creation, then checks the status, the source and in places
 * the requests the server saw. Scripting has to come before Create, since the playlists are
 * fetched inside it. The failure cases separate three outcomes: a playlist not downloaded, one of
 * the wrong content type, and one that arrived but doesn't parse.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaSource.h"
#include "platform/net/ResponseLimits.h"
#include "tests/platform/media/StreamDouble.h"
#include "tests/support/Await.h"
#include "tests/support/RefusedPort.h"

using namespace Platform::Media::Streaming::Adaptive;
using Platform::Media::Core::MediaSource;
using Platform::Net::Uri;
using ServiceDouble::ScriptedReply;
using Status = AdaptiveMediaSourceCreationStatus;
using TestSupport::Await;

namespace {

const std::string PlaylistType(ServiceDouble::PlaylistType);
// The higher bitrate stands first, so a test can tell playlist order from ascending order.
const std::string Master =
    "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=300000\nhigh.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=90000\nlow.m3u8\n";
// With no #EXT-X-ENDLIST this reads as a live stream; appending that tag makes it an ended one.
const std::string Media = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n0.ts\n";

class AdaptiveMediaSourceTest : public MediaTest::StreamTest {
protected:
    // Waits for the creation to finish, so the playlist requests have been made by the time this
    // returns. The failures tested here come back as a status in the result rather than as an
    // exception.
    std::shared_ptr<AdaptiveMediaSourceCreationResult> Create(const Uri& uri) {
        return Await(AdaptiveMediaSource::CreateFromUriAsync(uri));
    }
};

TEST_F(AdaptiveMediaSourceTest, ReadsTheDoublesLiveStreamThroughItsMasterPlaylist) {
    const auto result = Create(StreamUri());
    // Has to be an ASSERT: a failed creation has a null source, which the lines below would
    // dereference.
    ASSERT_EQ(result->Status(), Status::Success);
    const auto& source = result->MediaSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Uri(), StreamUri());
    EXPECT_TRUE(source->IsLive());
    EXPECT_EQ(source->AvailableBitrates(), std::vector<std::uint32_t>{120000});

    // Both playlists over the double's plain HTTP port, under the room page's host name.
    std::vector<std::string> paths;
    for (const auto& request : server.Requests()) {
        EXPECT_EQ(request.scheme, "http");
        EXPECT_EQ(request.Header("Host"), "quillora.test");
        paths.push_back(request.path);
    }
    // Exact and in order: the master first, then its variant, each fetched once. The source's Uri
    // is still the master's address although the media playlist was read too.
    EXPECT_EQ(paths, (std::vector<std::string>{StreamPath("index.m3u8"), StreamPath("live.m3u8")}));

    const auto wrapped = MediaSource::CreateFromAdaptiveMediaSource(source);
    EXPECT_EQ(wrapped->AdaptiveMediaSource(), source);
    EXPECT_EQ(wrapped->Uri(), StreamUri());
}

TEST_F(AdaptiveMediaSourceTest, StartsWithTheFirstVariantAndListsEveryBitrate) {
    // The variant listed first is the one opened, here high.m3u8 with 300000, while the bitrates
    // are reported in ascending order as 90000, 300000. No reply is set for low.m3u8, as it isn't
    // asked for.
    server.SetReply(StreamPath("index.m3u8"), {200, PlaylistType, Master});
    server.SetReply(StreamPath("high.m3u8"), {200, PlaylistType, Media + "#EXT-X-ENDLIST\n"});
    const auto result = Create(StreamUri());
    ASSERT_EQ(result->Status(), Status::Success);
    EXPECT_EQ(result->MediaSource()->AvailableBitrates(), (std::vector<std::uint32_t>{90000, 300000}));
    EXPECT_FALSE(result->MediaSource()->IsLive());
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].path, StreamPath("high.m3u8"));
}

TEST_F(AdaptiveMediaSourceTest, TakesALoneMediaPlaylist) {
    // The address leads straight to a media playlist, so one request is enough. No variant means
    // no BANDWIDTH attribute, and the bitrate list stays empty.
    server.SetReply(StreamPath("index.m3u8"), {200, PlaylistType, Media});
    const auto result = Create(StreamUri());
    ASSERT_EQ(result->Status(), Status::Success);
    EXPECT_TRUE(result->MediaSource()->AvailableBitrates().empty());
    EXPECT_TRUE(result->MediaSource()->IsLive());
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(AdaptiveMediaSourceTest, ResumesItsAwaiterOnTheUiThread) {
    // Empty until the coroutine has resumed, which keeps "not finished yet" apart from "resumed on
    // the wrong thread".
    std::optional<bool> onUiThread;
    // The flag is a parameter, not a capture: the lambda object is gone once the coroutine first suspends.
    [](Platform::Net::Uri uri, std::optional<bool>& flag) -> Platform::Async::FireAndForget {
        // The Uri is a by-value parameter, so the coroutine's frame holds it across this
        // suspension. The thread is checked straight after the await, before anything else could
        // move the coroutine.
        co_await AdaptiveMediaSource::CreateFromUriAsync(uri);
        flag = Platform::Async::Dispatcher::UI().HasThreadAccess();
    }(StreamUri(), onUiThread);
    ASSERT_TRUE(MediaTest::PumpUntil([&] { return onUiThread.has_value(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(*onUiThread);
}

// A row of the failure table: what the server answers for each playlist and the status that must
// follow. The name serves only to identify the row in a failure message.
struct FailureCase {
    const char* name;
    std::optional<ScriptedReply> master;  // nullopt: the double's own
    std::optional<ScriptedReply> media;
    Status expected;
};

// The base is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class AdaptiveMediaSourceFailureTest : public AdaptiveMediaSourceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AdaptiveMediaSourceFailureTest, ReportsTheMatchingStatusWithoutASource) {
    const auto& c = GetParam();
    // A row that sets only the media reply keeps the double's own master, whose variant live.m3u8
    // then leads to that reply.
    if (c.master) server.SetReply(StreamPath("index.m3u8"), *c.master);
    if (c.media) server.SetReply(StreamPath("live.m3u8"), *c.media);
    const auto result = Create(StreamUri());
    EXPECT_EQ(result->Status(), c.expected) << c.name;
    EXPECT_EQ(result->MediaSource(), nullptr) << c.name;
}

// A valid master that names live.m3u8. Served under a wrong type, it can fail only for the type;
// served as live.m3u8 itself, it is a second master where a media playlist is due.
const std::string LiveMaster = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlive.m3u8\n";

// The rows also fix the order of the checks. A 404 sent as text/html is a download failure, not a
// wrong type, so the HTTP status comes before the content type; the 503 row fails likewise
// although its body is a valid playlist. The type comes before the body, as a well-formed master
// sent as text/plain is still refused. An empty body under the right type is a parse failure. The
// media rows repeat these outcomes one level down.
INSTANTIATE_TEST_SUITE_P(
    Table, AdaptiveMediaSourceFailureTest,
    ::testing::Values(
        FailureCase{"master 404", ScriptedReply{404, "text/html", "<h1>Not Found</h1>"}, std::nullopt,
                    Status::ManifestDownloadFailure},
        FailureCase{"master 503 with a playlist body", ScriptedReply{503, PlaylistType, Media}, std::nullopt,
                    Status::ManifestDownloadFailure},
        FailureCase{"master garbage", ScriptedReply{200, PlaylistType, "\x89PNG\r\n\x1a\n garbage"}, std::nullopt,
                    Status::ManifestParseFailure},
        FailureCase{"master empty", ScriptedReply{200, PlaylistType, ""}, std::nullopt, Status::ManifestParseFailure},
        FailureCase{"master as a web page", ScriptedReply{200, "text/html; charset=utf-8", LiveMaster}, std::nullopt,
                    Status::UnsupportedManifestContentType},
        FailureCase{"master as JSON", ScriptedReply{200, "application/json", LiveMaster}, std::nullopt,
                    Status::UnsupportedManifestContentType},
        FailureCase{"master as plain text", ScriptedReply{200, "text/plain", LiveMaster}, std::nullopt,
                    Status::UnsupportedManifestContentType},
        FailureCase{"DASH manifest", ScriptedReply{200, "application/dash+xml", "<MPD/>"}, std::nullopt,
                    Status::UnsupportedManifestContentType},
        FailureCase{"variant address that does not resolve",
                    ScriptedReply{200, PlaylistType, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nhttp://[bad\n"}, std::nullopt,
                    Status::ManifestParseFailure},
        FailureCase{"media 404", std::nullopt, ScriptedReply{404, "text/plain", "gone"}, Status::ManifestDownloadFailure},
        FailureCase{"media garbage", std::nullopt, ScriptedReply{200, PlaylistType, "#EXTM3U\n#EXTINF:one,\n0.ts\n"},
                    Status::ManifestParseFailure},
        FailureCase{"media of the wrong type", std::nullopt, ScriptedReply{200, "video/mp2t", Media},
                    Status::UnsupportedManifestContentType},
        FailureCase{"media that is another master", std::nullopt, ScriptedReply{200, PlaylistType, LiveMaster},
                    Status::ManifestParseFailure}));

TEST_F(AdaptiveMediaSourceTest, ReportsADownloadFailureForABrokenTransferOrNoServer) {
    // A body cut short, a refused connection and an unknown room all give the same status. This
    // fault stays set, but the two later addresses don't lead to the playlist it is set on.
    server.SetFault(StreamPath("index.m3u8"), {std::chrono::milliseconds(0), std::nullopt, ServiceDouble::BodyFault::Truncated});
    EXPECT_EQ(Create(StreamUri())->Status(), Status::ManifestDownloadFailure);

    const Uri refused("http://127.0.0.1:" + std::to_string(TestSupport::RefusedPort()) + "/index.m3u8");
    EXPECT_EQ(Create(refused)->Status(), Status::ManifestDownloadFailure);

    EXPECT_EQ(Create(Uri("http://quillora.test/hls/no-such-room/index.m3u8"))->Status(), Status::ManifestDownloadFailure);
}

// Neither the manifest's own address nor an address inside a playlist may be anything but http or https.
TEST_F(AdaptiveMediaSourceTest, RefusesAStreamThatNamesALocalFile) {
    for (const char* playlist : {"index.m3u8", "live.m3u8"}) {
        // The fault is tried on the master first and then on the media playlist, so both levels
        // must refuse the address.
        server.SetFault(StreamPath(playlist), {.body = ServiceDouble::BodyFault::FileAddress});
        const auto result = Create(StreamUri());
        EXPECT_EQ(result->Status(), Status::ManifestParseFailure) << playlist;
        EXPECT_EQ(result->MediaSource(), nullptr) << playlist;
        // Without this the second round would still fail at the master and live.m3u8 would go
        // untested.
        server.ClearFault(StreamPath(playlist));
    }
    // An address handed in directly fails as a download, whereas the same kind of address found
    // inside a playlist is a parse failure.
    for (const char* address : {"file:///etc/passwd", "av://lavfi/sine", "ftp://quillora.test/index.m3u8"})
        EXPECT_EQ(Create(Uri(address))->Status(), Status::ManifestDownloadFailure) << address;
}

// A playlist is held to a few MiB, well below what other replies may hold.
TEST_F(AdaptiveMediaSourceTest, APlaylistPastItsByteLimitIsADownloadFailure) {
    // Grown from valid entries until just over the limit, so size is the sole reason to fail.
    std::string large = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    while (large.size() <= Platform::Net::PlaylistResponseLimit) large += "#EXTINF:1,\n0.ts\n";
    server.SetReply(StreamPath("live.m3u8"), {200, PlaylistType, large});
    EXPECT_EQ(Create(StreamUri())->Status(), Status::ManifestDownloadFailure);
    // The cut can land inside a line, so the text is trimmed back to its last newline. It must end
    // after an address, as an #EXTINF without one is rejected. The header takes 32 bytes and each
    // entry 16, so with a limit divisible by 16 the cut falls 8 bytes into an #EXTINF line, which
    // the trim then drops whole.
    large.resize(Platform::Net::PlaylistResponseLimit - 200);
    large.resize(large.rfind('\n') + 1);
    server.SetReply(StreamPath("live.m3u8"), {200, PlaylistType, large});
    EXPECT_EQ(Create(StreamUri())->Status(), Status::Success);
    // live.m3u8 keeps the good reply from above, so these failures come from the oversized or
    // unending index.m3u8.
    for (const auto body : {ServiceDouble::BodyFault::Huge, ServiceDouble::BodyFault::Endless}) {
        server.SetFault(StreamPath("index.m3u8"), {.body = body});
        EXPECT_EQ(Create(StreamUri())->Status(), Status::ManifestDownloadFailure);
    }
}

// A failed creation yields a null source, so a caller has to look at the status before wrapping
// the result.
TEST(MediaSourceTest, RefusesANullAdaptiveSource) {
    EXPECT_THROW(MediaSource::CreateFromAdaptiveMediaSource(nullptr), Platform::ArgumentNullException);
}

}  // namespace
