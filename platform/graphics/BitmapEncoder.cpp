/*
 * Checks raw four-byte pixels, holds them, and writes them once to a stream through Qt's image
 * writers. CreateAsync refuses a null stream or a format Qt cannot write, SetPixelData stores one
 * picture, and FlushAsync encodes it and empties the store. Each flush therefore needs its own
 * SetPixelData before it. Scaling and encoding run as a job handed to RunAsync, and the stream is
 * written only after that job has produced all the bytes.
 */
#include "platform/graphics/BitmapEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <cmath>

#include "platform/graphics/BitmapDecoder.h"
#include "platform/storage/StorageWorker.h"

namespace Platform::Graphics::Imaging {

namespace {

constexpr double InchesPerMetre = 39.37007874015748;

bool IsInstalled(BitmapCodecId id) {
    // The length is passed along because a string_view need not end in a null byte.
    const QByteArray name(id.format.data(), static_cast<qsizetype>(id.format.size()));
    return QImageWriter::supportedImageFormats().contains(name);
}

}  // namespace

Async::Task<std::shared_ptr<BitmapEncoder>> BitmapEncoder::CreateAsync(
    BitmapCodecId encoderId, std::shared_ptr<Storage::Streams::IRandomAccessStream> stream) {
    if (!stream)
        return Async::Task<std::shared_ptr<BitmapEncoder>>::FromException(
            std::make_exception_ptr(ArgumentNullException("stream")));
    if (!IsInstalled(encoderId))
        return Async::Task<std::shared_ptr<BitmapEncoder>>::FromException(
            std::make_exception_ptr(ArgumentException("No codec is installed for this encoder.", "encoderId")));
    return Async::Task<std::shared_ptr<BitmapEncoder>>::FromResult(std::make_shared<BitmapEncoder>(encoderId, std::move(stream)));
}

void BitmapEncoder::SetPixelData(BitmapPixelFormat pixelFormat, BitmapAlphaMode alphaMode, std::uint32_t width,
                                 std::uint32_t height, double dpiX, double dpiY, std::vector<std::uint8_t> pixels) {
    // The result is dropped here: the call comes before any field changes, so if it throws, the
    // picture set earlier stays whole.
    ToQImageFormat(pixelFormat, alphaMode);
    // The width bound keeps width * 4, the row length FlushAsync hands to QImage, within an int.
    // With both bounds the 64-bit product stays below 2^63, so the comparison cannot wrap.
    if (width == 0 || height == 0 || width > 0x7FFF'FFFFu / 4 || height > 0x7FFF'FFFFu ||
        static_cast<std::uint64_t>(width) * height * 4 != pixels.size()) {
        throw ArgumentException("The pixel data does not fit the given size.", "pixels");
    }
    _format = pixelFormat;
    _alpha = alphaMode;
    _width = width;
    _height = height;
    _dpiX = dpiX;
    _dpiY = dpiY;
    _pixels = std::move(pixels);
    _hasPixels = true;
}

Async::Task<void> BitmapEncoder::FlushAsync() {
    if (!_hasPixels) throw InvalidOperationException("The encoder has no pixel data to write.");
    auto stream = _stream;
    const std::string format(_codec.format);
    const QImage::Format layout = ToQImageFormat(_format, _alpha);
    const auto width = static_cast<int>(_width);
    const auto height = static_cast<int>(_height);
    // Each side falls back on its own: a transform of 200 by 0 on an 800 by 600 picture gives 200
    // by 600.
    const int scaledWidth = _transform.ScaledWidth() ? static_cast<int>(_transform.ScaledWidth()) : width;
    const int scaledHeight = _transform.ScaledHeight() ? static_cast<int>(_transform.ScaledHeight()) : height;
    const auto dpiX = _dpiX;
    const auto dpiY = _dpiY;
    // The pixels move into shared ownership, so the job keeps them alive and a later SetPixelData
    // cannot disturb it.
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::move(_pixels));
    _hasPixels = false;
    // A named lambda and task: g++ 12 destroys the captures of a lambda made inside a co_await expression twice.
    auto encode = [=] {
        // QImage does not copy this buffer, so the captured pixels must outlive the image.
        QImage image(pixels->data(), width, height, width * 4, layout);
        if (scaledWidth != width || scaledHeight != height) {
            image = image.scaled(scaledWidth, scaledHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // Qt keeps the resolution in whole dots per metre: 96 dpi becomes 3779.53, rounded to
        // 3780.
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX * InchesPerMetre)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY * InchesPerMetre)));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QByteArray::fromStdString(format));
        if (format == "jpeg") writer.setQuality(JpegQuality);
        if (!writer.write(image)) {
            throw ImagingException("The picture could not be encoded: " + writer.errorString().toStdString());
        }
        return bytes;
    };
    const auto encoding = Storage::Detail::RunAsync(std::move(encode));
    const QByteArray encoded = co_await encoding;
    const auto* data = reinterpret_cast<const std::uint8_t*>(encoded.constData());
    const auto writing =
        stream->WriteAsync(Storage::Streams::Buffer::FromBytes({data, static_cast<std::size_t>(encoded.size())}));
    co_await writing;
    const auto flushing = stream->FlushAsync();
    co_await flushing;
}

}  // namespace Platform::Graphics::Imaging
