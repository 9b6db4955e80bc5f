#include "platform/media/MediaPlayer.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/async/Dispatcher.h"
#include "platform/core/Exceptions.h"
#include "platform/globalization/NumberFormatInfo.h"
#include "platform/media/MediaPlayerVideo.h"
#include "platform/media/MpvLibrary.h"
#include "platform/media/StreamAddress.h"
#include "platform/net/NetworkSettings.h"

namespace Platform::Media::Playback {
namespace {

using Detail::Mpv;

MediaPlayerError ErrorKind(int mpvError) {
    switch (mpvError) {
    case MPV_ERROR_LOADING_FAILED: return MediaPlayerError::NetworkError;
    case MPV_ERROR_UNKNOWN_FORMAT: return MediaPlayerError::SourceNotSupported;
    case MPV_ERROR_NOTHING_TO_PLAY: return MediaPlayerError::DecodingError;
    default: return MediaPlayerError::Unknown;
    }
}

std::int64_t EntryIdOf(const mpv_node& result) {
    if (result.format != MPV_FORMAT_NODE_MAP) return 0;
    for (int i = 0; i < result.u.list->num; ++i) {
        if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
            result.u.list->values[i].format == MPV_FORMAT_INT64) {
            return result.u.list->values[i].u.int64;
        }
    }
    return 0;
}

std::mutex outputsMutex;
MediaOutputs outputs;

// What the player's own network stack may speak: ffmpeg's protocols for HTTP, TLS and HLS's AES keys.
constexpr const char* ProtocolWhitelist = "http,https,tls,tcp,crypto,httpproxy";

// Sets a key/value list option from one pair, so that the value's commas need no quoting.
bool SetKeyValue(mpv_handle* mpv, const char* name, const char* key, const char* value) {
    mpv_node item{};
    item.format = MPV_FORMAT_STRING;
    item.u.string = const_cast<char*>(value);
    char* keys[] = {const_cast<char*>(key)};
    mpv_node_list list{1, &item, keys};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    return Mpv().set_option(mpv, name, MPV_FORMAT_NODE, &map) >= 0;
}

}  // namespace

void SetMediaOutputs(MediaOutputs value) {
    std::lock_guard lock(outputsMutex);
    outputs = value;
}

MediaOutputs GetMediaOutputs() {
    std::lock_guard lock(outputsMutex);
    return outputs;
}

// What mpv's wake-up call reaches; it may come on any of mpv's threads.
struct MediaPlayer::Wakeup {
    std::weak_ptr<MediaPlayer> player;
    std::atomic<bool> posted{false};

    static void Notify(void* data) {
        auto* wakeup = static_cast<Wakeup*>(data);
        if (wakeup->posted.exchange(true)) return;  // one drain on the queue at a time is enough
        Async::Dispatcher::UI().Post([player = wakeup->player] {
            if (auto self = player.lock()) self->DrainEvents();
        });
    }
};

