/*
 * Sets out which texts ParseHlsPlaylist accepts and what it reads from them. One parser handles
 * both kinds of playlist: isMaster tells which one was read, and either the variants or the
 * segments then hold the addresses. The parser is strict, so a malformed text or an address of a
 * refused scheme raises FormatException instead of giving a partial result. The accepting tests
 * check fields one by one, and a table of bad texts runs through a single rejecting test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/media/HlsPlaylist.h"

using Platform::FormatException;
using namespace Platform::Media::Streaming::Adaptive::Detail;

namespace {

// Also covers what the parser must step over: CRLF line ends, an ordinary comment, a tag it
// reports nothing for, and a blank line between variants.
TEST(HlsPlaylistTest, ReadsAMasterPlaylistsVariantsInOrder) {
    const auto playlist = ParseHlsPlaylist(
        "#EXTM3U\r\n"
        "#EXT-X-VERSION:3\r\n"
        "# a comment\r\n"
        "#EXT-X-INDEPENDENT-SEGMENTS\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=800000,CODECS=\"avc1.4d401f,mp4a.40.2\",RESOLUTION=640x360\r\n"
        "mid/index.m3u8\r\n"
        "\r\n"
        "#EXT-X-STREAM-INF:RESOLUTION=160x90,BANDWIDTH=150000\r\n"
        "http://cdn.example/low.m3u8\r\n");
    ASSERT_TRUE(playlist.isMaster);
    ASSERT_EQ(playlist.variants.size(), 2u);
    // The quoted CODECS value holds a comma of its own, so attributes can't be split at every
    // comma. In the second variant BANDWIDTH comes last, so its position mustn't matter either.
    EXPECT_EQ(playlist.variants[0].bandwidth, 800000u);
    EXPECT_EQ(playlist.variants[0].uri, "mid/index.m3u8");
    EXPECT_EQ(playlist.variants[1].bandwidth, 150000u);
    EXPECT_EQ(playlist.variants[1].uri, "http://cdn.example/low.m3u8");
}

TEST(HlsPlaylistTest, ReadsALiveAndAnEndedMediaPlaylist) {
    // The date tag stands between one segment's address and the next #EXTINF and must not disturb
    // either segment.
    const std::string live =
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:41\n"
        "#EXTINF:2.000,\n41.ts\n#EXT-X-PROGRAM-DATE-TIME:2024-06-11T10:00:02Z\n#EXTINF:1.5,title, with a comma\n42.ts\n";
    const auto playlist = ParseHlsPlaylist(live);
    EXPECT_FALSE(playlist.isMaster);
    EXPECT_EQ(playlist.targetDuration, 2u);
    EXPECT_EQ(playlist.mediaSequence, 41u);
    ASSERT_EQ(playlist.segments.size(), 2u);
    // The duration ends at the first comma: "1.5,title, with a comma" gives 1.5, and the title may
    // hold further commas.
    EXPECT_DOUBLE_EQ(playlist.segments[1].duration, 1.5);
    EXPECT_EQ(playlist.segments[1].uri, "42.ts");
    EXPECT_FALSE(playlist.endList);

    // The same text with the end tag added, so the tag alone turns endList from false to true.
    EXPECT_TRUE(ParseHlsPlaylist(live + "#EXT-X-ENDLIST\n").endList);
}

struct BadPlaylist {
    const char* name;
    // A std::string rather than a char pointer, because one case contains a NUL byte that would
    // otherwise end the text early.
    std::string text;
};

// What resolves against the playlist's address, and addresses of the web's schemes, are read.
TEST(HlsPlaylistTest, TakesRelativeAndWebAddresses) {
    const auto playlist = ParseHlsPlaylist(
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nseg/a:1.ts\n#EXTINF:1,\n"
        "//cdn.example/b.ts\n#EXTINF:1,\nHTTPS://cdn.example/c.ts\n#EXTINF:1,\n"
        "http://cdn.example/d.ts?at=1:2\n");
    ASSERT_EQ(playlist.segments.size(), 4u);
    // A colon after a slash belongs to the path, so "seg/a:1.ts" is relative and not an address of
    // some scheme "seg/a".
    EXPECT_EQ(playlist.segments[0].uri, "seg/a:1.ts");
    // The scheme is matched without regard to case, but the address is kept as written.
    EXPECT_EQ(playlist.segments[2].uri, "HTTPS://cdn.example/c.ts");
}

class HlsPlaylistRejectTest : public ::testing::TestWithParam<BadPlaylist> {};

// Just the exception type is checked, so a row proves its rule only if the rest of its text is
// valid.
TEST_P(HlsPlaylistRejectTest, FailsWithAFormatError) {
    EXPECT_THROW(ParseHlsPlaylist(GetParam().text), FormatException) << GetParam().name;
}

// A valid start for the segment rows, which lets each of them add just its own fault.
const std::string Media = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";

// Several rows need care when edited. In "not UTF-8" the byte C3 opens a two-byte character and 28
// can't continue it. The NUL row passes its length, 17, because a plain literal would stop at the
// NUL and fail for a missing address instead. A tag that awaits an address must get it before the
// next variant tag: with BANDWIDTH=1 still open, a second #EXT-X-STREAM-INF is an error, not a
// replacement. The capital FILE: row mirrors the accepted HTTPS: address.
INSTANTIATE_TEST_SUITE_P(
    Table, HlsPlaylistRejectTest,
    ::testing::Values(BadPlaylist{"empty", ""},
                      BadPlaylist{"variant of the file scheme", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nfile:///etc/passwd\n"},
                      BadPlaylist{"variant of a player's own scheme", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nedl://x.m3u8\n"},
                      BadPlaylist{"segment of the file scheme in capitals", Media + "#EXTINF:1,\nFILE:/dev/zero\n"},
                      BadPlaylist{"segment of the av scheme", Media + "#EXTINF:1,\nav://lavfi:sine\n"},
                      BadPlaylist{"segment of the data scheme", Media + "#EXTINF:1,\ndata:video/mp2t;base64,AAAA\n"},
                      BadPlaylist{"html", "<html><body>404</body></html>"},
                      BadPlaylist{"header not first", "\n#EXTM3U\n#EXT-X-TARGETDURATION:1\n"},
                      BadPlaylist{"header with more on its line", "#EXTM3U garbage\n#EXT-X-TARGETDURATION:1\n"},
                      BadPlaylist{"byte-order mark", "\xEF\xBB\xBF" + Media},
                      BadPlaylist{"not UTF-8", Media + "#EXTINF:1,\xC3\x28\n0.ts\n"},
                      BadPlaylist{"NUL byte", Media + std::string("#EXTINF:1,\0\n0.ts\n", 17)},
                      BadPlaylist{"only the header", "#EXTM3U\n"}, BadPlaylist{"address without a tag", "#EXTM3U\nlive.m3u8\n"},
                      BadPlaylist{"variant without bandwidth", "#EXTM3U\n#EXT-X-STREAM-INF:RESOLUTION=160x90\nlow.m3u8\n"},
                      BadPlaylist{"bandwidth not a number", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=fast\nlow.m3u8\n"},
                      BadPlaylist{"unterminated quote", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"avc1\nlow.m3u8\n"},
                      BadPlaylist{"attribute twice", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,BANDWIDTH=2\nlow.m3u8\n"},
                      BadPlaylist{"trailing comma", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,\nlow.m3u8\n"},
                      BadPlaylist{"variant without its address", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n"},
                      BadPlaylist{"variant followed by a variant",
                                  "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n#EXT-X-STREAM-INF:BANDWIDTH=2\nlow.m3u8\n"},
                      BadPlaylist{"segment without its address", Media + "#EXTINF:1,\n"},
                      BadPlaylist{"segment duration missing", Media + "#EXTINF:,\n0.ts\n"},
                      BadPlaylist{"negative segment duration", Media + "#EXTINF:-1,\n0.ts\n"},
                      BadPlaylist{"segment duration with a unit", Media + "#EXTINF:1s,\n0.ts\n"},
                      BadPlaylist{"media playlist without a target duration", "#EXTM3U\n#EXTINF:1,\n0.ts\n"},
                      BadPlaylist{"fractional target duration", "#EXTM3U\n#EXT-X-TARGETDURATION:1.5\n#EXTINF:1,\n0.ts\n"},
                      BadPlaylist{"bad media sequence", Media + "#EXT-X-MEDIA-SEQUENCE:x\n#EXTINF:1,\n0.ts\n"},
                      BadPlaylist{"bad version", Media + "#EXT-X-VERSION:three\n"},
                      BadPlaylist{"master and media tags together",
                                  "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n#EXTINF:1,\n0.ts\n"},
                      BadPlaylist{"segment's address taken by a variant tag",
                                  Media + "#EXTINF:1,\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n"}));

}  // namespace
