/*
 * Keeps shared ownership of one adaptive stream, given at construction, and reads the address
 * through that stream instead of storing a copy.
 */
#pragma once

#include <memory>

#include "platform/media/AdaptiveMediaSource.h"
#include "platform/net/Uri.h"

namespace Platform::Media::Core {

// What a media player plays.
class MediaSource {
public:
    // ArgumentNullException when mediaSource is null.
    static std::shared_ptr<MediaSource> CreateFromAdaptiveMediaSource(
        std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSource> mediaSource);

    explicit MediaSource(std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSource> mediaSource);

    const std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSource>& AdaptiveMediaSource() const { return _adaptive; }
    // Relies on the constructor's null check to dereference _adaptive without a test of its own.
    const Net::Uri& Uri() const { return _adaptive->Uri(); }

private:
    std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSource> _adaptive;
};

}  // namespace Platform::Media::Core
