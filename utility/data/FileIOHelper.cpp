#include "utility/data/FileIOHelper.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "platform/core/Exceptions.h"

namespace Halvo::Utils::Data {

using Platform::Storage::Streams::Buffer;
using Platform::Storage::Streams::InputStreamOptions;
using Platform::Storage::Streams::IRandomAccessStream;

namespace {

// A readable byte stream over a random-access stream with a read buffer: a request at least as large as the
// buffer goes to the stream directly, a smaller one is served from the buffer. It reads on the calling thread,
// which may be a storage worker.
class BufferedReader {
public:
    static constexpr std::uint32_t BufferSize = 16384;

    explicit BufferedReader(IRandomAccessStream& stream) : _stream(stream) {}

    void SeekToBegin() {
        _stream.Seek(0);
        _buffered = Buffer();
        _offset = 0;
    }

    std::uint64_t Length() const { return _stream.Size(); }

    std::uint32_t Read(std::uint8_t* target, std::uint32_t count) {
        if (_offset == _buffered.Length() && count >= BufferSize) {
            Buffer direct = _stream.Read(Buffer(count), count, InputStreamOptions::None);
            std::memcpy(target, direct.Data(), direct.Length());
            return direct.Length();
        }
        if (_offset == _buffered.Length()) {
            _buffered = _stream.Read(Buffer(BufferSize), BufferSize, InputStreamOptions::None);
            _offset = 0;
        }
        const std::uint32_t n = std::min(count, _buffered.Length() - _offset);
        std::memcpy(target, _buffered.Data() + _offset, n);
        _offset += n;
        return n;
    }

private:
    IRandomAccessStream& _stream;
    Buffer _buffered;
    std::uint32_t _offset = 0;
};

}  // namespace

std::vector<std::uint8_t> FileIOHelper::ReadStreamToByteArray(const std::shared_ptr<IRandomAccessStream>& oriStream) {
    if (!oriStream) throw Platform::ArgumentNullException("oriStream");
    BufferedReader reader(*oriStream);
    reader.SeekToBegin();
    const std::uint64_t length = reader.Length();
    if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw Platform::OverflowException("Arithmetic operation resulted in an overflow.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // One request for the whole length; what it reports is not looked at.
    if (!bytes.empty()) reader.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

Platform::Async::Task<std::vector<std::uint8_t>> FileIOHelper::ReadFileToByteArrayAsync(
    std::shared_ptr<Platform::Storage::StorageFile> file) {
    if (!file) throw Platform::ArgumentNullException("file");
    auto stream = co_await file->OpenReadAsync();
    // The same one read as ReadStreamToByteArray, awaited rather than waited for: this coroutine may be
    // running on a storage worker, and the read needs one.
    std::vector<std::uint8_t> bytes;
    std::exception_ptr failure;
    try {
        stream->Seek(0);
        const std::uint64_t length = stream->Size();
        if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw Platform::OverflowException("Arithmetic operation resulted in an overflow.");
        bytes.resize(static_cast<std::size_t>(length));
        if (!bytes.empty()) {
            const auto count = static_cast<std::uint32_t>(length);
            const Buffer read = co_await stream->ReadAsync(Buffer(count), count, InputStreamOptions::None);
            std::memcpy(bytes.data(), read.Data(), std::min<std::size_t>(read.Length(), bytes.size()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    stream->Close();
    if (failure) std::rethrow_exception(failure);
    co_return bytes;
}

Platform::Async::Task<std::shared_ptr<IRandomAccessStream>> FileIOHelper::ReadFileToIRandomStreamAsync(
    std::shared_ptr<Platform::Storage::StorageFile> file) {
    if (!file) throw Platform::ArgumentNullException("file");
    co_return co_await file->OpenReadAsync();
}

}  // namespace Halvo::Utils::Data
