/*
 * Builds a buffer from existing bytes and keeps its length within its capacity.
 */
#include "platform/storage/Buffer.h"

#include <algorithm>
#include <limits>

#include "platform/core/Exceptions.h"

namespace Platform::Storage::Streams {

Buffer Buffer::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw ArgumentOutOfRangeException("bytes", "A buffer holds at most 4294967295 bytes.");
    Buffer buffer(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer._bytes.begin());
    // The constructor sets only the capacity and leaves the length 0, so without this line the
    // copied bytes would not count as data.
    buffer._length = buffer.Capacity();
    return buffer;
}

void Buffer::Length(std::uint32_t value) {
    if (value > Capacity()) throw ArgumentOutOfRangeException("value", "The length exceeds the buffer's capacity.");
    _length = value;
}

}  // namespace Platform::Storage::Streams
