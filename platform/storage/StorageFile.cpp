/*
 * Carries out file operations on a stored path, without holding the file open between calls. The
 * asynchronous methods copy the path and their arguments into a task, so the StorageFile need not
 * outlive it, and a file that is gone shows up only when the task runs. Copies go through
 * CopyFile, which picks the target by collision option and fills it with FillOrRemove; renames are
 * left to the kernel and move no content.
 */
#include "platform/storage/StorageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/storage/StorageDetail.h"
#include "platform/storage/StorageFolder.h"
#include "platform/storage/StorageWorker.h"

namespace Platform::Storage {

namespace {

// Copies from the current offsets of both descriptors in chunks, so memory use does not grow with
// the file. The paths serve only to report an error for the side that failed.
void CopyContent(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(from, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            Detail::ThrowForErrno(errno, source);
        }
        if (got == 0) return;
        Detail::WriteAll(to, chunk, static_cast<std::size_t>(got), target);
    }
}

// Fills a new file and removes it again when the copy fails half-way.
void FillOrRemove(Detail::FileDescriptor& target, const std::filesystem::path& targetPath, int source,
                  const std::filesystem::path& sourcePath) {
    try {
        CopyContent(source, target.Get(), sourcePath, targetPath);
    } catch (...) {
        target.Reset();
        ::unlink(targetPath.c_str());
        // Passes on the error of the copy itself. A failed unlink is not reported, so it cannot
        // hide the cause.
        throw;
    }
}

std::filesystem::path CopyFile(const std::filesystem::path& source, const std::filesystem::path& folder, const std::string& name,
                               NameCollisionOption option) {
    // Opening the source and checking the folder come first, so that a missing one fails before a
    // target is created.
    auto from = Detail::OpenFile(source, O_RDONLY);
    Detail::RequireDirectory(folder);
    const auto target = folder / name;
    switch (option) {
    case NameCollisionOption::FailIfExists: {
        auto to = Detail::TryCreateExclusive(target, O_WRONLY);
        if (to.Get() < 0) throw IOException("Cannot create a file when that file already exists.");
        FillOrRemove(to, target, from.Get(), source);
        return target;
    }
    case NameCollisionOption::GenerateUniqueName: {
        auto created = Detail::CreateUniqueFile(folder, name, O_WRONLY);
        FillOrRemove(created.fd, created.path, from.Get(), source);
        // May differ from folder / name, so callers must use the returned path.
        return created.path;
    }
    case NameCollisionOption::ReplaceExisting: {
        // The old file stays whole until the new content is complete.
        static std::atomic<unsigned> counter{0};
        // Staging in the target folder lets the final rename replace the old file in one step,
        // which would not work across file systems. Process id and counter keep parallel copies
        // apart: "a.txt" in process 123 may be staged as ".a.txt.copy-123-0".
        auto staging = Detail::CreateUniqueFile(
            folder, "." + name + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++), O_WRONLY);
        FillOrRemove(staging.fd, staging.path, from.Get(), source);
        staging.fd.Reset();
        if (::rename(staging.path.c_str(), target.c_str()) != 0) {
            // Saved because unlink may overwrite errno.
            const int error = errno;
            ::unlink(staging.path.c_str());
            Detail::ThrowForErrno(error, target);
        }
        return target;
    }
    }
    // Reached only by a value outside the three named options.
    throw ArgumentOutOfRangeException("option");
}

}  // namespace

// _name is built from the member _path, since the parameter has been moved from. This relies on
// _path being declared before _name.
StorageFile::StorageFile(std::filesystem::path path) : _path(std::move(path)), _name(_path.filename().string()) {}

// "a.tar.gz" gives ".gz", ".profile" gives an empty string.
std::string StorageFile::FileType() const {
    const auto dot = _name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return _name.substr(dot);
}

Async::Task<std::shared_ptr<Streams::IRandomAccessStream>> StorageFile::OpenReadAsync() const {
    return OpenAsync(FileAccessMode::Read);
}

Async::Task<std::shared_ptr<Streams::IRandomAccessStream>> StorageFile::OpenAsync(FileAccessMode mode) const {
    // The explicit return type converts the concrete stream pointer to the interface pointer the
    // task yields.
    return Detail::RunAsync([path = _path, mode]() -> std::shared_ptr<Streams::IRandomAccessStream> {
        return Streams::FileRandomAccessStream::Open(path, mode);
    });
}

