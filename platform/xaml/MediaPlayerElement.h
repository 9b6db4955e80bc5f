#pragma once

#include <memory>

#include "platform/media/MediaPlayerElement.h"
#include "platform/xaml/FrameworkElement.h"

namespace Platform::Xaml::Controls {

// The element that shows a media player. Which player it shows and the source it gives that player are the
// media core's; the element adds its place in the tree, where a window backend paints the player's video.
class MediaPlayerElement : public FrameworkElement {
public:
    // Null until one is set.
    const std::shared_ptr<Platform::Media::Playback::MediaPlayer>& MediaPlayer() const { return _core.MediaPlayer(); }
    void SetMediaPlayer(std::shared_ptr<Platform::Media::Playback::MediaPlayer> mediaPlayer) {
        _core.SetMediaPlayer(std::move(mediaPlayer));
    }

    const std::shared_ptr<Platform::Media::Core::MediaSource>& Source() const { return _core.Source(); }
    // Passed on to the element's player when it has one; null stops that player.
    void Source(std::shared_ptr<Platform::Media::Core::MediaSource> value) { _core.Source(std::move(value)); }

private:
    Platform::Media::Playback::MediaPlayerElement _core;
};

}  // namespace Platform::Xaml::Controls
