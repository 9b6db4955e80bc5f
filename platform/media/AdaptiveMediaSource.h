#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/async/Task.h"
#include "platform/net/Uri.h"

namespace Platform::Media::Streaming::Adaptive {

enum class AdaptiveMediaSourceCreationStatus {
    Success = 0,
    ManifestDownloadFailure = 1,
    ManifestParseFailure = 2,
    UnsupportedManifestContentType = 3,
    UnknownFailure = 6,
};

class AdaptiveMediaSourceCreationResult;

// An HLS stream whose manifest has been downloaded and read: the master playlist, when there is one, and
// the media playlist that playback starts with (the master's first variant).
class AdaptiveMediaSource {
public:
    // Never fails: the result's status tells how the creation went. Over the platform HTTP client, so the
    // process's CA file, connect-to map and user agent apply. Started on the UI thread, it ends there.
    static Async::Task<std::shared_ptr<AdaptiveMediaSourceCreationResult>> CreateFromUriAsync(Net::Uri uri);

    AdaptiveMediaSource(Net::Uri uri, std::vector<std::uint32_t> availableBitrates, bool isLive);

    // The manifest's address, as the source was created from it.
    const Net::Uri& Uri() const { return _uri; }
    // The variants' bandwidths in bits per second, lowest first; empty for a lone media playlist.
    const std::vector<std::uint32_t>& AvailableBitrates() const { return _availableBitrates; }
    // A live playlist has no end yet.
    bool IsLive() const { return _isLive; }

private:
    Net::Uri _uri;
    std::vector<std::uint32_t> _availableBitrates;
    bool _isLive;
};

class AdaptiveMediaSourceCreationResult {
public:
    AdaptiveMediaSourceCreationResult(AdaptiveMediaSourceCreationStatus status, std::shared_ptr<AdaptiveMediaSource> source)
        : _status(status), _mediaSource(std::move(source)) {}

    AdaptiveMediaSourceCreationStatus Status() const { return _status; }
    // Null unless the status is Success.
    const std::shared_ptr<AdaptiveMediaSource>& MediaSource() const { return _mediaSource; }

private:
    AdaptiveMediaSourceCreationStatus _status;
    std::shared_ptr<AdaptiveMediaSource> _mediaSource;
};

}  // namespace Platform::Media::Streaming::Adaptive
