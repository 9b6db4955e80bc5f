#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/async/Task.h"
#include "platform/graphics/BitmapTypes.h"
#include "platform/storage/IRandomAccessStream.h"

namespace Platform::Graphics::Imaging {

// Which codec writes: the Qt image format name stands in for the platform's codec identifier.
struct BitmapCodecId {
    std::string_view format;
    friend bool operator==(const BitmapCodecId&, const BitmapCodecId&) = default;
};

// Writes one picture to a stream at flush, scaled to the transform's size on the way.
class BitmapEncoder {
public:
    static constexpr BitmapCodecId JpegEncoderId() { return {"jpeg"}; }
    static constexpr BitmapCodecId PngEncoderId() { return {"png"}; }
    // The quality JPEG pictures are written with, out of 100.
    static constexpr int JpegQuality = 90;

    // ArgumentException through the task for a codec that is not installed.
    static Async::Task<std::shared_ptr<BitmapEncoder>> CreateAsync(BitmapCodecId encoderId,
                                                                   std::shared_ptr<Storage::Streams::IRandomAccessStream> stream);

    Imaging::BitmapTransform& BitmapTransform() { return _transform; }

    // Four bytes a pixel, width times height of them; ArgumentException when the bytes do not fit the size.
    void SetPixelData(BitmapPixelFormat pixelFormat, BitmapAlphaMode alphaMode, std::uint32_t width, std::uint32_t height,
                      double dpiX, double dpiY, std::vector<std::uint8_t> pixels);

    // Encodes off the calling thread and writes the file at the stream's position. InvalidOperationException
    // without pixel data; ImagingException when the codec fails.
    Async::Task<void> FlushAsync();

    BitmapEncoder(BitmapCodecId encoderId, std::shared_ptr<Storage::Streams::IRandomAccessStream> stream)
        : _codec(encoderId), _stream(std::move(stream)) {}

private:
    BitmapCodecId _codec;
    std::shared_ptr<Storage::Streams::IRandomAccessStream> _stream;
    Imaging::BitmapTransform _transform;
    bool _hasPixels = false;
    BitmapPixelFormat _format = BitmapPixelFormat::Unknown;
    BitmapAlphaMode _alpha = BitmapAlphaMode::Ignore;
    std::uint32_t _width = 0;
    std::uint32_t _height = 0;
    double _dpiX = 96;
    double _dpiY = 96;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace Platform::Graphics::Imaging
