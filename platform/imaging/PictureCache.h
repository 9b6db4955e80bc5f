#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>

#include "platform/async/Task.h"

namespace Platform::Imaging {

// Pictures fetched by address over the platform's HTTP (with the process-wide default user agent), decoded
// off the calling thread within the bounds of DecodePicture, scaled down to at most MaxPictureBytes (and the
// capacity), and kept, most recently used first, up to a number of decoded bytes. What shows a picture takes
// it from here rather than keeping a copy, so the capacity bounds the memory of pictures. A picture in the
// cache or on its way is not fetched again. Thread-safe.
class PictureCache {
public:
    static constexpr std::size_t DefaultCapacity = 64u << 20;
    // 2048 x 2048: a quarter of the default capacity, so that several pictures fit at once.
    static constexpr std::size_t MaxPictureBytes = 16u << 20;

    static PictureCache& Shared();

    explicit PictureCache(std::size_t capacityBytes = DefaultCapacity) : _capacity(capacityBytes) {}
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The decoded picture; a null image when the text is no absolute http or https address, the fetch fails
    // or the bytes are no picture. Failures are not kept, so a later load tries again.
    Async::Task<QImage> LoadAsync(std::string_view address);
    // Only what the cache holds now; counts as a use.
    std::optional<QImage> TryGet(std::string_view address);

    std::size_t Capacity() const;
    // Drops the least recently used pictures until the rest fit.
    void Capacity(std::size_t bytes);
    std::size_t SizeInBytes() const;
    std::size_t Count() const;
    void Clear();

private:
    struct Entry {
        std::string address;
        QImage image;
    };
    void Store(const std::string& address, const QImage& image);
    void Trim();

    mutable std::mutex _mutex;
    std::size_t _capacity;
    std::size_t _size = 0;
    std::list<Entry> _entries;  // most recently used first
    std::map<std::string, std::list<Entry>::iterator, std::less<>> _index;
    std::map<std::string, Async::Task<QImage>, std::less<>> _loading;
};

}  // namespace Platform::Imaging
