#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "servicedouble/Catalogue.h"
#include "servicedouble/Server.h"

// Every room's HLS live stream: a master playlist naming one variant, a sliding live media playlist without
// an end, and tiny H.264/AAC transport-stream segments of one second each.
//
// The segments are made once per process with the ffmpeg command line, the first time a stream is asked
// for, and kept in memory: a short pool of them is played round and round, and each round's timestamps and
// continuity counters are moved on, so that the stream runs without a break for as long as it is watched.
namespace ServiceDouble {

inline constexpr std::string_view PlaylistType = "application/vnd.apple.mpegurl";
inline constexpr std::string_view SegmentType = "video/mp2t";

// "/hls/<veyl_id>/index.m3u8", "/hls/<veyl_id>/live.m3u8" and "/hls/<veyl_id>/<n>.ts".
bool IsStreamPath(std::string_view path);

// The reply for a stream path: 404 for a room the catalogue does not have or a name that is no part of a
// stream, 503 when the segments could not be made.
ScriptedReply StreamReply(const Catalogue& catalogue, std::string_view path);

class LiveStream {
public:
    static constexpr int WindowLength = 4;  // segments per live playlist

    // The process's stream, made on first use; std::runtime_error when ffmpeg cannot make it (again on
    // every later call, without trying once more).
    static const LiveStream& Instance();

    std::string MasterPlaylist() const;
    // The window of segments live at that moment.
    std::string MediaPlaylist(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
    // Segment number n of the endless stream.
    std::string Segment(std::uint64_t n) const;

    std::size_t PoolSize() const { return _pool.size(); }
    double SegmentSeconds() const { return _segmentSeconds; }

private:
    LiveStream();

    struct PoolSegment {
        std::string bytes;
        std::string duration;  // as ffmpeg wrote it in its playlist
    };

    std::vector<PoolSegment> _pool;
    double _segmentSeconds = 1.0;
    std::uint64_t _roundTicks = 0;         // one round of the pool in 90 kHz ticks
    std::vector<unsigned> _packetsPerPid;  // payload packets per PID in one round, for the continuity counters
    std::chrono::steady_clock::time_point _start;
};

}  // namespace ServiceDouble
