/*
 * Decodes a picture, scales it by a size rule and writes the pixels as a JPEG into the temporary
 * folder. Both public methods run the same coroutine and differ in the rule, in what happens when
 * the file name is taken, and in error handling. The rule's result serves twice, as the decoder's
 * scaling and as the encoder's dimensions, so a rule must always set both sides.
 */
#include "utility/image/BitmapHandleHelper.h"

#include <algorithm>
#include <exception>

#include "platform/core/Exceptions.h"
#include "platform/graphics/BitmapDecoder.h"
#include "platform/graphics/BitmapEncoder.h"
#include "platform/storage/ApplicationData.h"
#include "utility/debug/Logger.h"
#include "utility/image/StreamCloser.h"

namespace Halvo::Utils::Image {

using namespace Platform::Graphics::Imaging;
using Platform::Storage::ApplicationData;
using Platform::Storage::CreationCollisionOption;
using Platform::Storage::StorageFile;

namespace {

using SizeRule = BitmapTransform (*)(std::uint32_t width, std::uint32_t height, std::uint32_t a, std::uint32_t b);

// Each side takes the smaller value, so 800x600 limited to 1000x500 becomes 800x500 and looks
// flattened.
BitmapTransform EachSideLimited(std::uint32_t width, std::uint32_t height, std::uint32_t expWidth, std::uint32_t expHeight) {
    BitmapTransform transform;
    transform.ScaledWidth(std::min(expWidth, width));
    transform.ScaledHeight(std::min(expHeight, height));
    return transform;
}

// The unnamed last parameter only fits the function to SizeRule. With a limit of 1000, 4000x3000
// has scale 0.25 and becomes 1000x750.
BitmapTransform LongSideLimited(std::uint32_t width, std::uint32_t height, std::uint32_t longSize, std::uint32_t) {
    BitmapTransform transform;
    // Set even when nothing is scaled, because the encoder reads its dimensions from the
    // transform.
    transform.ScaledWidth(width);
    transform.ScaledHeight(height);
    const bool wide = width > height;
    const std::uint32_t longSide = wide ? width : height;
    if (longSide > longSize) {
        // The cast keeps the fraction; integer division would give 0 here. The short side is then
        // rounded down, so 1000x333 limited to 500 becomes 500x166.
        const double scale = static_cast<double>(longSize) / longSide;
        const auto shortSide = static_cast<std::uint32_t>((wide ? height : width) * scale);
        transform.ScaledWidth(wide ? longSize : shortSide);
        transform.ScaledHeight(wide ? shortSide : longSize);
    }
    return transform;
}

// The parameters are taken by value so that the coroutine owns them across its suspensions.
Platform::Async::Task<std::shared_ptr<StorageFile>> Resize(std::shared_ptr<StorageFile> file, SizeRule rule, std::uint32_t a,
                                                           std::uint32_t b, CreationCollisionOption collision) {
    if (!file) throw Platform::ArgumentNullException("file");
    Detail::StreamCloser sourceCloser;
    const auto source = co_await file->OpenReadAsync();
    sourceCloser.Hold(source);
    const auto decoder = co_await BitmapDecoder::CreateAsync(source);
    const BitmapTransform transform = rule(decoder->PixelWidth(), decoder->PixelHeight(), a, b);
    // The orientation tag is not applied, so the limits count for width and height as stored.
    const auto pixelData =
        co_await decoder->GetPixelDataAsync(BitmapPixelFormat::Rgba8, BitmapAlphaMode::Straight, transform,
                                            ExifOrientationMode::IgnoreExifOrientation, ColorManagementMode::DoNotColorManage);

    // Created only after the pixels are in memory, so a source that cannot be decoded does not
    // replace an earlier result.
    const auto output = co_await ApplicationData::Current()->TemporaryFolder()->CreateFileAsync("temp.jpg", collision);
    Detail::StreamCloser outputCloser;
    const auto stream = co_await output->OpenAsync(Platform::Storage::FileAccessMode::ReadWrite);
    outputCloser.Hold(stream);
    const auto encoder = co_await BitmapEncoder::CreateAsync(BitmapEncoder::JpegEncoderId(), stream);
    // Pixel format, alpha mode and dimensions must repeat those of the decoding call, since the
    // buffer itself is plain bytes.
    encoder->SetPixelData(BitmapPixelFormat::Rgba8, BitmapAlphaMode::Straight, transform.ScaledWidth(), transform.ScaledHeight(),
                          100.0, 100.0, pixelData->DetachPixelData());
    co_await encoder->FlushAsync();
    co_return output;
}

}  // namespace

Platform::Async::Task<std::shared_ptr<StorageFile>> BitmapHandleHelper::ResizeImageHard(std::shared_ptr<StorageFile> file,
                                                                                        std::uint32_t expWidth,
                                                                                        std::uint32_t expHeight) {
    // A later call replaces the file under the same name, so a caller should be done with one
    // result before asking for the next.
    return Resize(std::move(file), EachSideLimited, expWidth, expHeight, CreationCollisionOption::ReplaceExisting);
}

Platform::Async::Task<std::shared_ptr<StorageFile>> BitmapHandleHelper::ResizeImage(std::shared_ptr<StorageFile> srcFile,
                                                                                    std::uint32_t longSize) {
    std::exception_ptr error;
    try {
        // The co_await has to stand inside the try: a task returned unawaited would carry its
        // failure past the handler.
        co_return co_await Resize(std::move(srcFile), LongSideLimited, longSize, 0, CreationCollisionOption::GenerateUniqueName);
    } catch (...) {
        error = std::current_exception();
    }
    // Not waited for: the log entry is a side effect of the failure.
    Debug::Logger::LogAsync(error, "", "", "");
    co_return nullptr;
}

}  // namespace Halvo::Utils::Image
