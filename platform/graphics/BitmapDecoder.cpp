/*
 * Decodes a picture from a stream into a QImage and hands out its pixels as tightly packed
 * four-byte values. CreateAsync collects the bytes with ReadToEnd, then runs Decode through the
 * storage worker and wraps the image in a decoder. GetPixelDataAsync scales and converts a copy of
 * that image in another such task, with ToQImageFormat choosing the layout and Bytes flattening
 * the rows. The size limits are applied on the way in: bytes before reading, pixels before
 * decoding.
 */
#include "platform/graphics/BitmapDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstring>

#include "platform/storage/StorageWorker.h"

namespace Platform::Graphics::Imaging {

namespace {

constexpr double InchesPerMetre = 39.37007874015748;

// Reads up to the size the stream had when asked, in blocks no larger than what is left, since each block is
// copied once more on its way out of its task.
Async::Task<QByteArray> ReadToEnd(std::shared_ptr<Storage::Streams::IRandomAccessStream> stream) {
    const std::uint64_t size = stream->Size();
    const std::uint64_t position = stream->Position();
    // The sizes are unsigned, so a position past the end would wrap to a huge number without this
    // test; it counts as nothing left instead.
    const std::uint64_t remaining = size > position ? size - position : 0;
    if (remaining > BitmapDecoder::MaxStreamBytes) throw ImagingException("The picture is too large to decode.");
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(remaining));
    // 16 MiB: a stream with 40 MiB left is read in blocks of 16, 16 and 8.
    constexpr std::uint64_t block = 16u << 20;
    while (static_cast<std::uint64_t>(bytes.size()) < remaining) {
        const auto count = static_cast<std::uint32_t>(std::min(block, remaining - static_cast<std::uint64_t>(bytes.size())));
        const auto reading =
            stream->ReadAsync(Storage::Streams::Buffer(count), count, Storage::Streams::InputStreamOptions::None);
        const auto read = co_await reading;
        // An empty read means the stream ended before the size it gave; what has arrived so far is
        // returned, and without this the loop would not end.
        if (read.Length() == 0) break;
        bytes.append(reinterpret_cast<const char*>(read.Data()), static_cast<qsizetype>(read.Length()));
    }
    co_return bytes;
}

QImage Decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Keeps width, height and pixels as stored in the file, whatever its orientation tag says.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // Asked before read() allocates the pixels. The product is taken in 64 bits because 50000 x
    // 50000 already exceeds a 32-bit int. Exactly MaxPixels, such as 8000 x 7500, is still
    // accepted.
    if (size.isValid() &&
        static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) > BitmapDecoder::MaxPixels) {
        throw ImagingException("The picture has too many pixels to decode.");
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw ImagingException("No imaging component can decode the picture: " + reader.errorString().toStdString());
    }
    return image;
}

// Expects an image of four bytes per pixel, as the formats from ToQImageFormat are. Copying row by
// row leaves any padding at the end of QImage's rows behind: 2 x 3 pixels give 24 bytes, 8 to a
// row.
std::vector<std::uint8_t> Bytes(const QImage& image) {
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    std::vector<std::uint8_t> out(rowBytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(out.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(y), rowBytes);
    }
    return out;
}

}  // namespace

QImage::Format ToQImageFormat(BitmapPixelFormat format, BitmapAlphaMode alphaMode) {
    if (format == BitmapPixelFormat::Bgra8) {
        // QImage's 32-bit formats hold B, G, R, A in memory on a little-endian machine.
        switch (alphaMode) {
        case BitmapAlphaMode::Premultiplied: return QImage::Format_ARGB32_Premultiplied;
        case BitmapAlphaMode::Straight: return QImage::Format_ARGB32;
        case BitmapAlphaMode::Ignore: return QImage::Format_RGB32;
        }
    } else if (format == BitmapPixelFormat::Rgba8) {
        switch (alphaMode) {
        case BitmapAlphaMode::Premultiplied: return QImage::Format_RGBA8888_Premultiplied;
        case BitmapAlphaMode::Straight: return QImage::Format_RGBA8888;
        case BitmapAlphaMode::Ignore: return QImage::Format_RGBX8888;
        }
    }
    // Also reached by an alpha mode that neither switch lists, since they have no default.
    throw ArgumentException("The pixel format is not supported.", "pixelFormat");
}

