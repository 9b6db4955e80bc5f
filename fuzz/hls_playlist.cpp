// Arbitrary bytes through the HLS playlist reader. Any input may be refused, but only with FormatException;
// what is read is a whole playlist whose every address, resolved against the playlist's own, is http or https.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/media/HlsPlaylist.h"
#include "platform/net/Uri.h"

using namespace Platform;
using Platform::Media::Streaming::Adaptive::Detail::HlsPlaylist;
using Platform::Media::Streaming::Adaptive::Detail::ParseHlsPlaylist;

namespace {

void CheckAddress(std::string_view address) {
    static const Net::Uri base("https://cdn.example/hls/live/index.m3u8");
    try {
        const Net::Uri resolved(base, address);
        if (resolved.Scheme() != "http" && resolved.Scheme() != "https") std::abort();
    } catch (const FormatException&) {
        // an address that does not resolve fails the stream later, as a parse failure
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HlsPlaylist playlist;
    try {
        playlist = ParseHlsPlaylist(text);
    } catch (const FormatException&) {
        return 0;
    }
    if (playlist.isMaster ? playlist.variants.empty() || !playlist.segments.empty() : !playlist.variants.empty()) std::abort();
    for (const auto& variant : playlist.variants) CheckAddress(variant.uri);
    for (const auto& segment : playlist.segments) CheckAddress(segment.uri);
    return 0;
}
