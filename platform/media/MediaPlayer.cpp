#include "platform/media/MediaPlayer.h"

#include <mpv/client.h>

#include <cstring>

#include "platform/async/Dispatcher.h"
#include "platform/core/Exceptions.h"
#include "platform/media/StreamAddress.h"
#include "platform/net/NetworkSettings.h"

namespace Platform::Media::Playback {
namespace {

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

}  // namespace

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
    if (mpv_get_property(_player._mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0 || seconds < 0) {
        return TimeSpan::Zero();
    }
    return TimeSpan::FromSeconds(seconds);
}

void MediaPlaybackSession::PlaybackState(MediaPlaybackState value) {
    if (_state == value) return;
    _state = value;
    _playbackStateChanged(*this);
}

MediaPlayer::MediaPlayer() : _session(*this) {}

MediaPlayer::~MediaPlayer() {
    if (!_mpv) return;
    // After this no wake-up call is under way or to come, so the target can go.
    mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
    mpv_terminate_destroy(_mpv);
}

void MediaPlayer::EnsureCore() {
    if (_mpv) return;
    mpv_handle* mpv = mpv_create();
    if (!mpv) throw InvalidOperationException("The media player could not be started.");
    const auto set = [mpv](const char* name, const std::string& value) {
        return mpv_set_option_string(mpv, name, value.c_str()) >= 0;
    };
    // No window yet: decode without showing or sounding, and take nothing from the user's mpv set-up.
    bool ok = set("vo", "null") && set("ao", "null") && set("config", "no") && set("terminal", "no") &&
              set("ytdl", "no") && set("load-scripts", "no") && set("input-default-bindings", "no") &&
              set("idle", "yes") && set("tls-verify", "yes");
    if (const auto caFile = Net::NetworkSettings::CaFile()) ok = ok && set("tls-ca-file", *caFile);
    if (const auto userAgent = Net::NetworkSettings::DefaultUserAgent()) ok = ok && set("user-agent", *userAgent);
    if (!ok || mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        throw InvalidOperationException("The media player could not be started.");
    }
    mpv_observe_property(mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_request_log_messages(mpv, "error");
    _mpv = mpv;
    _wakeup = std::make_unique<Wakeup>();
    _wakeup->player = weak_from_this();
    mpv_set_wakeup_callback(_mpv, &Wakeup::Notify, _wakeup.get());
}

void MediaPlayer::Source(std::shared_ptr<Core::MediaSource> value) {
    _playing = false;
    _buffering = false;
    _lastError.clear();
    if (!value) {
        _source = nullptr;
        if (_mpv && _requestedEntry != 0) {
            const char* stop[] = {"stop", nullptr};
            mpv_command(_mpv, stop);
        }
        _requestedEntry = 0;
        _session.PlaybackState(MediaPlaybackState::None);
        return;
    }

    _source = value;
    _requestedEntry = 0;
    std::string failure;
    try {
        EnsureCore();
        const std::string address = Detail::ReachableAddress(value->Uri(), Net::NetworkSettings::ConnectTo());
        const char* load[] = {"loadfile", address.c_str(), "replace", nullptr};
        mpv_node result{};
        const int status = mpv_command_ret(_mpv, load, &result);
        if (status < 0) {
            failure = mpv_error_string(status);
        } else {
            _requestedEntry = EntryIdOf(result);
            mpv_free_node_contents(&result);
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) {
        _session.PlaybackState(MediaPlaybackState::Opening);
        return;
    }
    _session.PlaybackState(MediaPlaybackState::None);
    // Reported the way a stream failure is, from the queue, so that a setter never fails its caller.
    Async::Dispatcher::UI().Post([weak = weak_from_this(), value, failure] {
        const auto self = weak.lock();
        if (!self || self->_source != value) return;
        self->_mediaFailed(*self, MediaPlayerFailedEventArgs(MediaPlayerError::Unknown, failure));
    });
}

void MediaPlayer::DrainEvents() {
    _wakeup->posted = false;
    while (_mpv) {
        const mpv_event* event = mpv_wait_event(_mpv, 0);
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
            std::string message = mpv_error_string(end->error);
            if (!_lastError.empty()) message += " (" + _lastError + ")";
            _mediaFailed(*this, MediaPlayerFailedEventArgs(ErrorKind(end->error), message));
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace Platform::Media::Playback
