#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/storage/StorageFile.h"

namespace Platform::Storage {

enum class CreationCollisionOption { GenerateUniqueName, ReplaceExisting, FailIfExists, OpenIfExists };

// A folder by its path. Names given to it are single names inside it: a separator, NUL, "." or ".." or an
// empty name raises ArgumentException. A generated unique name is "name (2).ext", "name (3).ext" and so on.
class StorageFolder {
public:
    explicit StorageFolder(std::filesystem::path path);

    const std::string& Name() const { return _name; }
    std::string Path() const { return _path.string(); }
    const std::filesystem::path& FullPath() const { return _path; }

    Async::Task<std::shared_ptr<StorageFile>> CreateFileAsync(
        const std::string& desiredName, CreationCollisionOption option = CreationCollisionOption::FailIfExists) const;
    Async::Task<std::shared_ptr<StorageFile>> GetFileAsync(const std::string& name) const;
    Async::Task<std::vector<std::shared_ptr<StorageFile>>> GetFilesAsync() const;

    Async::Task<std::shared_ptr<StorageFolder>> CreateFolderAsync(
        const std::string& desiredName, CreationCollisionOption option = CreationCollisionOption::FailIfExists) const;
    Async::Task<std::shared_ptr<StorageFolder>> GetFolderAsync(const std::string& name) const;

    // Removes the folder with everything in it.
    Async::Task<void> DeleteAsync(StorageDeleteOption option = StorageDeleteOption::Default) const;

private:
    std::filesystem::path _path;
    std::string _name;
};

}  // namespace Platform::Storage
