/*
 * Checks decoding and encoding of pictures held in memory streams, with Qt's own image classes as
 * the independent other side. For decoding, Qt writes the bytes, StreamOf puts them into a stream
 * and the decoder reads them; for encoding, the encoder fills a stream, Contents takes the bytes
 * out and Qt reads them. Await waits for each asynchronous call, so the steps run in order. A PNG
 * put together by hand tests the limit on the number of pixels.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/BitmapDecoder.h"
#include "platform/graphics/BitmapEncoder.h"
#include "platform/storage/InMemoryRandomAccessStream.h"
#include "tests/support/Await.h"

using namespace Platform::Graphics::Imaging;
using Platform::Storage::Streams::Buffer;
using Platform::Storage::Streams::InMemoryRandomAccessStream;
using TestSupport::Await;

namespace {

std::shared_ptr<InMemoryRandomAccessStream> StreamOf(const std::string& bytes) {
    auto stream = std::make_shared<InMemoryRandomAccessStream>();
    Await(stream->WriteAsync(Buffer::FromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})));
    // The stream is rewound so that the decoder starts at the first byte and not behind what was
    // just written.
    stream->Seek(0);
    return stream;
}

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

std::string Contents(const std::shared_ptr<InMemoryRandomAccessStream>& stream) {
    stream->Seek(0);
    const auto read =
        Await(stream->ReadAsync(Buffer(static_cast<std::uint32_t>(stream->Size())), static_cast<std::uint32_t>(stream->Size()),
                                Platform::Storage::Streams::InputStreamOptions::None));
    return {reinterpret_cast<const char*>(read.Data()), read.Length()};
}

// A 2 x 1 picture: a half-transparent red pixel and an opaque blue one.
QImage TwoPixels() {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 128));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // Qt stores dots per metre as an integer: 150 / 0.0254 is 5905.5, rounded to 5906. Reading it
    // back gives about 150.01, which is why the test allows a tolerance.
    image.setDotsPerMeterX(5906);  // 150 DPI
    image.setDotsPerMeterY(5906);
    return image;
}

TEST(BitmapDecoderTest, HandsOverPixelsInTheAskedLayout) {
    const auto decoder = Await(BitmapDecoder::CreateAsync(StreamOf(Encoded(TwoPixels(), "PNG"))));
    EXPECT_EQ(decoder->PixelWidth(), 2u);
    EXPECT_EQ(decoder->PixelHeight(), 1u);
    EXPECT_NEAR(decoder->DpiX(), 150.0, 0.1);
    EXPECT_EQ(decoder->BitmapAlphaMode(), BitmapAlphaMode::Straight);

    // Called without arguments, the decoder gives blue, green, red, alpha, so the red pixel reads
    // 0, 0, 255, 128. The colour is not multiplied by its alpha.
    EXPECT_EQ(Await(decoder->GetPixelDataAsync())->DetachPixelData(),
              (std::vector<std::uint8_t>{0, 0, 255, 128, 255, 0, 0, 255}));
    const auto rgba =
        Await(decoder->GetPixelDataAsync(BitmapPixelFormat::Rgba8, BitmapAlphaMode::Straight, BitmapTransform(),
                                         ExifOrientationMode::IgnoreExifOrientation, ColorManagementMode::DoNotColorManage));
    EXPECT_EQ(rgba->DetachPixelData(), (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 0, 255, 255}));
    // Detaching hands the bytes over, so a second call finds nothing left.
    EXPECT_TRUE(rgba->DetachPixelData().empty());
}

TEST(BitmapDecoderTest, ScalesToTheTransformsSize) {
    // The image is never filled, which does no harm because only the size of the result is
    // compared. RGB32 has no alpha channel, hence the Ignore mode.
    const auto decoder = Await(BitmapDecoder::CreateAsync(StreamOf(Encoded(QImage(40, 30, QImage::Format_RGB32), "BMP"))));
    EXPECT_EQ(decoder->BitmapAlphaMode(), BitmapAlphaMode::Ignore);
    BitmapTransform transform;
    // Width and height are scaled independently: 40 x 30 becomes 7 x 50, and four bytes a pixel
    // make 1400 bytes.
    transform.ScaledWidth(7);
    transform.ScaledHeight(50);
    const auto pixels =
        Await(decoder->GetPixelDataAsync(BitmapPixelFormat::Bgra8, BitmapAlphaMode::Ignore, transform,
                                         ExifOrientationMode::IgnoreExifOrientation, ColorManagementMode::DoNotColorManage));
    EXPECT_EQ(pixels->DetachPixelData().size(), 7u * 50u * 4u);
}

// The checksum that PNG puts behind each chunk, worked out bit by bit. The term 0u - (crc & 1u) is
// all ones when the low bit is set and zero otherwise, so the polynomial is mixed in without a
// branch. Reading the bytes as unsigned char keeps values above 127 from being sign-extended.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 20000 is 0x4E20 and becomes 00 00 4E 20.
std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

TEST(BitmapDecoderTest, RefusesWhatIsNoPictureAndPicturesAboveThePixelBound) {
    EXPECT_THROW(Await(BitmapDecoder::CreateAsync(StreamOf("plain text, no picture"))), ImagingException);
    EXPECT_THROW(Await(BitmapDecoder::CreateAsync(StreamOf(""))), ImagingException);
    EXPECT_THROW(Await(BitmapDecoder::CreateAsync(nullptr)), Platform::ArgumentNullException);

    // A PNG whose header claims 20000 x 20000 pixels; an empty data chunk behind it is all the reader needs to see.
    const std::string header = "IHDR" + BigEndian(20000) + BigEndian(20000) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string data = "IDAT";
    // The 13 counts two four-byte sizes and five more bytes, without the chunk's name; the
    // checksum does cover the name.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + header + BigEndian(Crc32(header)) +
                            BigEndian(0) + data + BigEndian(Crc32(data));
    // Data that is no picture raises the same exception type, so only the message proves that the
    // pixel bound was the reason.
    try {
        Await(BitmapDecoder::CreateAsync(StreamOf(png)));
        ADD_FAILURE() << "a picture above the bound was decoded";
    } catch (const ImagingException& e) {
        EXPECT_EQ(std::string(e.what()), "The picture has too many pixels to decode.");
    }
}

TEST(BitmapEncoderTest, WritesTheCodecsFormatScaledWithTheDpi) {
    auto stream = std::make_shared<InMemoryRandomAccessStream>();
    const auto encoder = Await(BitmapEncoder::CreateAsync(BitmapEncoder::PngEncoderId(), stream));
    // The target size is set on the encoder's own transform, which is changed in place; the pixels
    // handed over below are still 2 x 1.
    encoder->BitmapTransform().ScaledWidth(4);
    encoder->BitmapTransform().ScaledHeight(3);
    encoder->SetPixelData(BitmapPixelFormat::Rgba8, BitmapAlphaMode::Straight, 2, 1, 100.0, 100.0,
                          {255, 0, 0, 128, 0, 0, 255, 255});
    Await(encoder->FlushAsync());
    const std::string bytes = Contents(stream);
    const QImage written = QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(4, 3));
    // An inch is 0.0254 m, so this turns Qt's dots per metre back into DPI.
    EXPECT_NEAR(written.dotsPerMeterX() * 0.0254, 100.0, 0.1);
    EXPECT_EQ(qAlpha(written.pixel(0, 0)), 128);
    EXPECT_EQ(qRed(written.pixel(0, 0)), 255);
}

TEST(BitmapEncoderTest, RefusesPixelsThatDoNotFitAndAFlushWithoutThem) {
    auto stream = std::make_shared<InMemoryRandomAccessStream>();
    const auto encoder = Await(BitmapEncoder::CreateAsync(BitmapEncoder::JpegEncoderId(), stream));
    // 2 x 2 pixels of four bytes need 16 bytes, and 15 are given.
    EXPECT_THROW(
        encoder->SetPixelData(BitmapPixelFormat::Rgba8, BitmapAlphaMode::Straight, 2, 2, 96, 96, std::vector<std::uint8_t>(15)),
        Platform::ArgumentException);
    // No bytes would match a 0 x 0 picture exactly, yet an empty size is refused as well.
    EXPECT_THROW(encoder->SetPixelData(BitmapPixelFormat::Rgba8, BitmapAlphaMode::Straight, 0, 0, 96, 96, {}),
                 Platform::ArgumentException);
    // The refused calls left no pixels behind, so flushing fails, and it does so before a byte
    // reaches the stream.
    EXPECT_THROW(Await(encoder->FlushAsync()), Platform::InvalidOperationException);
    EXPECT_EQ(stream->Size(), 0u);
    EXPECT_THROW(Await(BitmapEncoder::CreateAsync(BitmapCodecId{"no-such-codec"}, stream)), Platform::ArgumentException);
}

}  // namespace