Async::Task<std::shared_ptr<StorageFile>> StorageFile::CopyAsync(const StorageFolder& destinationFolder) const {
    // Keeps the present name and fails if the folder already has an entry of that name.
    return CopyAsync(destinationFolder, _name, NameCollisionOption::FailIfExists);
}

Async::Task<std::shared_ptr<StorageFile>> StorageFile::CopyAsync(const StorageFolder& destinationFolder,
                                                                 const std::string& desiredNewName) const {
    return CopyAsync(destinationFolder, desiredNewName, NameCollisionOption::FailIfExists);
}

Async::Task<std::shared_ptr<StorageFile>> StorageFile::CopyAsync(const StorageFolder& destinationFolder,
                                                                 const std::string& desiredNewName,
                                                                 NameCollisionOption option) const {
    // The folder's path is captured, not the reference, which may no longer be valid when the task
    // runs.
    return Detail::RunAsync([source = _path, folder = destinationFolder.FullPath(), desiredNewName, option] {
        // Checked before any file is touched, and inside the task, so a bad name does not throw at
        // the call.
        Detail::ValidateName(desiredNewName, "desiredNewName");
        return std::make_shared<StorageFile>(CopyFile(source, folder, desiredNewName, option));
    });
}

Async::Task<std::shared_ptr<StorageFile>> StorageFile::RenameAsync(const std::string& desiredName,
                                                                   NameCollisionOption option) const {
    return Detail::RunAsync([source = _path, desiredName, option] {
        Detail::ValidateName(desiredName, "desiredName");
        const auto folder = source.parent_path();
        if (option == NameCollisionOption::ReplaceExisting) {
            const auto target = folder / desiredName;
            if (::rename(source.c_str(), target.c_str()) != 0) Detail::ThrowForErrno(errno, target);
            return std::make_shared<StorageFile>(target);
        }
        // FailIfExists gets a single try with the plain name. GenerateUniqueName goes on: if
        // "a.txt" is taken, "a (2).txt" is next.
        const int candidates = option == NameCollisionOption::GenerateUniqueName ? Detail::MaxUniqueCandidates : 1;
        for (int n = 1; n <= candidates; ++n) {
            const auto target = folder / Detail::UniqueCandidate(desiredName, n, true);
            // RENAME_NOREPLACE makes the check and the rename one step. Looking first and then
            // calling plain rename could overwrite a file created in between.
            if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
                return std::make_shared<StorageFile>(target);
            // Only a taken name is worth another candidate; other errors end the attempt.
            if (errno != EEXIST) Detail::ThrowForErrno(errno, target);
        }
        throw IOException("Cannot create a file when that file already exists.");
    });
}

Async::Task<void> StorageFile::DeleteAsync(StorageDeleteOption) const {
    return Detail::RunAsync([path = _path] {
        struct stat info {};
        // lstat looks at the link itself, so a symbolic link to a directory is removed as a link
        // instead of being refused as a directory.
        if (::lstat(path.c_str(), &info) != 0) Detail::ThrowForErrno(errno, path);
        if (S_ISDIR(info.st_mode)) throw FileNotFoundException(path.string());
        if (::unlink(path.c_str()) != 0) Detail::ThrowForErrno(errno, path);
    });
}

Async::Task<BasicProperties> StorageFile::GetBasicPropertiesAsync() const {
    return Detail::RunAsync([path = _path] {
        struct stat info {};
        // Unlike the delete, stat follows links: size and time are those of the file the link
        // points to.
        if (::stat(path.c_str(), &info) != 0) Detail::ThrowForErrno(errno, path);
        if (S_ISDIR(info.st_mode)) throw FileNotFoundException(path.string());
        BasicProperties properties;
        properties.Size = static_cast<std::uint64_t>(info.st_size);
        // Adds the time since the Unix epoch in ticks of 100 ns. The division cuts off the
        // remainder: 1250 ns become 12 ticks.
        properties.DateModified =
            DateTime(DateTime::UnixEpochTicks + info.st_mtim.tv_sec * TimeSpan::TicksPerSecond + info.st_mtim.tv_nsec / 100,
                     DateTimeKind::Utc);
        return properties;
    });
}

}  // namespace Platform::Storage
