#pragma once

#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/storage/StorageFolder.h"

namespace Halvo::Utils::Data {

// Look-ups that yield nothing instead of failing, whatever the failure (a missing item, an invalid name, no
// access, no folder).
class StorageFileExtension {
public:
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::StorageFile>> TryGetFileAsync(
        std::shared_ptr<Platform::Storage::StorageFolder> folder, std::string fileName);
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::StorageFolder>> TryGetFolderAsync(
        std::shared_ptr<Platform::Storage::StorageFolder> folder, std::string folderName);
};

}  // namespace Halvo::Utils::Data
