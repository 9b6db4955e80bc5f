#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Platform::Storage::Streams {

// A block of bytes with a capacity and a length: the first Length() bytes are the data.
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(std::uint32_t capacity) : _bytes(capacity) {}
    // Capacity and length are the size of the bytes, which must fit in 32 bits.
    static Buffer FromBytes(std::span<const std::uint8_t> bytes);

    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(_bytes.size()); }
    std::uint32_t Length() const { return _length; }
    // Raises ArgumentOutOfRangeException past the capacity.
    void Length(std::uint32_t value);

    std::uint8_t* Data() { return _bytes.data(); }
    const std::uint8_t* Data() const { return _bytes.data(); }
    std::span<const std::uint8_t> Bytes() const { return {_bytes.data(), _length}; }
    std::vector<std::uint8_t> ToVector() const { return {_bytes.begin(), _bytes.begin() + _length}; }

private:
    std::vector<std::uint8_t> _bytes;
    std::uint32_t _length = 0;
};

}  // namespace Platform::Storage::Streams
