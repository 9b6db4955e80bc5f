/*
 * Looks up a file or folder by name and turns an exception into a null pointer. Nothing is logged,
 * so a caller cannot tell a missing item from a refused one.
 */
#include "utility/data/StorageFileExtension.h"

namespace Halvo::Utils::Data {

using Platform::Storage::StorageFile;
using Platform::Storage::StorageFolder;

Platform::Async::Task<std::shared_ptr<StorageFile>> StorageFileExtension::TryGetFileAsync(std::shared_ptr<StorageFolder> folder,
                                                                                          std::string fileName) {
    try {
        if (!folder) co_return nullptr;
        // Awaited inside the try, so an error that surfaces on completion also reaches the
        // handler.
        co_return co_await folder->GetFileAsync(fileName);
    } catch (...) {
    }
    co_return nullptr;
}

Platform::Async::Task<std::shared_ptr<StorageFolder>> StorageFileExtension::TryGetFolderAsync(
    std::shared_ptr<StorageFolder> folder, std::string folderName) {
    try {
        if (!folder) co_return nullptr;
        co_return co_await folder->GetFolderAsync(folderName);
    } catch (...) {
    }
    co_return nullptr;
}

}  // namespace Halvo::Utils::Data
