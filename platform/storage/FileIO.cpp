/*
 * Reads and writes whole files in tasks, with flock keeping concurrent calls apart. Each public
 * method copies what it needs into a lambda for Detail::RunAsync; the lambda checks texts where
 * needed and calls ReadLocked, Replace or Append. Those three open the file, take a shared lock
 * for reading or an exclusive one for writing, and do the transfer under it.
 */
#include "platform/storage/FileIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/storage/StorageDetail.h"
#include "platform/storage/StorageWorker.h"

namespace Platform::Storage {

namespace {

constexpr const char* NoMapping = "No mapping for the Unicode character exists in the target multi-byte code page.";

// Holds an advisory lock on the whole file, so that readers never see half of a write of another call or process.
class FileLock {
public:
    // Blocks until the lock is free; a signal can interrupt the wait with EINTR, and the loop then
    // asks again.
    FileLock(int fd, int operation) : _fd(fd) {
        while (::flock(_fd, operation) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { ::flock(_fd, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int _fd;
};

std::string ReadLocked(const std::filesystem::path& path) {
    auto fd = Detail::OpenFile(path, O_RDONLY);
    // Declared after fd, so it is destroyed first and unlocks while the descriptor is still open.
    // The same order counts in Replace and Append.
    FileLock lock(fd.Get(), LOCK_SH);
    return Detail::ReadAll(fd.Get(), path);
}

void Replace(const std::filesystem::path& path, const char* data, std::size_t size) {
    // Opened without O_TRUNC, which would empty the file before the lock is held, while a reader
    // may be in it. Emptying waits for ftruncate below.
    auto fd = Detail::OpenFile(path, O_WRONLY);
    FileLock lock(fd.Get(), LOCK_EX);
    if (::ftruncate(fd.Get(), 0) != 0) Detail::ThrowForErrno(errno, path);
    Detail::WriteAll(fd.Get(), data, size, path);
}

void Append(const std::filesystem::path& path, const std::string& text) {
    auto fd = Detail::OpenFile(path, O_WRONLY | O_APPEND);
    FileLock lock(fd.Get(), LOCK_EX);
    Detail::WriteAll(fd.Get(), text.data(), text.size(), path);
}

void RequireUtf8(const std::string& contents) {
    if (!Detail::IsValidUtf8(contents)) throw ArgumentException(NoMapping, "contents");
}

}  // namespace

Async::Task<std::string> FileIO::ReadTextAsync(const StorageFile& file, UnicodeEncoding) {
    return Detail::RunAsync([path = file.FullPath()] {
        std::string text = ReadLocked(path);
        // A file of just these three bytes yields an empty text.
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        if (!Detail::IsValidUtf8(text)) throw Exception(NoMapping);
        return text;
    });
}

Async::Task<void> FileIO::WriteTextAsync(const StorageFile& file, const std::string& contents, UnicodeEncoding) {
    return Detail::RunAsync([path = file.FullPath(), contents] {
        // Must come before Replace, which empties the file first; a later check would lose the old
        // content.
        RequireUtf8(contents);
        Replace(path, contents.data(), contents.size());
    });
}

Async::Task<void> FileIO::AppendTextAsync(const StorageFile& file, const std::string& contents, UnicodeEncoding) {
    return Detail::RunAsync([path = file.FullPath(), contents] {
        RequireUtf8(contents);
        Append(path, contents);
    });
}

Async::Task<Streams::Buffer> FileIO::ReadBufferAsync(const StorageFile& file) {
    return Detail::RunAsync([path = file.FullPath()] {
        const std::string bytes = ReadLocked(path);
        if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
            throw OverflowException("The file is too large for a buffer.");
        return Streams::Buffer::FromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    });
}

Async::Task<void> FileIO::WriteBufferAsync(const StorageFile& file, const Streams::Buffer& buffer) {
    // Writes the first Length() bytes, not the whole capacity, from the lambda's own copy of the
    // buffer.
    return Detail::RunAsync(
        [path = file.FullPath(), buffer] { Replace(path, reinterpret_cast<const char*>(buffer.Data()), buffer.Length()); });
}

Async::Task<void> FileIO::WriteBytesAsync(const StorageFile& file, const std::vector<std::uint8_t>& buffer) {
    return Detail::RunAsync(
        [path = file.FullPath(), buffer] { Replace(path, reinterpret_cast<const char*>(buffer.data()), buffer.size()); });
}

}  // namespace Platform::Storage
