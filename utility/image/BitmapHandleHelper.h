#pragma once

#include <cstdint>
#include <memory>

#include "platform/async/Task.h"
#include "platform/storage/StorageFile.h"

namespace Halvo::Utils::Image {

// Resizes any picture Qt's image plugins read into a JPEG "temp.jpg" (100 DPI) at the root of the temporary
// folder.
class BitmapHandleHelper {
public:
    BitmapHandleHelper() = default;

    // Each side limited on its own (never enlarged, the aspect ratio not kept); replaces the last "temp.jpg".
    // Errors fail the operation.
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::StorageFile>> ResizeImageHard(
        std::shared_ptr<Platform::Storage::StorageFile> file, std::uint32_t expWidth, std::uint32_t expHeight);

    // The long side (the height of a square) limited to `longSize`, the aspect ratio kept; a new file under a
    // generated name each time. Null on any failure, which goes to the error log.
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::StorageFile>> ResizeImage(
        std::shared_ptr<Platform::Storage::StorageFile> srcFile, std::uint32_t longSize);
};

}  // namespace Halvo::Utils::Image
