#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/core/DateTime.h"
#include "platform/storage/FileRandomAccessStream.h"
#include "platform/storage/IRandomAccessStream.h"

namespace Platform::Storage {

class StorageFolder;

enum class NameCollisionOption { GenerateUniqueName, ReplaceExisting, FailIfExists };

// There is no recycle bin here: both options delete for good.
enum class StorageDeleteOption { Default, PermanentDelete };

struct BasicProperties {
    std::uint64_t Size = 0;
    DateTime DateModified;  // universal time
};

// A file by its path. Operations run off the calling thread; a file that is gone raises FileNotFoundException
// through the task, a name that would leave the folder raises ArgumentException.
class StorageFile {
public:
    explicit StorageFile(std::filesystem::path path);

    const std::string& Name() const { return _name; }
    std::string Path() const { return _path.string(); }
    // The extension with its dot (".log"), or empty; a leading dot alone does not start one.
    std::string FileType() const;

    Async::Task<std::shared_ptr<Streams::IRandomAccessStream>> OpenReadAsync() const;
    Async::Task<std::shared_ptr<Streams::IRandomAccessStream>> OpenAsync(FileAccessMode mode) const;

    Async::Task<std::shared_ptr<StorageFile>> CopyAsync(const StorageFolder& destinationFolder) const;
    Async::Task<std::shared_ptr<StorageFile>> CopyAsync(const StorageFolder& destinationFolder,
                                                        const std::string& desiredNewName) const;
    Async::Task<std::shared_ptr<StorageFile>> CopyAsync(const StorageFolder& destinationFolder, const std::string& desiredNewName,
                                                        NameCollisionOption option) const;

    // Gives the file another name in its folder, in one step: with ReplaceExisting a file of that name is
    // replaced whole, never left half-written. Yields the file under its new name; this object keeps the old path.
    Async::Task<std::shared_ptr<StorageFile>> RenameAsync(const std::string& desiredName, NameCollisionOption option) const;

    Async::Task<void> DeleteAsync(StorageDeleteOption option = StorageDeleteOption::Default) const;
    Async::Task<BasicProperties> GetBasicPropertiesAsync() const;

    const std::filesystem::path& FullPath() const { return _path; }

private:
    std::filesystem::path _path;
    std::string _name;
};

}  // namespace Platform::Storage
