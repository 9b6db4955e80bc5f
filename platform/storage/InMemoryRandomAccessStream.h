/*
 * Holds content, position and closed flag behind one mutex. The blocking Read comes from the base
 * class, which waits on the task of ReadAsync.
 */
#pragma once

#include <mutex>
#include <vector>

#include "platform/storage/IRandomAccessStream.h"

namespace Platform::Storage::Streams {

// A stream over bytes in memory; its operations complete at once.
class InMemoryRandomAccessStream : public IRandomAccessStream {
public:
    InMemoryRandomAccessStream() = default;

    std::uint64_t Size() const override;
    void Size(std::uint64_t value) override;
    std::uint64_t Position() const override;
    void Seek(std::uint64_t position) override;
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    Async::Task<Buffer> ReadAsync(Buffer buffer, std::uint32_t count, InputStreamOptions options) override;
    Async::Task<std::uint32_t> WriteAsync(Buffer buffer) override;
    Async::Task<bool> FlushAsync() override;
    void Close() override;

private:
    void ThrowIfClosed() const;

    // Mutable so that the const getters can lock it.
    mutable std::mutex _mutex;
    std::vector<std::uint8_t> _bytes;
    // May lie beyond _bytes.size() after a Seek or a shrink.
    std::uint64_t _position = 0;
    // Never reset once Close() has set it.
    bool _closed = false;
};

}  // namespace Platform::Storage::Streams
