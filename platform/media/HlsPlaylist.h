#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Media::Streaming::Adaptive::Detail {

struct HlsVariant {
    std::uint64_t bandwidth = 0;
    std::string uri;  // as written: relative to the playlist's own address
};

struct HlsSegment {
    double duration = 0;
    std::string uri;
};

// An HLS playlist: a master playlist lists variants, a media playlist lists segments.
struct HlsPlaylist {
    bool isMaster = false;
    std::vector<HlsVariant> variants;

    std::uint64_t targetDuration = 0;
    std::uint64_t mediaSequence = 0;
    std::vector<HlsSegment> segments;
    bool endList = false;  // without it the playlist is live and grows
};

// FormatException, naming the line, unless text is a well-formed master or media playlist: UTF-8 without a
// byte-order mark, "#EXTM3U" first, every variant and segment with its tag and address, the attributes and
// numbers that the tags require, no address of a scheme other than http or https, and no mixing of master and
// media tags. Unknown tags are passed over.
HlsPlaylist ParseHlsPlaylist(std::string_view text);

}  // namespace Platform::Media::Streaming::Adaptive::Detail
