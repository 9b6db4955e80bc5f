#pragma once

#include <memory>

#include "platform/async/Task.h"
#include "platform/storage/IRandomAccessStream.h"
#include "platform/storage/StorageFile.h"

namespace Platform::Storage::Streams {

// Something that can be opened as a stream later, each time anew.
class RandomAccessStreamReference {
public:
    static std::shared_ptr<RandomAccessStreamReference> CreateFromFile(std::shared_ptr<StorageFile> file);

    Async::Task<std::shared_ptr<IRandomAccessStream>> OpenReadAsync() const { return _file->OpenReadAsync(); }

private:
    explicit RandomAccessStreamReference(std::shared_ptr<StorageFile> file) : _file(std::move(file)) {}
    std::shared_ptr<StorageFile> _file;
};

}  // namespace Platform::Storage::Streams
