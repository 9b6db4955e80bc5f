#include "platform/media/MediaPlayerVideo.h"

#include "platform/media/MpvLibrary.h"

#include <bit>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"

namespace Platform::Media::Playback::Detail {
namespace {

// Byte order of a 0xFFRRGGBB word in memory, in mpv's names; the pad byte comes back 0 (or anything) from mpv.
constexpr bool Little = std::endian::native == std::endian::little;
constexpr const char* PixelFormat = Little ? "bgr0" : "0rgb";
constexpr int PadByte = Little ? 3 : 0;

// Rows 64-byte aligned, which mpv's scalers prefer.
int StrideFor(int width) { return (width * 4 + 63) / 64 * 64; }

}  // namespace

// Spare pixel buffers. A published frame returns its buffer here when its last holder lets go, so the renderer
// never writes into a buffer that anyone can still see; two spares make the double buffer.
struct VideoRenderer::BufferPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> spare;

    static std::shared_ptr<std::vector<std::uint8_t>> Take(const std::shared_ptr<BufferPool>& pool, std::size_t size) {
        std::unique_ptr<std::vector<std::uint8_t>> buffer;
        {
            std::lock_guard lock(pool->mutex);
            while (!pool->spare.empty() && !buffer) {
                buffer = std::move(pool->spare.back());
                pool->spare.pop_back();
                if (buffer->size() != size) buffer.reset();  // of an older output size
            }
        }
        if (!buffer) buffer = std::make_unique<std::vector<std::uint8_t>>(size);
        return {buffer.release(), [pool](std::vector<std::uint8_t>* returned) {
                    std::unique_ptr<std::vector<std::uint8_t>> owned(returned);
                    std::lock_guard lock(pool->mutex);
                    if (pool->spare.size() < 2) pool->spare.push_back(std::move(owned));
                }};
    }
};

VideoRenderer::VideoRenderer(mpv_handle* core, std::function<void()> frameReady)
    : _frameReady(std::move(frameReady)), _pool(std::make_shared<BufferPool>()) {
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (Mpv().render_context_create(&_context, core, params) < 0) {
        throw InvalidOperationException("The media player could not start its video output.");
    }
    Mpv().render_context_set_update_callback(_context, &VideoRenderer::OnUpdate, this);
    try {
        _thread = std::thread([this] { Run(); });
    } catch (...) {
        Mpv().render_context_free(_context);
        throw;
    }
}

VideoRenderer::~VideoRenderer() {
    {
        std::lock_guard lock(_mutex);
        _quit = true;
    }
    _wake.notify_one();
    _thread.join();
    // Also stops the update calls.
    Mpv().render_context_free(_context);
}

void VideoRenderer::OutputSize(int width, int height) {
    {
        std::lock_guard lock(_mutex);
        if (_width == width && _height == height) return;
        _width = width;
        _height = height;
        _redraw = true;
    }
    _wake.notify_one();
}

std::optional<VideoFrame> VideoRenderer::Current() const {
    std::lock_guard lock(_mutex);
    return _current;
}

// On one of mpv's threads, where no mpv call may be made.
void VideoRenderer::OnUpdate(void* data) {
    auto* self = static_cast<VideoRenderer*>(data);
    {
        std::lock_guard lock(self->_mutex);
        self->_update = true;
    }
    self->_wake.notify_one();
}

void VideoRenderer::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _quit || _update || _redraw; });
        if (_quit) return;
        const bool update = std::exchange(_update, false);
        const bool redraw = std::exchange(_redraw, false);
        lock.unlock();
        const bool newFrame = update && (Mpv().render_context_update(_context) & MPV_RENDER_UPDATE_FRAME) != 0;
        lock.lock();
        if (newFrame) _hasVideo = true;
        const int width = _width;
        const int height = _height;
        const bool visible = width > 0 && height > 0;
        if (newFrame || (redraw && _hasVideo && visible)) {
            lock.unlock();
            if (visible) {
                Render(width, height);
            } else {
                Skip();
            }
            lock.lock();
        }
    }
}

// mpv's output waits for each frame to be taken; with nothing to draw into, it is taken undrawn.
void VideoRenderer::Skip() {
    int skip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    Mpv().render_context_render(_context, params);
}

void VideoRenderer::Render(int width, int height) {
    const int stride = StrideFor(width);
    auto buffer = BufferPool::Take(_pool, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    int size[2] = {width, height};
    std::size_t strideBytes = static_cast<std::size_t>(stride);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},           {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(PixelFormat)},
        {MPV_RENDER_PARAM_SW_STRIDE, &strideBytes}, {MPV_RENDER_PARAM_SW_POINTER, buffer->data()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (Mpv().render_context_render(_context, params) < 0) return;
    // mpv leaves the pad byte as it likes; the painter takes it for alpha.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->data() + static_cast<std::size_t>(y) * strideBytes;
        for (int x = 0; x < width; ++x) row[x * 4 + PadByte] = 0xFF;
    }

    std::optional<VideoFrame> replaced;  // let go outside the lock
    {
        std::lock_guard lock(_mutex);
        // A size changed during the render is drawn again at once; this frame is still whole.
        replaced = std::exchange(_current, VideoFrame{width, height, stride, std::move(buffer), ++_serial});
    }
    _frameReady();
}

}  // namespace Platform::Media::Playback::Detail
