/*
 * Stores the element's source and hands it to the attached player.
 */
#include "platform/media/MediaPlayerElement.h"

namespace Platform::Media::Playback {

void MediaPlayerElement::Source(std::shared_ptr<Core::MediaSource> value) {
    _source = value;
    // Null is forwarded too, which stops playback.
    if (_mediaPlayer) _mediaPlayer->Source(std::move(value));
}

}  // namespace Platform::Media::Playback
