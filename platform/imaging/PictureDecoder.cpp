#include "platform/imaging/PictureDecoder.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace Platform::Imaging {
namespace {

constexpr std::uint64_t BytesPerPixel = 4;
// libjpeg scales by up to 1/8 a side while it decodes.
constexpr std::uint64_t JpegScaling = 8;

std::uint64_t DecodedBytes(std::uint64_t width, std::uint64_t height) { return width * height * BytesPerPixel; }

// The largest size of the picture's shape within the side bound and maxBytes.
QSize Fitted(QSize size, std::uint64_t maxBytes) {
    double scale = std::min({1.0, static_cast<double>(PictureLimits::MaxSide) / size.width(),
                             static_cast<double>(PictureLimits::MaxSide) / size.height()});
    const double bytes = static_cast<double>(DecodedBytes(size.width(), size.height())) * scale * scale;
    if (bytes > static_cast<double>(maxBytes)) scale *= std::sqrt(static_cast<double>(maxBytes) / bytes);
    if (scale >= 1.0) return size;
    // Rounding down keeps the bound; a side never shrinks to nothing.
    return QSize(std::max(1, static_cast<int>(size.width() * scale)), std::max(1, static_cast<int>(size.height() * scale)));
}

// The format that the first bytes name, for the reader to ask that format's reader alone: otherwise it loads
// image plug-ins (TIFF, MNG, ICNS and the rest, with their libraries) to ask each in turn. Empty when the bytes
// name none of these: then the reader looks as it always does.
QByteArray SniffedFormat(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) return "jpeg";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "png";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "webp";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
    return {};
}

}  // namespace

QImage DecodePicture(std::string_view bytes, std::uint64_t maxBytes) {
    if (bytes.empty() || bytes.size() > PictureLimits::MaxBodyBytes || maxBytes < BytesPerPixel) return {};
    maxBytes = std::min(maxBytes, PictureLimits::MaxDecodeBytes);
    // A view of the bytes, not a copy; its length is a qsizetype, never narrowed.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    if (const QByteArray format = SniffedFormat(bytes); !format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    const QSize target = Fitted(size, maxBytes);

    const std::uint64_t whole = DecodedBytes(size.width(), size.height());
    if (whole > PictureLimits::MaxDecodeBytes) {
        const bool scalesWhileDecoding = reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
        if (!scalesWhileDecoding || whole / (JpegScaling * JpegScaling) > PictureLimits::MaxDecodeBytes) return {};
        reader.setScaledSize(target);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    if (image.width() > target.width() || image.height() > target.height())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);  // target has its shape
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace Platform::Imaging
