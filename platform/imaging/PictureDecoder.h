#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QImage>

#include "platform/net/ResponseLimits.h"

namespace Platform::Imaging {

// Bounds on a picture from the network, checked before anything is decoded.
struct PictureLimits {
    static constexpr std::size_t MaxBodyBytes = Net::PictureResponseLimit;
    // What one decode may allocate, at four bytes a pixel.
    static constexpr std::uint64_t MaxDecodeBytes = 64u << 20;
    static constexpr int MaxSide = 4096;
};

// The picture in bytes, in the form a painter draws fastest, scaled down (keeping its shape) to at most
// PictureLimits::MaxSide a side and maxBytes decoded. The size is read from the header first: a picture that
// would take more than MaxDecodeBytes to decode is refused unless its decoder can scale while decoding (JPEG).
// A null image for bytes over MaxBodyBytes, bytes that are no picture, and refused pictures.
QImage DecodePicture(std::string_view bytes, std::uint64_t maxBytes);

}  // namespace Platform::Imaging
