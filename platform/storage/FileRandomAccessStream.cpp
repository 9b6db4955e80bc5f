/*
 * Does positioned I/O on one file descriptor and keeps the stream position in the object instead
 * of in the kernel. ReadAsync, WriteAsync and FlushAsync put their work on _queue, while Read,
 * Size, Position, Seek and Close run on the calling thread. Both kinds take _mutex, which guards
 * the descriptor and the position, so they may interleave but cannot overlap. A queued operation
 * uses the position it finds when it runs, not the one at the time of the call.
 */
#include "platform/storage/FileRandomAccessStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/core/Exceptions.h"

namespace Platform::Storage::Streams {

std::shared_ptr<FileRandomAccessStream> FileRandomAccessStream::Open(const std::filesystem::path& path, FileAccessMode mode) {
    const bool write = mode == FileAccessMode::ReadWrite;
    auto fd = Detail::OpenFile(path, write ? O_RDWR : O_RDONLY);
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr because the asynchronous methods call shared_from_this().
    return std::shared_ptr<FileRandomAccessStream>(new FileRandomAccessStream(std::move(fd), path, write));
}

FileRandomAccessStream::FileRandomAccessStream(Detail::FileDescriptor fd, std::filesystem::path path, bool canWrite)
    : _fd(std::move(fd)), _path(std::move(path)), _canWrite(canWrite) {}

// Call with _mutex held. A negative descriptor is the only mark of a closed stream; Close() leaves
// one behind.
void FileRandomAccessStream::ThrowIfClosed() const {
    if (_fd.Get() < 0) throw ObjectDisposedException();
}

std::uint64_t FileRandomAccessStream::Size() const {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    struct stat info {};
    if (::fstat(_fd.Get(), &info) != 0) Detail::ThrowForErrno(errno, _path);
    return static_cast<std::uint64_t>(info.st_size);
}

void FileRandomAccessStream::Size(std::uint64_t value) {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    if (!_canWrite) throw UnauthorizedAccessException();
    // off_t is signed, so a larger value would turn negative in the cast below.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) throw ArgumentOutOfRangeException("value");
    if (::ftruncate(_fd.Get(), static_cast<off_t>(value)) != 0) Detail::ThrowForErrno(errno, _path);
}

std::uint64_t FileRandomAccessStream::Position() const {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    return _position;
}

void FileRandomAccessStream::Seek(std::uint64_t position) {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    if (position > static_cast<std::uint64_t>(INT64_MAX)) throw ArgumentOutOfRangeException("position");
    _position = position;
}

Buffer FileRandomAccessStream::Read(Buffer buffer, std::uint32_t count, InputStreamOptions options) {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    if (count > buffer.Capacity()) throw ArgumentOutOfRangeException("count");
    std::uint32_t done = 0;
    while (done < count) {
        // A short read is continued where it stopped: with count 100 and a first result of 60, the
        // next round asks for 40 bytes at _position + 60.
        const ssize_t got = ::pread(_fd.Get(), buffer.Data() + done, count - done, static_cast<off_t>(_position + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Detail::ThrowForErrno(errno, _path);
        }
        // Zero means end of file, so the bytes gathered so far are the result.
        if (got == 0) break;
        done += static_cast<std::uint32_t>(got);
        // Partial settles for the first non-empty result; the other options go on until count or
        // the end.
        if (options == InputStreamOptions::Partial) break;
    }
    // Reached only without an error, so a failed read leaves the position where it was.
    buffer.Length(done);
    _position += done;
    return buffer;
}

Async::Task<Buffer> FileRandomAccessStream::ReadAsync(Buffer buffer, std::uint32_t count, InputStreamOptions options) {
    // Holding self keeps the stream alive until the work has run, even if the caller drops its
    // last pointer. The lambda is mutable so that the buffer can be moved out of it.
    return Detail::RunAsync(_queue, [self = shared_from_this(), buffer = std::move(buffer), count, options]() mutable {
        return self->Read(std::move(buffer), count, options);
    });
}

Async::Task<std::uint32_t> FileRandomAccessStream::WriteAsync(Buffer buffer) {
    return Detail::RunAsync(_queue, [self = shared_from_this(), buffer = std::move(buffer)]() {
        std::lock_guard lock(self->_mutex);
        self->ThrowIfClosed();
        if (!self->_canWrite) throw UnauthorizedAccessException();
        std::uint32_t done = 0;
        while (done < buffer.Length()) {
            // pwrite may take fewer bytes than offered, so the loop offers the rest. If a later
            // round fails, the position stays put although earlier bytes have already been
            // written.
            const ssize_t put = ::pwrite(self->_fd.Get(), buffer.Data() + done, buffer.Length() - done,
                                         static_cast<off_t>(self->_position + done));
            if (put < 0) {
                if (errno == EINTR) continue;
                Detail::ThrowForErrno(errno, self->_path);
            }
            done += static_cast<std::uint32_t>(put);
        }
        self->_position += done;
        return done;
    });
}

Async::Task<bool> FileRandomAccessStream::FlushAsync() {
    return Detail::RunAsync(_queue, [self = shared_from_this()]() {
        std::lock_guard lock(self->_mutex);
        self->ThrowIfClosed();
        // A read-only stream has nothing to flush and simply yields true.
        if (self->_canWrite && ::fdatasync(self->_fd.Get()) != 0) Detail::ThrowForErrno(errno, self->_path);
        return true;
    });
}

// Waits for the operation that holds the mutex. Work still queued then finds the stream closed and
// throws; closing again has no effect.
void FileRandomAccessStream::Close() {
    std::lock_guard lock(_mutex);
    _fd.Reset();
}

}  // namespace Platform::Storage::Streams
