/*
 * Creates a stream source by downloading and checking its HLS manifest. CreateFromUriAsync fetches
 * the first playlist and, if it is a master, also the playlist of the first variant listed. Inside
 * the fetch, expected failures become a thrown CreationFailure, which the outer coroutine turns
 * into a result with a status and no source. The bitrates come from the master, while the live
 * flag comes from the media playlist.
 */
#include "platform/media/AdaptiveMediaSource.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/media/HlsPlaylist.h"
#include "platform/media/StreamAddress.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestException.h"

namespace Platform::Media::Streaming::Adaptive {
namespace {

using Detail::HlsPlaylist;
using Status = AdaptiveMediaSourceCreationStatus;

// How a manifest fetch ended short of a playlist; the creation stops with its status.
struct CreationFailure {
    Status status;
};

// The static's initializer runs once even with concurrent first calls, and the size limit is set
// before anyone gets the client.
Net::HttpClient& ManifestClient() {
    // Never destroyed: transfers may end while the process exits.
    static Net::HttpClient* client = [] {
        auto* c = new Net::HttpClient();
        c->MaxResponseContentBufferSize(Net::PlaylistResponseLimit);
        return c;
    }();
    return *client;
}

// Folds ASCII letters only, so the outcome does not depend on the locale. Texts of different
// length compare unequal.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The HLS media types: the registered one and those older servers send.
bool IsPlaylistType(const Net::HttpContent& content) {
    static constexpr std::array<std::string_view, 5> Types = {"application/vnd.apple.mpegurl", "application/x-mpegurl",
                                                              "application/mpegurl", "audio/mpegurl", "audio/x-mpegurl"};
    std::optional<Net::MediaTypeHeaderValue> type;
    // A content type that cannot be read counts as no playlist, just like an absent one, instead
    // of ending in UnknownFailure.
    try {
        type = content.Headers().ContentType();
    } catch (const Exception&) {
        return false;
    }
    if (!type) return false;
    return std::ranges::any_of(Types, [&](std::string_view t) { return EqualsIgnoreCase(type->MediaType(), t); });
}

// The address is taken by value because the coroutine frame must own it across the suspension.
Async::Task<HlsPlaylist> FetchPlaylist(Net::Uri uri) {
    std::shared_ptr<Net::HttpResponseMessage> response;
    try {
        response = co_await ManifestClient().GetAsync(uri);
    } catch (const Net::HttpRequestException&) {
        throw CreationFailure{Status::ManifestDownloadFailure};
    } catch (const OperationCanceledException&) {  // the client's time-out
        throw CreationFailure{Status::ManifestDownloadFailure};
    }
    // The HTTP status is checked before the media type, so an HTML error page sent with a 404 is
    // reported as a download failure, not as an unsupported type.
    if (!response->IsSuccessStatusCode()) throw CreationFailure{Status::ManifestDownloadFailure};
    if (!IsPlaylistType(*response->Content())) throw CreationFailure{Status::UnsupportedManifestContentType};
    try {
        co_return Detail::ParseHlsPlaylist(response->Content()->Bytes());
    } catch (const FormatException&) {
        throw CreationFailure{Status::ManifestParseFailure};
    }
}

// Clamps instead of wrapping: 5000000000 becomes 4294967295, where a bare cast would give
// 705032704.
std::uint32_t Bitrate(std::uint64_t bandwidth) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bandwidth, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

AdaptiveMediaSource::AdaptiveMediaSource(Net::Uri uri, std::vector<std::uint32_t> availableBitrates, bool isLive)
    : _uri(std::move(uri)), _availableBitrates(std::move(availableBitrates)), _isLive(isLive) {
    // Playlists may list variants in any order. Equal bandwidths are kept as separate entries.
    std::ranges::sort(_availableBitrates);
}

Async::Task<std::shared_ptr<AdaptiveMediaSourceCreationResult>> AdaptiveMediaSource::CreateFromUriAsync(Net::Uri uri) {
    auto failed = [](Status status) { return std::make_shared<AdaptiveMediaSourceCreationResult>(status, nullptr); };
    // The stream goes to the player, which must see no other scheme.
    if (!Playback::Detail::IsPlayableScheme(uri)) co_return failed(Status::ManifestDownloadFailure);
    try {
        HlsPlaylist manifest = co_await FetchPlaylist(uri);
        std::vector<std::uint32_t> bitrates;
        if (manifest.isMaster) {
            for (const auto& variant : manifest.variants) bitrates.push_back(Bitrate(variant.bandwidth));
            // The front variant exists because the parser refuses a master without one. Its
            // address may be relative, so it is resolved against the master's.
            Net::Uri mediaUri(uri, manifest.variants.front().uri);
            HlsPlaylist media = co_await FetchPlaylist(mediaUri);
            // A master that points at another master is no manifest a player can start.
            if (media.isMaster) co_return failed(Status::ManifestParseFailure);
            // The media playlist has to take the master's place before endList is read: a parsed
            // master never has it set, so every such stream would look live.
            manifest = std::move(media);
        }
        co_return std::make_shared<AdaptiveMediaSourceCreationResult>(
            Status::Success, std::make_shared<AdaptiveMediaSource>(uri, std::move(bitrates), !manifest.endList));
    } catch (const CreationFailure& failure) {
        co_return failed(failure.status);
    } catch (const FormatException&) {  // a variant address that does not resolve
        // Format errors from the playlists themselves were already turned into CreationFailure by
        // FetchPlaylist.
        co_return failed(Status::ManifestParseFailure);
    } catch (...) {
        // Whatever else goes wrong in the fetches becomes a status too, so it does not reach the
        // awaiting caller as an exception.
        co_return failed(Status::UnknownFailure);
    }
}

}  // namespace Platform::Media::Streaming::Adaptive
