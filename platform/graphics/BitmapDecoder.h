#pragma once

#include <cstdint>
#include <memory>

#include <QImage>

#include "platform/async/Task.h"
#include "platform/graphics/BitmapTypes.h"
#include "platform/storage/IRandomAccessStream.h"

namespace Platform::Graphics::Imaging {

// A decoded picture from a stream, through Qt's image readers (JPEG, PNG, GIF, BMP and whatever other plugins are
// installed). The orientation tag is never applied and no colour management is done.
class BitmapDecoder {
public:
    // Streams above this many bytes, and pictures above this many pixels, are refused before decoding.
    static constexpr std::uint64_t MaxStreamBytes = 256u << 20;
    static constexpr std::uint64_t MaxPixels = 60'000'000;

    // Reads the stream from its current position to the end and decodes it off the calling thread;
    // ImagingException through the task when nothing can decode it.
    static Async::Task<std::shared_ptr<BitmapDecoder>> CreateAsync(std::shared_ptr<Storage::Streams::IRandomAccessStream> stream);

    std::uint32_t PixelWidth() const { return static_cast<std::uint32_t>(_image.width()); }
    std::uint32_t PixelHeight() const { return static_cast<std::uint32_t>(_image.height()); }
    double DpiX() const;
    double DpiY() const;
    // Bgra8; straight alpha when the picture has an alpha channel, else ignored.
    Imaging::BitmapPixelFormat BitmapPixelFormat() const { return Imaging::BitmapPixelFormat::Bgra8; }
    Imaging::BitmapAlphaMode BitmapAlphaMode() const;

    // The whole picture in the decoder's own format.
    Async::Task<std::shared_ptr<PixelDataProvider>> GetPixelDataAsync() const;
    // Scaled to the transform's size (linear interpolation), then converted to the format.
    Async::Task<std::shared_ptr<PixelDataProvider>> GetPixelDataAsync(Imaging::BitmapPixelFormat pixelFormat,
                                                                      Imaging::BitmapAlphaMode alphaMode,
                                                                      const BitmapTransform& transform,
                                                                      ExifOrientationMode exifOrientationMode,
                                                                      ColorManagementMode colorManagementMode) const;

    explicit BitmapDecoder(QImage image) : _image(std::move(image)) {}

private:
    QImage _image;
};

// The QImage layout of four-byte pixels in a format and alpha mode; ArgumentException for an unknown format.
QImage::Format ToQImageFormat(BitmapPixelFormat format, BitmapAlphaMode alphaMode);

}  // namespace Platform::Graphics::Imaging
