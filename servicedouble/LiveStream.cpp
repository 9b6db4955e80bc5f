/*
 * Serves an endless HLS stream made from one 8-second pool that ffmpeg encodes at first use.
 * StreamReply checks the path and room, then asks the shared LiveStream for a playlist or a
 * numbered segment. The media playlist slides with the clock, while segments repeat the pool, with
 * timestamps and continuity counters moved on by each completed round so that players see one
 * unbroken stream. After construction the pool and packet counts are just read, and Segment
 * patches a copy.
 */
#include "servicedouble/LiveStream.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace ServiceDouble {
namespace {

constexpr std::string_view Prefix = "/hls/";
constexpr std::size_t PacketSize = 188;
constexpr std::uint64_t TimestampModulus = 1ULL << 33;  // PTS, DTS and the PCR base are 33-bit counters
constexpr int PoolSegments = 8;
// 8 s holds whole video frames (25 per second) and whole AAC frames (1,024 samples at 48 kHz), so one
// round follows the last without a gap or an overlap in either track. The audio is one frame short of
// that, since the encoder puts a frame of priming in front of it.
constexpr int PoolSeconds = 8;

// A file that cannot be opened yields an empty string. The constructor catches that later, as a
// wrong segment count or an empty segment.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the ffmpeg command line in dir, without a shell; its diagnostics go to a log there.
void RunFfmpeg(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    // The array points into the strings of args, which outlive the spawn; the null pointer at the
    // end marks where the list stops.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const std::string log = (dir / "ffmpeg.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawnp looks ffmpeg up in PATH and returns an error number instead of setting errno.
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot run ffmpeg (is it installed?)");
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated; giving up would leave the
    // child unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("lost the ffmpeg process");
    }
    // Death by a signal counts as failure as well as a non-zero exit code. The start of the log
    // goes into the message, and from there into the 503 reply.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("ffmpeg could not make the stream: " + ReadFile(log).substr(0, 400));
    }
}

// The 33 bits are spread over five bytes as 3, 8, 7, 8 and 7 bits, with marker bits between them.
// For example, 21 00 05 BF 21 (hex) gives 65536 + 24448 + 16 = 90000, one second on the 90 kHz
// clock.
std::uint64_t ReadTimestamp(const unsigned char* p) {
    return (static_cast<std::uint64_t>(p[0] & 0x0E) << 29) | (static_cast<std::uint64_t>(p[1]) << 22) |
           (static_cast<std::uint64_t>(p[2] & 0xFE) << 14) | (static_cast<std::uint64_t>(p[3]) << 7) |
           (static_cast<std::uint64_t>(p[4]) >> 1);
}

// Keeps the 4-bit prefix and the marker bits as they were.
void WriteTimestamp(unsigned char* p, std::uint64_t value) {
    p[0] = static_cast<unsigned char>((p[0] & 0xF1) | ((value >> 29) & 0x0E));
    p[1] = static_cast<unsigned char>(value >> 22);
    p[2] = static_cast<unsigned char>((p[2] & 0x01) | ((value >> 14) & 0xFE));
    p[3] = static_cast<unsigned char>(value >> 7);
    p[4] = static_cast<unsigned char>((p[4] & 0x01) | ((value << 1) & 0xFE));
}

// The PCR base fills four bytes and the top bit of the fifth. The rest of the field, including the
// 27 MHz extension, stays as it was because the shift is a whole number of 90 kHz ticks.
void ShiftPcr(unsigned char* p, std::uint64_t shift) {
    std::uint64_t base = (static_cast<std::uint64_t>(p[0]) << 25) | (static_cast<std::uint64_t>(p[1]) << 17) |
                         (static_cast<std::uint64_t>(p[2]) << 9) | (static_cast<std::uint64_t>(p[3]) << 1) |
                         (static_cast<std::uint64_t>(p[4]) >> 7);
    base = (base + shift) % TimestampModulus;
    p[0] = static_cast<unsigned char>(base >> 25);
    p[1] = static_cast<unsigned char>(base >> 17);
    p[2] = static_cast<unsigned char>(base >> 9);
    p[3] = static_cast<unsigned char>(base >> 1);
    p[4] = static_cast<unsigned char>((p[4] & 0x7F) | ((base << 7) & 0x80));
}

