/*
 * Shrinks a picture by decoding it, working out a target size and encoding the pixels again into a
 * new file in a temporary subfolder. Everything that can reject the input, which is opening, type
 * check and decoding, comes before the output file is created, so such a failure leaves no file
 * behind. Only errors of the encoding step turn into a null result; the others leave through the
 * task. Two scope guards keep both streams open until the work is over.
 */
#include "utility/image/ImageHandleHelper.h"

#include <cstdlib>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/graphics/BitmapDecoder.h"
#include "platform/graphics/BitmapEncoder.h"
#include "platform/storage/ApplicationData.h"
#include "utility/image/StreamCloser.h"

namespace Halvo::Utils::Image {

using namespace Platform::Graphics::Imaging;
using Platform::Storage::ApplicationData;
using Platform::Storage::CreationCollisionOption;
using Platform::Storage::StorageFile;

Platform::Xaml::Size ImageHandleHelper::GetCompressedSize(std::uint32_t scaledLong, std::uint32_t width, std::uint32_t height) {
    // The unsigned subtraction may wrap, and the cast turns it back into a signed distance: 1000
    // by 1005 gives -5. That is under 10, so with a limit of 800 the result is 800 by 800.
    const auto difference = static_cast<std::int32_t>(width - height);
    if (std::abs(static_cast<std::int64_t>(difference)) < 10) return {double(scaledLong), double(scaledLong)};
    double scale = 0;
    if (width > height && width > scaledLong) {
        // 4000 by 3000 with a limit of 1000 gives a scale of 0.25 and so 1000 by 750.
        scale = static_cast<double>(scaledLong) / width;
    } else if (height > width && height > scaledLong) {
        scale = static_cast<double>(scaledLong) / height;
    } else {
        return {double(width), double(height)};
    }
    return {double(static_cast<std::uint32_t>(width * scale)), double(static_cast<std::uint32_t>(height * scale))};
}

Platform::Async::Task<std::shared_ptr<StorageFile>> ImageHandleHelper::GetTempFile(std::string fileName) {
    const auto folder =
        co_await ApplicationData::Current()->TemporaryFolder()->CreateFolderAsync("temp", CreationCollisionOption::OpenIfExists);
    // A unique name lets pictures with equal names live side by side, so the returned file's name
    // can differ from the one asked for.
    co_return co_await folder->CreateFileAsync(fileName, CreationCollisionOption::GenerateUniqueName);
}

Platform::Async::Task<void> ImageHandleHelper::DeleteTempFile() {
    const auto folder = co_await ApplicationData::Current()->TemporaryFolder()->GetFolderAsync("temp");
    co_await folder->DeleteAsync();
}

Platform::Async::Task<std::shared_ptr<StorageFile>> ImageHandleHelper::CompressImageAsync(
    std::shared_ptr<StorageFile> fileToHandle, std::uint32_t scaledLong) {
    if (!fileToHandle) throw Platform::ArgumentNullException("fileToHandle");
    Detail::StreamCloser sourceCloser;
    const auto source = co_await fileToHandle->OpenAsync(Platform::Storage::FileAccessMode::Read);
    sourceCloser.Hold(source);

    const std::string type = fileToHandle->FileType();
    std::optional<BitmapCodecId> encoderId;
    if (type.find("jpg") != std::string::npos) {
        encoderId = BitmapEncoder::JpegEncoderId();
    } else if (type.find("png") != std::string::npos) {
        encoderId = BitmapEncoder::PngEncoderId();
    } else {
        throw Platform::ArgumentException("Value does not fall within the expected range.");
    }

    const auto decoder = co_await BitmapDecoder::CreateAsync(source);
    const auto pixelData = co_await decoder->GetPixelDataAsync();
    const auto size = GetCompressedSize(scaledLong, decoder->PixelWidth(), decoder->PixelHeight());

    const auto output = co_await GetTempFile(fileToHandle->Name());
    Detail::StreamCloser outputCloser;
    const auto stream = co_await output->OpenAsync(Platform::Storage::FileAccessMode::ReadWrite);
    outputCloser.Hold(stream);

    bool encoded = true;
    try {
        const auto encoder = co_await BitmapEncoder::CreateAsync(*encoderId, stream);
        encoder->BitmapTransform().ScaledWidth(static_cast<std::uint32_t>(size.Width));
        encoder->BitmapTransform().ScaledHeight(static_cast<std::uint32_t>(size.Height));
        // The pixels are passed in with their original dimensions, since they are unscaled; the
        // transform set above resizes them when the encoder flushes.
        encoder->SetPixelData(decoder->BitmapPixelFormat(), decoder->BitmapAlphaMode(), decoder->PixelWidth(),
                              decoder->PixelHeight(), decoder->DpiX(), decoder->DpiY(), pixelData->DetachPixelData());
        co_await encoder->FlushAsync();
    } catch (...) {
        encoded = false;
    }
    co_return encoded ? output : nullptr;
}

}  // namespace Halvo::Utils::Image
