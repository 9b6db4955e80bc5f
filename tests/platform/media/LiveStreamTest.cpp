/*
 * Checks the server double's own live stream, both over HTTP and by direct calls to LiveStream.
 * The HTTP tests follow the path a player takes, from master to media playlist to segment, reading
 * each playlist with the real parser. The direct calls pass in a time or a segment number, so the
 * moving window and the restart of the segment pool can be tested without waiting. Continuity
 * across that restart is judged by ffprobe, which must be on the PATH.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <httplib.h>

#include "platform/media/HlsPlaylist.h"
#include "servicedouble/LiveStream.h"
#include "tests/platform/media/StreamDouble.h"

using Platform::Media::Streaming::Adaptive::Detail::ParseHlsPlaylist;
using ServiceDouble::LiveStream;

namespace {

class LiveStreamTest : public MediaTest::StreamTest {
protected:
    // Talks to the double's port on the loopback address directly, past the media code. The result
    // is false when no reply came at all, so it must be tested before it is dereferenced.
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", server.HttpPort());
        return client.Get(path);
    }
};

TEST_F(LiveStreamTest, ServesTheRoomsPlaylistsAndSegmentsWithTheirTypes) {
    const auto master = Get(StreamPath("index.m3u8"));
    ASSERT_TRUE(master);
    EXPECT_EQ(master->status, 200);
    EXPECT_EQ(master->get_header_value("Content-Type"), ServiceDouble::PlaylistType);
    const auto variants = ParseHlsPlaylist(master->body).variants;
    ASSERT_EQ(variants.size(), 1u);

    // The address comes from the playlist just read, so this also proves that the master's link
    // leads somewhere.
    const auto media = Get(StreamPath(variants[0].uri));
    ASSERT_TRUE(media);
    const auto playlist = ParseHlsPlaylist(media->body);
    EXPECT_FALSE(playlist.endList);
    ASSERT_EQ(playlist.segments.size(), static_cast<std::size_t>(LiveStream::WindowLength));

    const auto segment = Get(StreamPath(playlist.segments[0].uri));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->status, 200);
    EXPECT_EQ(segment->get_header_value("Content-Type"), ServiceDouble::SegmentType);
    // A transport stream is made of 188-byte packets, so a whole segment is a multiple of that;
    // the check above it rules out an empty body, which would pass the remainder test.
    ASSERT_GT(segment->body.size(), 188u);
    EXPECT_EQ(segment->body.size() % 188, 0u);
}

TEST_F(LiveStreamTest, AnswersNotFoundOutsideAStream) {
    // Covers an unknown room, names that aren't the stream's playlist or a segment number, a
    // negative number, and paths that stop before a file name.
    const std::vector<std::string> paths = {"/hls/no-such-room/index.m3u8",
                                            StreamPath("other.m3u8"),
                                            StreamPath("x.ts"),
                                            StreamPath("-1.ts"),
                                            "/hls/" + *Room().veyl_id,
                                            "/hls/"};
    for (const auto& path : paths) {
        const auto reply = Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }
}

TEST_F(LiveStreamTest, MovesItsWindowOnWithTime) {
    const LiveStream& stream = LiveStream::Instance();
    // One instant serves both calls, so the gap is exactly 3 seconds however slowly the test runs.
    // With one segment a second, a window starting at 41 must then start at 44 and list 44.ts,
    // 45.ts and so on.
    const auto now = std::chrono::steady_clock::now();
    const auto first = ParseHlsPlaylist(stream.MediaPlaylist(now));
    const auto later = ParseHlsPlaylist(stream.MediaPlaylist(now + std::chrono::seconds(3)));
    EXPECT_EQ(later.mediaSequence, first.mediaSequence + 3);
    for (std::size_t i = 0; i < later.segments.size(); ++i) {
        EXPECT_EQ(later.segments[i].uri, std::to_string(later.mediaSequence + i) + ".ts");
        EXPECT_DOUBLE_EQ(later.segments[i].duration, stream.SegmentSeconds());
    }
}

// ffprobe's packet list of a transport stream: per stream, the presentation times in file order.
std::map<std::string, std::vector<double>> ProbePackets(const std::string& bytes, std::string& diagnostics) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    const auto file = dir / ("quillora-probe-" + std::to_string(::getpid()) + ".ts");
    const auto log = dir / ("quillora-probe-" + std::to_string(::getpid()) + ".log");
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // ffprobe opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string command = "ffprobe -v warning -show_entries packet=stream_index,pts_time -of csv=p=0 '" + file.string() +
                                "' 2>'" + log.string() + "'";
    std::map<std::string, std::vector<double>> packets;
    // If the pipe can't be opened the map stays empty, and the caller's check for two streams
    // fails.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            const auto comma = text.find(',');
            if (comma == std::string::npos) continue;
            // A line such as "0,1.480000" is split at the comma into stream "0" and time 1.48;
            // atof stops at the line end.
            packets[text.substr(0, comma)].push_back(std::atof(text.c_str() + comma + 1));
        }
        ::pclose(pipe);
    }
    // Read after pclose, which waits for ffprobe to exit, so the log is complete.
    std::ifstream in(log);
    diagnostics.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(file);
    std::filesystem::remove(log);
    return packets;
}

TEST_F(LiveStreamTest, RunsOnWithoutABreakWhereThePoolStartsAgain) {
    const LiveStream& stream = LiveStream::Instance();
    const std::uint64_t pool = stream.PoolSize();
    // Two segments either side of the second round's start, played back to back.
    std::string joined;
    // With a pool of 10 this joins segments 8, 9, 10 and 11. Numbers past the pool are valid and
    // start its next round; the pool must hold at least two segments or the unsigned start would
    // wrap.
    for (std::uint64_t n = pool - 2; n < pool + 2; ++n) joined += stream.Segment(n);

    std::string diagnostics;
    const auto packets = ProbePackets(joined, diagnostics);
    // ffprobe writes warnings and errors here, so a single complaint about the joined stream fails
    // the test.
    EXPECT_EQ(diagnostics, "") << "ffprobe saw a fault in the stream";
    ASSERT_EQ(packets.size(), 2u) << "a video and an audio stream";
    for (const auto& [index, times] : packets) {
        ASSERT_GT(times.size(), 20u);
        double total = 0;
        for (std::size_t i = 1; i < times.size(); ++i) total += times[i] - times[i - 1];
        // Audio packets come in order; video ones too, as the encoder makes no B-frames.
        for (std::size_t i = 1; i < times.size(); ++i) {
            ASSERT_GT(times[i], times[i - 1]) << "stream " << index << " goes back at packet " << i;
            ASSERT_LT(times[i] - times[i - 1], 0.2) << "stream " << index << " leaps at packet " << i;
        }
        // The steps add up to the last packet's time minus the first's, which leaves out the last
        // packet's own length; the tolerance absorbs that.
        EXPECT_NEAR(total, 4 * stream.SegmentSeconds(), 0.2) << "stream " << index;
    }
}

}  // namespace
