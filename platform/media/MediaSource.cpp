/*
 * Wraps an adaptive stream in a shared source object, refusing a null stream both in the factory
 * and in the constructor.
 */
#include "platform/media/MediaSource.h"

#include "platform/core/Exceptions.h"

namespace Platform::Media::Core {

std::shared_ptr<MediaSource> MediaSource::CreateFromAdaptiveMediaSource(
    std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSource> mediaSource) {
    if (!mediaSource) throw ArgumentNullException("mediaSource");
    return std::make_shared<MediaSource>(std::move(mediaSource));
}

MediaSource::MediaSource(std::shared_ptr<Streaming::Adaptive::AdaptiveMediaSource> mediaSource)
    : _adaptive(std::move(mediaSource)) {
    // Tests the member, since the parameter has been moved from by now and is null.
    if (!_adaptive) throw ArgumentNullException("mediaSource");
}

}  // namespace Platform::Media::Core
