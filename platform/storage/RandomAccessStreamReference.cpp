/*
 * Wraps a file for opening later; null is refused here because OpenReadAsync uses the pointer
 * without checking it.
 */
#include "platform/storage/RandomAccessStreamReference.h"

#include "platform/core/Exceptions.h"

namespace Platform::Storage::Streams {

std::shared_ptr<RandomAccessStreamReference> RandomAccessStreamReference::CreateFromFile(std::shared_ptr<StorageFile> file) {
    if (!file) throw ArgumentNullException("file");
    return std::shared_ptr<RandomAccessStreamReference>(new RandomAccessStreamReference(std::move(file)));
}

}  // namespace Platform::Storage::Streams