TimeSpan MediaPlaybackSession::Position() const {
    if (!_player._mpv || !_player._source) return TimeSpan::Zero();
    double seconds = 0;
    if (Mpv().get_property(_player._mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0 || seconds < 0) {
        return TimeSpan::Zero();
    }
    return TimeSpan::FromSeconds(seconds);
}

void MediaPlaybackSession::PlaybackState(MediaPlaybackState value) {
    if (_state == value) return;
    _state = value;
    _playbackStateChanged(*this);
}

MediaPlayer::MediaPlayer() : _session(*this), _outputs(GetMediaOutputs()) {
    // A player is made as a room opens, well before its first source is set.
    Detail::LoadMpvSoon();
}

MediaPlayer::~MediaPlayer() {
    if (!_mpv) return;
    // After this no wake-up call is under way or to come, so the target can go.
    Mpv().set_wakeup_callback(_mpv, nullptr, nullptr);
    _renderer = nullptr;
    _video.reset();  // the render context must go before the core
    Mpv().terminate_destroy(_mpv);
}

void MediaPlayer::EnsureCore() {
    if (_mpv) return;
    Mpv();  // loads libmpv with the first player to start, or fails it before anything else changes
    // libmpv will not start under a locale whose numbers differ from C's, as a GUI toolkit sets the user's, and
    // needs C's for as long as it runs: from the first player on, the process's LC_NUMERIC is "C", while the
    // number culture stays the user's.
    if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr); !numeric || std::strcmp(numeric, "C") != 0) {
        Globalization::KeepNumberCulture(numeric ? numeric : "C");
        std::setlocale(LC_NUMERIC, "C");
    }
    mpv_handle* mpv = Mpv().create();
    if (!mpv) throw InvalidOperationException("The media player could not be started.");
    const auto set = [mpv](const char* name, const std::string& value) {
        return Mpv().set_option_string(mpv, name, value.c_str()) >= 0;
    };
    // Take nothing from the user's mpv set-up. Video goes to our renderer, sound to the first desktop output
    // that opens, or nowhere.
    bool ok = set("vo", _outputs.video ? "libmpv" : "null") && set("ao", _outputs.audio ? "pipewire,pulse,alsa" : "null") &&
              set("audio-fallback-to-null", "yes") && set("audio-client-name", "Quillora") && set("config", "no") &&
              set("terminal", "no") && set("ytdl", "no") && set("load-scripts", "no") && set("input-default-bindings", "no") &&
              set("idle", "yes") && set("tls-verify", "yes") && set("mute", _muted ? "yes" : "no");
    // A silent stream host is given up on after this many seconds without a byte. A master playlist that fails
    // in ffmpeg is tried once more as mpv's own playlist, so a room's failure comes within twice that.
    ok = ok && set("network-timeout", "10");
    double volume = _volume * 100;
    ok = ok && Mpv().set_option(mpv, "volume", MPV_FORMAT_DOUBLE, &volume) >= 0;
    // Only the network reaches the player: no local files or devices named by a playlist, an HLS line or a
    // redirect, whatever libmpv's and ffmpeg's defaults are.
    ok = ok && set("load-unsafe-playlists", "no") &&
         SetKeyValue(mpv, "demuxer-lavf-o", "protocol_whitelist", ProtocolWhitelist) &&
         SetKeyValue(mpv, "stream-lavf-o", "protocol_whitelist", ProtocolWhitelist);
    if (const auto caFile = Net::NetworkSettings::CaFile()) ok = ok && set("tls-ca-file", *caFile);
    if (const auto userAgent = Net::NetworkSettings::DefaultUserAgent()) ok = ok && set("user-agent", *userAgent);
    if (!ok || Mpv().initialize(mpv) < 0) {
        Mpv().terminate_destroy(mpv);
        throw InvalidOperationException("The media player could not be started.");
    }
    if (_outputs.video) {
        // Before the first file, or mpv opens a window of its own.
        try {
            _video = std::make_unique<Detail::VideoRenderer>(mpv, [this] { PostVideoFrameAvailable(); });
        } catch (...) {
            Mpv().terminate_destroy(mpv);
            throw;
        }
        _video->OutputSize(_videoWidth, _videoHeight);
        _renderer = _video.get();
    }
    Mpv().observe_property(mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    Mpv().request_log_messages(mpv, "error");
    _mpv = mpv;
    _wakeup = std::make_unique<Wakeup>();
    _wakeup->player = weak_from_this();
    Mpv().set_wakeup_callback(_mpv, &Wakeup::Notify, _wakeup.get());
}

// Any thread; the renderer's thread lives no longer than the player.
void MediaPlayer::PostVideoFrameAvailable() {
    if (_framePosted.exchange(true)) return;
    Async::Dispatcher::UI().Post([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->_framePosted = false;  // a frame from now on posts again
        self->_videoFrameAvailable(*self);
    });
}

void MediaPlayer::VideoOutputSize(int width, int height) {
    if (width < 0 || width > Detail::VideoRenderer::MaxSide) throw ArgumentOutOfRangeException("width");
    if (height < 0 || height > Detail::VideoRenderer::MaxSide) throw ArgumentOutOfRangeException("height");
    _videoWidth = width;
    _videoHeight = height;
    if (_video) _video->OutputSize(width, height);
}

std::optional<VideoFrame> MediaPlayer::CurrentVideoFrame() const {
    const auto* renderer = _renderer.load();
    return renderer ? renderer->Current() : std::nullopt;
}

double MediaPlayer::Volume() const {
    double volume = 0;
    // What the core plays at, once there is one.
    if (_mpv && Mpv().get_property(_mpv, "volume", MPV_FORMAT_DOUBLE, &volume) >= 0) return volume / 100;
    return _volume;
}

void MediaPlayer::Volume(double value) {
    if (std::isnan(value)) throw ArgumentOutOfRangeException("value");
    _volume = std::clamp(value, 0.0, 1.0);
    if (!_mpv) return;
    double volume = _volume * 100;
    Mpv().set_property(_mpv, "volume", MPV_FORMAT_DOUBLE, &volume);
}

