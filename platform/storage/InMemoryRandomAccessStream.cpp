/*
 * Keeps the content in a byte vector and does every operation on the calling thread under _mutex.
 * The asynchronous methods return tasks that are already finished, and errors in them become
 * failed tasks; Size, Position and Seek throw directly. Reads and writes share one position.
 */
#include "platform/storage/InMemoryRandomAccessStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"

namespace Platform::Storage::Streams {

// Reads _closed without locking, so the caller must hold _mutex.
void InMemoryRandomAccessStream::ThrowIfClosed() const {
    if (_closed) throw ObjectDisposedException();
}

std::uint64_t InMemoryRandomAccessStream::Size() const {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    return _bytes.size();
}

void InMemoryRandomAccessStream::Size(std::uint64_t value) {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    if (value > _bytes.max_size()) throw ArgumentOutOfRangeException("value");
    // Growing adds zero bytes and shrinking drops the tail.
    _bytes.resize(static_cast<std::size_t>(value));
}

std::uint64_t InMemoryRandomAccessStream::Position() const {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    return _position;
}

void InMemoryRandomAccessStream::Seek(std::uint64_t position) {
    std::lock_guard lock(_mutex);
    ThrowIfClosed();
    _position = position;
}

Async::Task<Buffer> InMemoryRandomAccessStream::ReadAsync(Buffer buffer, std::uint32_t count, InputStreamOptions) {
    try {
        std::lock_guard lock(_mutex);
        ThrowIfClosed();
        if (count > buffer.Capacity()) throw ArgumentOutOfRangeException("count");
        // Comparing first keeps the unsigned subtraction from wrapping: with 10 bytes and position
        // 12 the result is 0, not a huge number.
        const std::uint64_t available = _position < _bytes.size() ? _bytes.size() - _position : 0;
        // With 10 bytes, position 7 and count 8, available is 3 and so is n. The cast loses
        // nothing because the minimum is at most count.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
        // The check keeps a possibly null pointer of an empty vector away from memcpy.
        if (n > 0) std::memcpy(buffer.Data(), _bytes.data() + _position, n);
        buffer.Length(n);
        _position += n;
        return Async::Task<Buffer>::FromResult(std::move(buffer));
    } catch (...) {
        return Async::Task<Buffer>::FromException(std::current_exception());
    }
}

Async::Task<std::uint32_t> InMemoryRandomAccessStream::WriteAsync(Buffer buffer) {
    try {
        std::lock_guard lock(_mutex);
        ThrowIfClosed();
        const std::uint32_t n = buffer.Length();
        if (_position + n > _bytes.max_size()) throw OverflowException("The stream would grow past its limit.");
        const auto end = static_cast<std::size_t>(_position + n);
        // Grows only, so overwriting the middle keeps the tail. A gap is filled with zeros: 3
        // bytes written at position 6 of a 4-byte stream make it 9 long, with bytes 4 and 5 zero.
        if (end > _bytes.size()) _bytes.resize(end);
        if (n > 0) std::memcpy(_bytes.data() + _position, buffer.Data(), n);
        _position += n;
        return Async::Task<std::uint32_t>::FromResult(n);
    } catch (...) {
        return Async::Task<std::uint32_t>::FromException(std::current_exception());
    }
}

Async::Task<bool> InMemoryRandomAccessStream::FlushAsync() {
    std::lock_guard lock(_mutex);
    // There is nothing to write out, so only the closed state matters.
    if (_closed) return Async::Task<bool>::FromException(std::make_exception_ptr(ObjectDisposedException()));
    return Async::Task<bool>::FromResult(true);
}

void InMemoryRandomAccessStream::Close() {
    std::lock_guard lock(_mutex);
    _closed = true;
    _bytes.clear();
    // clear() keeps the capacity; this asks the vector to give the memory back.
    _bytes.shrink_to_fit();
}

}  // namespace Platform::Storage::Streams