struct Packet {
    unsigned pid;
    bool unitStart;
    bool hasPayload;
    std::size_t adaptationLength;  // 0 without an adaptation field; otherwise its length byte plus one
};

// Decodes the 4-byte packet header. Of the two control bits, the low one announces a payload and
// the high one an adaptation field, whose length byte sits at p[4] and does not count itself.
Packet ReadHeader(const unsigned char* p) {
    const unsigned control = (p[3] >> 4) & 0x3;
    Packet packet{(static_cast<unsigned>(p[1] & 0x1F) << 8) | p[2], (p[1] & 0x40) != 0, (control & 0x1) != 0, 0};
    if (control & 0x2) packet.adaptationLength = std::size_t{p[4]} + 1;
    return packet;
}

// "/hls/<id>/<name>" split into id and name; false when the path has another shape.
bool SplitPath(std::string_view path, std::string_view& id, std::string_view& name) {
    // "/hls/abc/7.ts" gives "abc" and "7.ts". An empty id, an empty name or a further slash is
    // refused; id and name may already have been written when the result is false.
    if (!path.starts_with(Prefix)) return false;
    const std::string_view rest = path.substr(Prefix.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) return false;
    id = rest.substr(0, slash);
    name = rest.substr(slash + 1);
    return !name.empty() && name.find('/') == std::string_view::npos;
}

std::optional<std::uint64_t> SegmentNumber(std::string_view name) {
    if (!name.ends_with(".ts")) return std::nullopt;
    const std::string_view digits = name.substr(0, name.size() - 3);
    // At most 12 digits keeps the number below 10^12, so neither this sum nor the product of round
    // and ticks in Segment can overflow 64 bits.
    if (digits.empty() || digits.size() > 12) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

}  // namespace

bool IsStreamPath(std::string_view path) { return path.starts_with(Prefix); }

// All rooms share one stream; the id just decides whether there is a reply. Path, room and name
// are checked before Instance is called, so a wrong address never starts ffmpeg.
ScriptedReply StreamReply(const Catalogue& catalogue, std::string_view path) {
    const ScriptedReply notFound{404, "text/plain; charset=utf-8", "no such stream"};
    std::string_view id;
    std::string_view name;
    if (!SplitPath(path, id, name) || !catalogue.FindRoom(id)) return notFound;
    const auto segment = SegmentNumber(name);
    if (name != "index.m3u8" && name != "live.m3u8" && !segment) return notFound;
    try {
        const LiveStream& stream = LiveStream::Instance();
        if (name == "index.m3u8") return {200, std::string(PlaylistType), stream.MasterPlaylist()};
        if (name == "live.m3u8") return {200, std::string(PlaylistType), stream.MediaPlaylist()};
        return {200, std::string(SegmentType), stream.Segment(*segment)};
    } catch (const std::exception& error) {
        return {503, "text/plain; charset=utf-8", error.what()};
    }
}

