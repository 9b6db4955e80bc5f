#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/media/MediaSource.h"
#include "platform/mvvm/Event.h"

struct mpv_handle;
struct mpv_event;

namespace Platform::Media::Playback {

enum class MediaPlayerAudioCategory {
    Other = 0,
    Communications = 3,
    Alerts = 4,
    SoundEffects = 5,
    GameEffects = 6,
    GameMedia = 7,
    GameChat = 8,
    Speech = 9,
    Movie = 10,
    Media = 11,
};

enum class MediaPlaybackState { None = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4 };

enum class MediaPlayerError { Unknown = 0, Aborted = 1, NetworkError = 2, DecodingError = 3, SourceNotSupported = 4 };

class MediaPlayerFailedEventArgs {
public:
    MediaPlayerFailedEventArgs(MediaPlayerError error, std::string errorMessage)
        : _error(error), _errorMessage(std::move(errorMessage)) {}
    MediaPlayerError Error() const { return _error; }
    const std::string& ErrorMessage() const { return _errorMessage; }

private:
    MediaPlayerError _error;
    std::string _errorMessage;
};

// One rendered frame: width x height pixels, 4 bytes each, rows `stride` bytes apart, laid out as
// QImage::Format_RGB32 (0xFFRRGGBB in native order; the pad byte is 0xFF, i.e. opaque). Immutable once published.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    std::uint64_t serial = 0;  // grows by one with each new frame of this player
};

// Process-wide choice of what players show and sound: whether they render video (for a window to paint) and
// open the desktop's audio output. Default: neither, for headless runs and tests. Each player takes the choice
// made before it was created.
struct MediaOutputs {
    bool video = false;
    bool audio = false;
};
void SetMediaOutputs(MediaOutputs outputs);
MediaOutputs GetMediaOutputs();

class MediaPlayer;
namespace Detail {
class VideoRenderer;
}

// Where the player's playback stands. Its state changes are raised on the UI dispatcher.
class MediaPlaybackSession {
public:
    explicit MediaPlaybackSession(Playback::MediaPlayer& player) : _player(player) {}
    MediaPlaybackSession(const MediaPlaybackSession&) = delete;
    MediaPlaybackSession& operator=(const MediaPlaybackSession&) = delete;

    Playback::MediaPlayer& MediaPlayer() const { return _player; }
    MediaPlaybackState PlaybackState() const { return _state; }
    // How far into the current source playback is; zero without one.
    TimeSpan Position() const;

    Mvvm::EventToken PlaybackStateChanged(std::function<void(MediaPlaybackSession&)> handler) {
        return _playbackStateChanged.Add(std::move(handler));
    }
    void PlaybackStateChanged(Mvvm::EventToken token) { _playbackStateChanged.Remove(token); }

private:
    friend class Playback::MediaPlayer;
    void PlaybackState(MediaPlaybackState value);

    Playback::MediaPlayer& _player;
    MediaPlaybackState _state = MediaPlaybackState::None;
    Mvvm::Event<MediaPlaybackSession&> _playbackStateChanged;
};

// Plays a media source on libmpv, starting each new source by itself. Without media outputs (the default) it
// runs without video or audio, so the stream is fetched and decoded all the same. Only http and https sources
// are played; any other scheme fails with SourceNotSupported and is never opened. Starting the first source
// sets the process's LC_NUMERIC to "C", which libmpv requires.
//
// A reference type: make it with std::make_shared, since its events reach it through a weak reference.
// Use it on the UI thread; its events are raised there, from the dispatcher's queue.
class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    MediaPlayer();
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Kept; every category sounds through the same desktop output.
    MediaPlayerAudioCategory AudioCategory() const { return _audioCategory; }
    void AudioCategory(MediaPlayerAudioCategory value) { _audioCategory = value; }

    const std::shared_ptr<Core::MediaSource>& Source() const { return _source; }
    // A source starts playing at once; null stops playback.
    void Source(std::shared_ptr<Core::MediaSource> value);

    MediaPlaybackSession& PlaybackSession() { return _session; }
    const MediaPlaybackSession& PlaybackSession() const { return _session; }

    // The source is open and about to play.
    Mvvm::EventToken MediaOpened(std::function<void(MediaPlayer&)> handler) { return _mediaOpened.Add(std::move(handler)); }
    void MediaOpened(Mvvm::EventToken token) { _mediaOpened.Remove(token); }
    // The source could not be opened or broke off; the player stays usable for another source.
    Mvvm::EventToken MediaFailed(std::function<void(MediaPlayer&, const MediaPlayerFailedEventArgs&)> handler) {
        return _mediaFailed.Add(std::move(handler));
    }
    void MediaFailed(Mvvm::EventToken token) { _mediaFailed.Remove(token); }

    // The size in device pixels that video is rendered at; the video keeps its aspect inside it on black.
    // 0 x 0 renders nothing. ArgumentOutOfRangeException for a side below 0 or above 8192. UI thread.
    void VideoOutputSize(int width, int height);
    // The newest complete frame, or nullopt before the first (and always without video output). Any thread.
    std::optional<VideoFrame> CurrentVideoFrame() const;
    // Raised on the UI dispatcher when a new frame is ready (coalesced: at most one pending at a time).
    Mvvm::EventToken VideoFrameAvailable(std::function<void(MediaPlayer&)> handler) {
        return _videoFrameAvailable.Add(std::move(handler));
    }
    void VideoFrameAvailable(Mvvm::EventToken token) { _videoFrameAvailable.Remove(token); }

    // 0.0 .. 1.0 (a value outside is clamped; NaN is an ArgumentOutOfRangeException), default 1.0. UI thread.
    // Kept across sources.
    double Volume() const;
    void Volume(double value);
    bool IsMuted() const;
    void IsMuted(bool value);

private:
    friend class MediaPlaybackSession;
    struct Wakeup;

    void EnsureCore();
    void DrainEvents();
    void Handle(const mpv_event& event);
    void Refuse(const std::shared_ptr<Core::MediaSource>& value, MediaPlayerError error, std::string message);
    void StopCurrent();
    void PostVideoFrameAvailable();

    MediaPlayerAudioCategory _audioCategory = MediaPlayerAudioCategory::Other;
    std::shared_ptr<Core::MediaSource> _source;
    MediaPlaybackSession _session;
    Mvvm::Event<MediaPlayer&> _mediaOpened;
    Mvvm::Event<MediaPlayer&, const MediaPlayerFailedEventArgs&> _mediaFailed;
    Mvvm::Event<MediaPlayer&> _videoFrameAvailable;

    const MediaOutputs _outputs;
    int _videoWidth = 0;
    int _videoHeight = 0;
    double _volume = 1.0;
    bool _muted = false;
    std::atomic<bool> _framePosted{false};

    mpv_handle* _mpv = nullptr;
    std::unique_ptr<Wakeup> _wakeup;
    std::unique_ptr<Detail::VideoRenderer> _video;           // freed before the core
    std::atomic<Detail::VideoRenderer*> _renderer{nullptr};  // the same, for readers on any thread
    // The playlist entry of the source last set: 0 when there is none, -1 for whatever a redirect starts next.
    std::int64_t _requestedEntry = 0;
    std::int64_t _startedEntry = 0;  // the entry mpv is on now
    bool _playing = false;
    bool _buffering = false;
    std::string _lastError;  // mpv's last error message, to explain a failure
};

}  // namespace Platform::Media::Playback
