#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/storage/StorageFile.h"
#include "platform/xaml/Foundation.h"

namespace Halvo::Utils::Image {

// Compresses JPEG and PNG pictures to a limit on the long side into the temporary folder's subfolder "temp",
// keeping their format and file name.
class ImageHandleHelper {
public:
    ImageHandleHelper() = default;

    // The new file, or null when encoding failed (the file then stays, empty or partly written). A file type
    // with neither "jpg" nor "png" in it (case matters) raises ArgumentException before anything is written;
    // a source that cannot be opened or decoded fails with the platform's error.
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::StorageFile>> CompressImageAsync(
        std::shared_ptr<Platform::Storage::StorageFile> fileToHandle, std::uint32_t scaledLong);

    // Removes the subfolder "temp" with everything in it; FileNotFoundException when there is none.
    static Platform::Async::Task<void> DeleteTempFile();

private:
    friend struct ImageHandleHelperTestAccess;

    static Platform::Async::Task<std::shared_ptr<Platform::Storage::StorageFile>> GetTempFile(std::string fileName);
    // A near-square picture becomes exactly square at the limit; otherwise a long side above the limit is scaled
    // down to it, both sides truncated.
    static Platform::Xaml::Size GetCompressedSize(std::uint32_t scaledLong, std::uint32_t width, std::uint32_t height);
};

}  // namespace Halvo::Utils::Image