bool MediaPlayer::IsMuted() const {
    int muted = 0;
    if (_mpv && Mpv().get_property(_mpv, "mute", MPV_FORMAT_FLAG, &muted) >= 0) return muted != 0;
    return _muted;
}

void MediaPlayer::IsMuted(bool value) {
    _muted = value;
    if (!_mpv) return;
    int muted = value ? 1 : 0;
    Mpv().set_property(_mpv, "mute", MPV_FORMAT_FLAG, &muted);
}

void MediaPlayer::StopCurrent() {
    if (_mpv && _requestedEntry != 0) {
        const char* stop[] = {"stop", nullptr};
        Mpv().command(_mpv, stop);
    }
    _requestedEntry = 0;
}

// Reported the way a stream failure is, from the queue, so that a setter never fails its caller.
void MediaPlayer::Refuse(const std::shared_ptr<Core::MediaSource>& value, MediaPlayerError error, std::string message) {
    _session.PlaybackState(MediaPlaybackState::None);
    Async::Dispatcher::UI().Post([weak = weak_from_this(), value, error, message = std::move(message)] {
        const auto self = weak.lock();
        if (!self || self->_source != value) return;
        self->_mediaFailed(*self, MediaPlayerFailedEventArgs(error, message));
    });
}

void MediaPlayer::Source(std::shared_ptr<Core::MediaSource> value) {
    _playing = false;
    _buffering = false;
    _lastError.clear();
    if (!value) {
        _source = nullptr;
        StopCurrent();
        _session.PlaybackState(MediaPlaybackState::None);
        return;
    }

    _source = value;
    if (!Detail::IsPlayableScheme(value->Uri())) {
        StopCurrent();
        Refuse(value, MediaPlayerError::SourceNotSupported,
               "The media player plays only http and https sources, not \"" + value->Uri().ToString() + "\".");
        return;
    }
    _requestedEntry = 0;
    std::string failure;
    try {
        EnsureCore();
        const std::string address = Detail::ReachableAddress(value->Uri(), Net::NetworkSettings::ConnectTo());
        const char* load[] = {"loadfile", address.c_str(), "replace", nullptr};
        mpv_node result{};
        const int status = Mpv().command_ret(_mpv, load, &result);
        if (status < 0) {
            failure = Mpv().error_string(status);
        } else {
            _requestedEntry = EntryIdOf(result);
            Mpv().free_node_contents(&result);
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) {
        _session.PlaybackState(MediaPlaybackState::Opening);
        return;
    }
    Refuse(value, MediaPlayerError::Unknown, failure);
}

void MediaPlayer::DrainEvents() {
    _wakeup->posted = false;
    while (_mpv) {
        const mpv_event* event = Mpv().wait_event(_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        Handle(*event);
    }
}

void MediaPlayer::Handle(const mpv_event& event) {
    const bool current = _requestedEntry != 0 && _startedEntry == _requestedEntry;
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        // After a redirect the entries that replaced the requested one carry the source on.
        if (_requestedEntry < 0) _requestedEntry = start->playlist_entry_id;
        _startedEntry = start->playlist_entry_id;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (current) _mediaOpened(*this);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (current) {
            _playing = true;
            _session.PlaybackState(_buffering ? MediaPlaybackState::Buffering : MediaPlaybackState::Playing);
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (std::strcmp(property->name, "paused-for-cache") != 0 || property->format != MPV_FORMAT_FLAG) break;
        _buffering = *static_cast<const int*>(property->data) != 0;
        if (current && _playing) {
            _session.PlaybackState(_buffering ? MediaPlaybackState::Buffering : MediaPlaybackState::Playing);
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        std::string text = message->text ? message->text : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty()) _lastError = std::string(message->prefix ? message->prefix : "") + ": " + text;
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (_requestedEntry == 0 || end->playlist_entry_id != _requestedEntry) break;
        if (end->reason == MPV_END_FILE_REASON_REDIRECT) {
            _requestedEntry = -1;
            break;
        }
        _playing = false;
        _requestedEntry = 0;
        _session.PlaybackState(MediaPlaybackState::None);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            std::string message = Mpv().error_string(end->error);
            if (!_lastError.empty()) message += " (" + _lastError + ")";
            _mediaFailed(*this, MediaPlayerFailedEventArgs(ErrorKind(end->error), message));
        }
        break;
    }
    default: break;
    }
}

}  // namespace Platform::Media::Playback
