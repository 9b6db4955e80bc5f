#pragma once

#include <cstdint>
#include <memory>

#include "platform/async/Task.h"
#include "platform/storage/Buffer.h"

namespace Platform::Storage::Streams {

// None: a read waits for `count` bytes or the end. Partial: a read may return fewer as soon as some are there.
enum class InputStreamOptions { None = 0, Partial = 1, ReadAhead = 2 };

// A stream with a position that reads and writes at that position. Operations on a closed stream raise
// ObjectDisposedException; errors of the asynchronous operations come through their tasks.
class IRandomAccessStream {
public:
    virtual ~IRandomAccessStream() = default;

    virtual std::uint64_t Size() const = 0;
    // Cuts or extends the content; the position stays where it was.
    virtual void Size(std::uint64_t value) = 0;
    virtual std::uint64_t Position() const = 0;
    // A position past the end is allowed: reads there yield nothing, writes extend the content.
    virtual void Seek(std::uint64_t position) = 0;
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;

    // Reads up to `count` bytes (at most the buffer's capacity) into `buffer` and advances the position; the
    // yielded buffer's length is the number read, zero at the end.
    virtual Async::Task<Buffer> ReadAsync(Buffer buffer, std::uint32_t count, InputStreamOptions options) = 0;
    // The same read done on the calling thread, for callers that must not wait for the storage workers (they
    // may be one). Errors are raised.
    virtual Buffer Read(Buffer buffer, std::uint32_t count, InputStreamOptions options) {
        return ReadAsync(std::move(buffer), count, options).Get();
    }
    // Writes the buffer's Length() bytes and yields how many were written.
    virtual Async::Task<std::uint32_t> WriteAsync(Buffer buffer) = 0;
    virtual Async::Task<bool> FlushAsync() = 0;
    virtual void Close() = 0;
};

}  // namespace Platform::Storage::Streams