// The first caller encodes the pool while holding the lock, and callers arriving meanwhile wait
// for it. A failure is remembered and thrown again on later calls, so ffmpeg is not run anew for
// each request. The stream is never replaced, which keeps the returned reference valid after the
// lock is released.
const LiveStream& LiveStream::Instance() {
    static std::mutex mutex;
    static std::unique_ptr<LiveStream> stream;
    static std::string failure;
    std::lock_guard lock(mutex);
    if (!stream && failure.empty()) {
        try {
            stream.reset(new LiveStream());
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!stream) throw std::runtime_error(failure);
    return *stream;
}

LiveStream::LiveStream() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillora-hls-XXXXXX";
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // directory afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a directory for the stream");
    const std::filesystem::path dir = pattern;
    // Removes the directory on every way out of the constructor, including exceptions, for which
    // ~LiveStream would not run. The segments have been read into memory by then.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup{dir};

    const std::string seconds = std::to_string(PoolSeconds);
    // A key frame exactly every 25 frames, with scene-cut detection off, lets ffmpeg cut at each
    // full second and so make 8 segments. The audio trim leaves 8 * 48000 - 1024 = 382976 samples,
    // or 374 AAC frames, and the priming frame brings them to 375, exactly 8 s. A list size of 0
    // keeps every segment in the playlist.
    RunFfmpeg(dir, {"-hide_banner",
                    "-nostdin",
                    "-loglevel",
                    "error",
                    "-y",
                    "-f",
                    "lavfi",
                    "-i",
                    "testsrc=size=160x90:rate=25:duration=" + seconds,
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=440:sample_rate=48000:duration=" + seconds,
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-profile:v",
                    "baseline",
                    "-level",
                    "1.2",
                    "-pix_fmt",
                    "yuv420p",
                    "-g",
                    "25",
                    "-keyint_min",
                    "25",
                    "-sc_threshold",
                    "0",
                    "-b:v",
                    "40k",
                    "-af",
                    "atrim=end_sample=" + std::to_string(PoolSeconds * 48000 - 1024),
                    "-c:a",
                    "aac",
                    "-b:a",
                    "32k",
                    "-ac",
                    "1",
                    "-ar",
                    "48000",
                    "-f",
                    "hls",
                    "-hls_time",
                    "1",
                    "-hls_list_size",
                    "0",
                    "-hls_segment_filename",
                    (dir / "pool%d.ts").string(),
                    (dir / "pool.m3u8").string()});

    // ffmpeg's own playlist gives the segments in order with their durations.
    std::istringstream playlist(ReadFile(dir / "pool.m3u8"));
    std::string line;
    std::string duration;
    while (std::getline(playlist, line)) {
        if (line.starts_with("#EXTINF:")) {
            // Takes the text between the 8-character tag and the comma: "#EXTINF:1.000000," gives
            // "1.000000". It is kept as text and repeated unchanged in the media playlist.
            duration = line.substr(8, line.find(',') == std::string::npos ? std::string::npos : line.find(',') - 8);
        } else if (!line.empty() && line[0] != '#') {
            // A line that is not a tag names a segment and belongs to the duration read just
            // before it. Reducing it to its file name makes the lookup work whether or not ffmpeg
            // wrote a directory.
            _pool.push_back({ReadFile(dir / std::filesystem::path(line).filename()), duration});
        }
    }
    // The timing below assumes exactly this many equal segments; another count would make the
    // playlist drift from the clock.
    if (_pool.size() != static_cast<std::size_t>(PoolSegments)) {
        throw std::runtime_error("ffmpeg made " + std::to_string(_pool.size()) + " segments, not " +
                                 std::to_string(PoolSegments));
    }
    _segmentSeconds = static_cast<double>(PoolSeconds) / PoolSegments;
    // Timestamps tick at 90 kHz, so a round is 8 * 90000 = 720000 ticks.
    _roundTicks = static_cast<std::uint64_t>(PoolSeconds) * 90000;

    // One counter for each 13-bit PID, so any PID from a header is a valid index. Packets without
    // a payload are left out because they do not advance the continuity counter.
    _packetsPerPid.assign(0x2000, 0);
    for (const auto& segment : _pool) {
        if (segment.bytes.empty() || segment.bytes.size() % PacketSize != 0) {
            throw std::runtime_error("ffmpeg made a segment that is not whole transport-stream packets");
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(segment.bytes.data());
        for (std::size_t at = 0; at < segment.bytes.size(); at += PacketSize) {
            if (bytes[at] != 0x47) throw std::runtime_error("ffmpeg made a segment without packet sync");
            const Packet packet = ReadHeader(bytes + at);
            if (packet.hasPayload) ++_packetsPerPid[packet.pid];
        }
    }
    // The clock starts after encoding, so the time ffmpeg took does not push the first playlist
    // past segment 0.
    _start = std::chrono::steady_clock::now();
}

// The relative address resolves within the same "/hls/<id>/" directory. Codecs and resolution must
// be kept in step with the ffmpeg options in the constructor.
std::string LiveStream::MasterPlaylist() const {
    return "#EXTM3U\n"
           "#EXT-X-VERSION:3\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=120000,AVERAGE-BANDWIDTH=90000,RESOLUTION=160x90,"
           "CODECS=\"avc1.42c00c,mp4a.40.2\"\n"
           "live.m3u8\n";
}

// Lists WindowLength segments, beginning with the one whose time it is. At 10.4 s the window
// begins with 10.ts, which uses the duration of pool entry 10 % 8 = 2. The media sequence equals
// the first file number, so a segment keeps its identity across reloads. A time before the start
// counts as zero.
std::string LiveStream::MediaPlaylist(std::chrono::steady_clock::time_point now) const {
    const auto elapsed = std::chrono::duration<double>(now - _start).count();
    const auto first = static_cast<std::uint64_t>(std::max(0.0, std::floor(elapsed / _segmentSeconds)));
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(static_cast<int>(std::ceil(_segmentSeconds))) +
        "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) + "\n";
    for (std::uint64_t n = first; n < first + WindowLength; ++n) {
        text += "#EXTINF:" + _pool[n % _pool.size()].duration + ",\n" + std::to_string(n) + ".ts\n";
    }
    return text;
}

// Depends on n alone, not on the clock, so the same number gives the same bytes throughout the
// run. Segment 19 is pool entry 3 in round 2, shifted by 2 * 720000 = 1440000 ticks, or 16 s.
std::string LiveStream::Segment(std::uint64_t n) const {
    const std::uint64_t round = n / _pool.size();
    std::string bytes = _pool[n % _pool.size()].bytes;
    if (round == 0) return bytes;
    const std::uint64_t shift = (round * _roundTicks) % TimestampModulus;
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += PacketSize) {
        unsigned char* p = data + at;
        const Packet packet = ReadHeader(p);
        if (packet.hasPayload) {
            // The 4-bit continuity counter must go on from the previous round. With 30 payload
            // packets per round on a PID, round 2 adds 60 % 16 = 12, turning a counter of 7 into
            // 3.
            const auto steps = static_cast<unsigned>((round * _packetsPerPid[packet.pid]) % 16);
            p[3] = static_cast<unsigned char>((p[3] & 0xF0) | ((p[3] + steps) & 0x0F));
        }
        // Adaptation field: length, flags, then the PCR when the flags say so.
        if (packet.adaptationLength >= 8 && (p[5] & 0x10)) ShiftPcr(p + 6, shift);
        const std::size_t payload = 4 + packet.adaptationLength;
        // A PES header can begin only in a packet that starts a unit, and its first timestamp ends
        // 14 bytes in. This test comes after the counter and PCR changes because those also apply
        // to packets skipped here.
        if (!packet.unitStart || !packet.hasPayload || payload + 14 > PacketSize) continue;
        unsigned char* pes = p + payload;
        // A PES header (not a table section) with a stream id of audio or video.
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] < 0xBD) continue;
        // The value 2 means a PTS alone and 3 a PTS followed by a DTS. Both move by the same shift
        // as the PCR, which keeps audio, video and clock aligned.
        const unsigned flags = pes[7] >> 6;
        if (flags & 0x2) WriteTimestamp(pes + 9, (ReadTimestamp(pes + 9) + shift) % TimestampModulus);
        // The DTS takes bytes 14 to 18 of the PES header, hence the further check against the
        // packet's end.
        if (flags == 0x3 && payload + 19 <= PacketSize) {
            WriteTimestamp(pes + 14, (ReadTimestamp(pes + 14) + shift) % TimestampModulus);
        }
    }
    return bytes;
}

}  // namespace ServiceDouble
