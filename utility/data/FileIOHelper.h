#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/async/Task.h"
#include "platform/storage/IRandomAccessStream.h"
#include "platform/storage/StorageFile.h"

namespace Halvo::Utils::Data {

class FileIOHelper {
public:
    // The stream's whole content whatever its position; the stream stays open and with the caller. A stream
    // longer than 2147483647 bytes raises OverflowException.
    static std::vector<std::uint8_t> ReadStreamToByteArray(
        const std::shared_ptr<Platform::Storage::Streams::IRandomAccessStream>& oriStream);

    static Platform::Async::Task<std::vector<std::uint8_t>> ReadFileToByteArrayAsync(
        std::shared_ptr<Platform::Storage::StorageFile> file);

    // The yielded stream is open and belongs to the caller.
    static Platform::Async::Task<std::shared_ptr<Platform::Storage::Streams::IRandomAccessStream>> ReadFileToIRandomStreamAsync(
        std::shared_ptr<Platform::Storage::StorageFile> file);
};

}  // namespace Halvo::Utils::Data
