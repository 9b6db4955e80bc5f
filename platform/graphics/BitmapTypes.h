#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Exceptions.h"

namespace Platform::Graphics::Imaging {

enum class BitmapPixelFormat { Unknown = 0, Rgba8 = 30, Bgra8 = 87 };
enum class BitmapAlphaMode { Premultiplied = 0, Straight = 1, Ignore = 2 };
enum class ExifOrientationMode { IgnoreExifOrientation = 0, RespectExifOrientation = 1 };
enum class ColorManagementMode { DoNotColorManage = 0, ColorManageToSRgb = 1 };
enum class BitmapInterpolationMode { NearestNeighbor = 0, Linear = 1, Cubic = 2, Fant = 3 };

// A size of zero on either side leaves the picture at its own size.
class BitmapTransform {
public:
    std::uint32_t ScaledWidth() const { return _scaledWidth; }
    void ScaledWidth(std::uint32_t value) { _scaledWidth = value; }
    std::uint32_t ScaledHeight() const { return _scaledHeight; }
    void ScaledHeight(std::uint32_t value) { _scaledHeight = value; }
    BitmapInterpolationMode InterpolationMode() const { return _interpolation; }
    void InterpolationMode(BitmapInterpolationMode value) { _interpolation = value; }

private:
    std::uint32_t _scaledWidth = 0;
    std::uint32_t _scaledHeight = 0;
    BitmapInterpolationMode _interpolation = BitmapInterpolationMode::Linear;
};

// Four bytes a pixel, rows one after another without padding.
class PixelDataProvider {
public:
    explicit PixelDataProvider(std::vector<std::uint8_t> pixels) : _pixels(std::move(pixels)) {}
    // Hands the bytes over; a second call yields nothing.
    std::vector<std::uint8_t> DetachPixelData() { return std::move(_pixels); }

private:
    std::vector<std::uint8_t> _pixels;
};

// A picture that no installed codec reads, or that breaks a bound, and pixel data that does not fit its size.
class ImagingException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace Platform::Graphics::Imaging