Async::Task<std::shared_ptr<BitmapDecoder>> BitmapDecoder::CreateAsync(
    std::shared_ptr<Storage::Streams::IRandomAccessStream> stream) {
    if (!stream) throw ArgumentNullException("stream");
    const auto reading = ReadToEnd(std::move(stream));
    const QByteArray bytes = co_await reading;
    // The work and its task are named locals: g++ 12 destroys a lambda's captures twice when the lambda is made
    // inside a co_await expression.
    auto decode = [bytes] { return Decode(bytes); };
    const auto decoding = Storage::Detail::RunAsync(std::move(decode));
    const QImage image = co_await decoding;
    co_return std::make_shared<BitmapDecoder>(image);
}

// Qt keeps the resolution in whole dots per metre, so the result is seldom round: 3780 dots per
// metre come out as about 96.01 DPI.
double BitmapDecoder::DpiX() const { return _image.dotsPerMeterX() / InchesPerMetre; }
double BitmapDecoder::DpiY() const { return _image.dotsPerMeterY() / InchesPerMetre; }

Imaging::BitmapAlphaMode BitmapDecoder::BitmapAlphaMode() const {
    return _image.hasAlphaChannel() ? Imaging::BitmapAlphaMode::Straight : Imaging::BitmapAlphaMode::Ignore;
}

Async::Task<std::shared_ptr<PixelDataProvider>> BitmapDecoder::GetPixelDataAsync() const {
    // Inside the class the first two names are the member functions, not the enums, so these calls
    // pass the decoder's own format and alpha mode.
    return GetPixelDataAsync(BitmapPixelFormat(), BitmapAlphaMode(), Imaging::BitmapTransform(),
                             ExifOrientationMode::IgnoreExifOrientation, ColorManagementMode::DoNotColorManage);
}

Async::Task<std::shared_ptr<PixelDataProvider>> BitmapDecoder::GetPixelDataAsync(Imaging::BitmapPixelFormat pixelFormat,
                                                                                 Imaging::BitmapAlphaMode alphaMode,
                                                                                 const BitmapTransform& transform,
                                                                                 ExifOrientationMode, ColorManagementMode) const {
    // Done before the task is made, so an unsupported format throws from the call itself and not
    // through the task.
    const QImage::Format target = ToQImageFormat(pixelFormat, alphaMode);
    // Zero means the picture's own size, for each side separately: a width of 100 and a height of
    // 0 turn 400 x 300 into 100 x 300, without keeping the proportions.
    const int width = transform.ScaledWidth() ? static_cast<int>(transform.ScaledWidth()) : _image.width();
    const int height = transform.ScaledHeight() ? static_cast<int>(transform.ScaledHeight()) : _image.height();
    const auto mode = transform.InterpolationMode() == BitmapInterpolationMode::NearestNeighbor ? Qt::FastTransformation
                                                                                                : Qt::SmoothTransformation;
    // The task holds its own QImage, which shares the pixels, so the decoder may be destroyed
    // while it runs.
    return Storage::Detail::RunAsync([image = _image, width, height, mode, target] {
        // Scaling first keeps the conversion to the small picture.
        QImage scaled = (width == image.width() && height == image.height())
                            ? image
                            : image.scaled(width, height, Qt::IgnoreAspectRatio, mode);
        return std::make_shared<PixelDataProvider>(Bytes(scaled.convertToFormat(target)));
    });
}

}  // namespace Platform::Graphics::Imaging
