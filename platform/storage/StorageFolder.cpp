/*
 * Creates, finds, lists and deletes files and folders under one path. Every async method copies
 * what it needs into a job and hands it to RunAsync, so the blocking calls run on the storage pool
 * and an exception comes out through the returned task instead of at the call. Names are validated
 * inside the job before they are joined to the folder path. CreateFile and CreateFolder turn the
 * collision option into system calls and return the path that was really used, which differs from
 * the wanted one when a unique name was generated.
 */
#include "platform/storage/StorageFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/core/Exceptions.h"
#include "platform/storage/StorageDetail.h"
#include "platform/storage/StorageWorker.h"

namespace Platform::Storage {

namespace {

// The folder must already exist; no parent is created here. The open calls serve only for their
// effect on disk, and the caller gets a path, not an open file.
std::filesystem::path CreateFile(const std::filesystem::path& folder, const std::string& name, CreationCollisionOption option) {
    Detail::RequireDirectory(folder);
    const auto path = folder / name;
    switch (option) {
    case CreationCollisionOption::FailIfExists:
        // Creation itself is the existence test, so two callers racing for one name cannot both
        // succeed.
        if (Detail::TryCreateExclusive(path, O_WRONLY).Get() < 0)
            throw IOException("Cannot create a file when that file already exists.");
        return path;
    case CreationCollisionOption::GenerateUniqueName: return Detail::CreateUniqueFile(folder, name, O_WRONLY).path;
    // O_TRUNC empties an existing file in place instead of deleting it, so it keeps its
    // permissions. OpenIfExists below leaves the content alone and adds an empty file only where
    // none exists.
    case CreationCollisionOption::ReplaceExisting: Detail::OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC); return path;
    case CreationCollisionOption::OpenIfExists: Detail::OpenFile(path, O_RDONLY | O_CREAT); return path;
    }
    // Each enumerator returns or throws above, so this is reached only by a number cast to the
    // enum.
    throw ArgumentOutOfRangeException("options");
}

// False means the name is taken, by a folder or by anything else; the caller decides whether that
// matters. Other failures, such as a missing parent, are thrown.
bool MakeDirectory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    if (errno == EEXIST) return false;
    Detail::ThrowForErrno(errno, path);
}

// stat follows symbolic links, so a link to a folder counts as one. A failing stat counts as no
// folder.
bool IsDirectory(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::filesystem::path CreateFolder(const std::filesystem::path& folder, const std::string& name, CreationCollisionOption option) {
    Detail::RequireDirectory(folder);
    const auto path = folder / name;
    switch (option) {
    case CreationCollisionOption::FailIfExists:
        if (!MakeDirectory(path)) throw IOException("Cannot create a file when that file already exists.");
        return path;
    case CreationCollisionOption::OpenIfExists:
        // An existing folder is accepted as it is, but a plain file under that name still raises
        // IOException.
        if (!MakeDirectory(path) && !IsDirectory(path)) throw IOException("Cannot create a file when that file already exists.");
        return path;
    case CreationCollisionOption::ReplaceExisting: {
        std::error_code error;
        // The whole old tree goes before the new folder is made. A missing path is no error for
        // remove_all, so this option also works when there is nothing to replace.
        std::filesystem::remove_all(path, error);
        if (error) Detail::ThrowForErrno(error.value(), path);
        // Fails if something took the name again after the removal.
        if (!MakeDirectory(path)) throw IOException("Cannot create a file when that file already exists.");
        return path;
    }
    case CreationCollisionOption::GenerateUniqueName:
        for (int n = 1; n <= Detail::MaxUniqueCandidates; ++n) {
            // mkdir tests and claims a candidate in one step, so no other process can slip in
            // between. When all candidates are taken the loop ends in IOException.
            auto candidate = folder / Detail::UniqueCandidate(name, n, false);
            if (MakeDirectory(candidate)) return candidate;
        }
        throw IOException("Cannot create a file when that file already exists.");
    }
    throw ArgumentOutOfRangeException("options");
}

}  // namespace

// _name is computed from _path, so _path has to stay declared before it. A path that ends in a
// separator has an empty filename and gives an empty name.
StorageFolder::StorageFolder(std::filesystem::path path) : _path(std::move(path)), _name(_path.filename().string()) {}

Async::Task<std::shared_ptr<StorageFile>> StorageFolder::CreateFileAsync(const std::string& desiredName,
                                                                         CreationCollisionOption option) const {
    // The captures are copies because the job may run after this folder object and the caller's
    // string are gone.
    return Detail::RunAsync([folder = _path, desiredName, option] {
        Detail::ValidateName(desiredName, "desiredName");
        return std::make_shared<StorageFile>(CreateFile(folder, desiredName, option));
    });
}

Async::Task<std::shared_ptr<StorageFile>> StorageFolder::GetFileAsync(const std::string& name) const {
    return Detail::RunAsync([folder = _path, name] {
        Detail::ValidateName(name, "name");
        const auto path = folder / name;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) Detail::ThrowForErrno(errno, path);
        // A folder or device under that name is reported as not found, just as if no file were
        // there.
        if (!S_ISREG(info.st_mode)) throw FileNotFoundException(path.string());
        return std::make_shared<StorageFile>(path);
    });
}

Async::Task<std::vector<std::shared_ptr<StorageFile>>> StorageFolder::GetFilesAsync() const {
    return Detail::RunAsync([folder = _path] {
        Detail::RequireDirectory(folder);
        std::vector<std::shared_ptr<StorageFile>> files;
        std::error_code error;
        // The error_code forms keep the iterator from throwing. A failure ends the loop, and the
        // check after it then throws, so a partial list is not returned.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            // A separate error code, so that an entry whose kind cannot be read is skipped without
            // ending the listing.
            std::error_code kindError;
            if (it->is_regular_file(kindError)) files.push_back(std::make_shared<StorageFile>(it->path()));
        }
        if (error) Detail::ThrowForErrno(error.value(), folder);
        // Directory iteration has no defined order; sorting makes the result repeatable.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
        return files;
    });
}

Async::Task<std::shared_ptr<StorageFolder>> StorageFolder::CreateFolderAsync(const std::string& desiredName,
                                                                             CreationCollisionOption option) const {
    return Detail::RunAsync([folder = _path, desiredName, option] {
        Detail::ValidateName(desiredName, "desiredName");
        return std::make_shared<StorageFolder>(CreateFolder(folder, desiredName, option));
    });
}

Async::Task<std::shared_ptr<StorageFolder>> StorageFolder::GetFolderAsync(const std::string& name) const {
    return Detail::RunAsync([folder = _path, name] {
        Detail::ValidateName(name, "name");
        const auto path = folder / name;
        Detail::RequireDirectory(path);
        return std::make_shared<StorageFolder>(path);
    });
}

Async::Task<void> StorageFolder::DeleteAsync(StorageDeleteOption) const {
    return Detail::RunAsync([folder = _path] {
        // Has to come before the removal: remove_all takes a missing path as success and would
        // delete a plain file too.
        Detail::RequireDirectory(folder);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (error) Detail::ThrowForErrno(error.value(), folder);
    });
}

}  // namespace Platform::Storage
