#pragma once

#include <memory>

#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSource.h"

namespace Platform::Media::Playback {

// The media side of the element that shows a media player: which player it shows and the source it gives
// that player. The XAML element of the same name wraps it and adds what a window paints.
class MediaPlayerElement {
public:
    // The player that the element shows; null until one is set.
    const std::shared_ptr<Playback::MediaPlayer>& MediaPlayer() const { return _mediaPlayer; }
    void SetMediaPlayer(std::shared_ptr<Playback::MediaPlayer> mediaPlayer) { _mediaPlayer = std::move(mediaPlayer); }

    const std::shared_ptr<Core::MediaSource>& Source() const { return _source; }
    // Passed on to the element's player when it has one.
    void Source(std::shared_ptr<Core::MediaSource> value);

private:
    std::shared_ptr<Playback::MediaPlayer> _mediaPlayer;
    std::shared_ptr<Core::MediaSource> _source;
};

}  // namespace Platform::Media::Playback
