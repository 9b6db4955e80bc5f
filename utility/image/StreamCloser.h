#pragma once

#include <memory>

#include "platform/storage/IRandomAccessStream.h"

namespace Halvo::Utils::Image::Detail {

// Closes a stream when it goes out of scope, whichever way the scope is left.
class StreamCloser {
public:
    StreamCloser() = default;
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;
    ~StreamCloser() {
        if (_stream) _stream->Close();
    }
    void Hold(std::shared_ptr<Platform::Storage::Streams::IRandomAccessStream> stream) { _stream = std::move(stream); }

private:
    std::shared_ptr<Platform::Storage::Streams::IRandomAccessStream> _stream;
};

}  // namespace Halvo::Utils::Image::Detail
