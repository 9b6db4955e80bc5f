#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/media/MediaPlayer.h"

struct mpv_handle;
struct mpv_render_context;

namespace Platform::Media::Playback::Detail {

// Draws a core's video with libmpv's software renderer, on a thread that does nothing but the render calls,
// into frames of the output size. Made after the core is initialised and before its first file; destroyed
// before the core.
class VideoRenderer {
public:
    // The largest side rendered: beyond 8K screens, and a frame stays under 256 MiB.
    static constexpr int MaxSide = 8192;

    // frameReady runs on the render thread after each new frame is published.
    // InvalidOperationException when the core refuses a render context.
    VideoRenderer(mpv_handle* core, std::function<void()> frameReady);
    ~VideoRenderer();
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // Any thread. The current picture is drawn again at the new size.
    void OutputSize(int width, int height);
    // Any thread.
    std::optional<VideoFrame> Current() const;

private:
    struct BufferPool;

    static void OnUpdate(void* data);
    void Run();
    void Render(int width, int height);
    void Skip();

    mpv_render_context* _context = nullptr;
    std::function<void()> _frameReady;
    std::shared_ptr<BufferPool> _pool;

    mutable std::mutex _mutex;  // guards what follows up to the thread
    std::condition_variable _wake;
    bool _update = false;  // mpv asked for an update
    bool _redraw = false;  // the output size changed
    bool _quit = false;
    bool _hasVideo = false;  // mpv has had a frame to draw
    int _width = 0;
    int _height = 0;
    std::optional<VideoFrame> _current;
    std::uint64_t _serial = 0;

    std::thread _thread;
};

}  // namespace Platform::Media::Playback::Detail
