/*
 * Fetches URLs from a local server through two helpers and compares how they report failure. Both
 * return the body as a readable stream and reject an empty URL by an exception. After that they
 * part: FileDownloadUtil ends its task with an exception, whereas APIHelper yields null. The
 * server's request log proves which calls were refused before anything was sent.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpRequestException.h"
#include "tests/support/Await.h"
#include "tests/support/LocalServer.h"
#include "utility/network/APIHelper.h"
#include "utility/network/FileDownloadUtil.h"

using namespace Platform;
using Halvo::Utils::Network::FileDownloadUtil;
using Halvo::Utils::UWP::Network::APIHelper;
using Platform::Storage::Streams::Buffer;
using Platform::Storage::Streams::InputStreamOptions;
using Platform::Storage::Streams::IRandomAccessStream;

namespace {

using TestSupport::Await;
using TestSupport::LocalServer;
using TestSupport::Pump;

// Reads from the current position and at most 1024 bytes, enough for the four-byte bodies used
// here; a longer body would be cut short.
std::vector<std::uint8_t> ReadAll(IRandomAccessStream& stream) {
    const auto buffer = stream.ReadAsync(Buffer(1024), 1024, InputStreamOptions::None).Get();
    return buffer.ToVector();
}

// Has to equal what the server sends for /bytes. The zero byte and the bytes that are not valid
// UTF-8 would expose a body handled as text.
const std::vector<std::uint8_t> Bytes{0x00, 0x01, 0xFF, 0xFE};

class DownloadTest : public ::testing::Test {
protected:
    LocalServer server;
};

TEST_F(DownloadTest, BothFetchesYieldTheBodyAsAStreamAtTheStart) {
    for (const auto& stream : {Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/bytes"))),
                               Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/bytes"), {})),
                               Await(APIHelper::GetIRandomAccessStreamFromUrlAsync(server.Url("/bytes")))}) {
        ASSERT_NE(stream, nullptr);
        // Checked before ReadAll, which moves the position.
        EXPECT_EQ(stream->Position(), 0u);
        EXPECT_EQ(stream->Size(), Bytes.size());
        EXPECT_EQ(ReadAll(*stream), Bytes);
    }
}

TEST_F(DownloadTest, AnEmptyUrlFailsBeforeAnyRequest) {
    try {
        Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(""));
        FAIL() << "no error";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "The url is null or empty.");
    }
    EXPECT_THROW(Await(APIHelper::GetIRandomAccessStreamFromUrlAsync("")), ArgumentException);
    EXPECT_TRUE(server.Log().empty());
}

// A bad status, a body that breaks off and a refused connection share one exception type, while
// text that is no URI fails as a format error.
TEST_F(DownloadTest, FileDownloadUtilFailsItsTaskOnEveryLaterFailure) {
    EXPECT_THROW(Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/status/404"))),
                 Net::HttpRequestException);
    EXPECT_THROW(Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/truncated"))),
                 Net::HttpRequestException);
    EXPECT_THROW(Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(LocalServer::RefusedUrl())),
                 Net::HttpRequestException);
    EXPECT_THROW(Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync("not a uri")), FormatException);

    Async::CancellationTokenSource source;
    auto task = FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/slow"), source.Token());
    // Still pending after 100 ms, so the cancellation hits a running task and not a finished one.
    // The second Pump gives it time to end, and Get is called only once it has.
    EXPECT_FALSE(Pump(task, std::chrono::milliseconds(100)));
    source.Cancel();
    ASSERT_TRUE(Pump(task, std::chrono::seconds(5)));
    EXPECT_THROW(task.Get(), OperationCanceledException);
}

// The limit is inclusive: four bytes pass with a limit of 4 and fail with 3, the number quoted in
// the message. A limit of 0 is an invalid argument and not an empty allowance.
TEST_F(DownloadTest, FileDownloadUtilKeepsABodyUpToItsByteLimit) {
    const auto exact = Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/bytes"), {}, Bytes.size()));
    EXPECT_EQ(ReadAll(*exact), Bytes);
    try {
        Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/bytes"), {}, Bytes.size() - 1));
        FAIL() << "no error";
    } catch (const Net::HttpRequestException& e) {
        EXPECT_STREQ(e.what(), "Cannot write more bytes to the buffer than the configured maximum buffer size: 3.");
    }
    // Earlier calls already filled the log, so an unchanged length, rather than an empty log,
    // shows that no request went out.
    const auto before = server.Log().size();
    EXPECT_THROW(Await(FileDownloadUtil::GetIRandomAccessStreamFromUrlAsync(server.Url("/bytes"), {}, 0)),
                 ArgumentOutOfRangeException);
    EXPECT_EQ(server.Log().size(), before);
}

// Even malformed text and an unsupported scheme give null here, so callers have to test the stream
// before using it.
TEST_F(DownloadTest, APIHelperYieldsNullOnEveryLaterFailure) {
    for (const auto& url : {server.Url("/status/404"), server.Url("/status/500"), server.Url("/truncated"),
                            LocalServer::RefusedUrl(), std::string("not a uri"), std::string("ftp://127.0.0.1/x")}) {
        EXPECT_EQ(Await(APIHelper::GetIRandomAccessStreamFromUrlAsync(url)), nullptr) << url;
    }
}

}  // namespace
