#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/storage/Buffer.h"
#include "platform/storage/StorageFile.h"

namespace Platform::Storage {

// The one text encoding of the system's files.
enum class UnicodeEncoding { Utf8 };

// Whole-file reads and writes. The file must exist. Each write or append is one locked write of the whole
// text, so calls that run at the same time never mix their texts. Texts are UTF-8, written without a byte-order
// mark; a mark at the start of a file is skipped when reading.
class FileIO {
public:
    // A file that is not valid UTF-8 raises an error.
    static Async::Task<std::string> ReadTextAsync(const StorageFile& file, UnicodeEncoding encoding = UnicodeEncoding::Utf8);
    // A text that is not valid UTF-8 raises ArgumentException and leaves the file as it was.
    static Async::Task<void> WriteTextAsync(const StorageFile& file, const std::string& contents,
                                            UnicodeEncoding encoding = UnicodeEncoding::Utf8);
    static Async::Task<void> AppendTextAsync(const StorageFile& file, const std::string& contents,
                                             UnicodeEncoding encoding = UnicodeEncoding::Utf8);

    static Async::Task<Streams::Buffer> ReadBufferAsync(const StorageFile& file);
    static Async::Task<void> WriteBufferAsync(const StorageFile& file, const Streams::Buffer& buffer);
    static Async::Task<void> WriteBytesAsync(const StorageFile& file, const std::vector<std::uint8_t>& buffer);
};

}  // namespace Platform::Storage
