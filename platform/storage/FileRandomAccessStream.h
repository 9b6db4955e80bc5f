#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/storage/IRandomAccessStream.h"
#include "platform/storage/StorageDetail.h"
#include "platform/storage/StorageWorker.h"

namespace Platform::Storage {

enum class FileAccessMode { Read, ReadWrite };

}  // namespace Platform::Storage

namespace Platform::Storage::Streams {

// A stream over an open file. Its reads, writes and flushes run in call order off the calling thread.
class FileRandomAccessStream : public IRandomAccessStream, public std::enable_shared_from_this<FileRandomAccessStream> {
public:
    // Blocking; the file must exist. A missing file raises FileNotFoundException.
    static std::shared_ptr<FileRandomAccessStream> Open(const std::filesystem::path& path, FileAccessMode mode);
    ~FileRandomAccessStream() override = default;

    std::uint64_t Size() const override;
    void Size(std::uint64_t value) override;
    std::uint64_t Position() const override;
    void Seek(std::uint64_t position) override;
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return _canWrite; }
    Async::Task<Buffer> ReadAsync(Buffer buffer, std::uint32_t count, InputStreamOptions options) override;
    Buffer Read(Buffer buffer, std::uint32_t count, InputStreamOptions options) override;
    Async::Task<std::uint32_t> WriteAsync(Buffer buffer) override;
    Async::Task<bool> FlushAsync() override;
    void Close() override;

private:
    FileRandomAccessStream(Detail::FileDescriptor fd, std::filesystem::path path, bool canWrite);
    void ThrowIfClosed() const;

    mutable std::mutex _mutex;
    Detail::FileDescriptor _fd;
    std::filesystem::path _path;
    bool _canWrite;
    std::uint64_t _position = 0;
    Detail::SerialQueue _queue;
};

}  // namespace Platform::Storage::Streams
