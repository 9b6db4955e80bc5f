#pragma once

#include <memory>
#include <string>

#include "platform/imaging/RemotePicture.h"
#include "platform/xaml/ImageSource.h"

namespace Platform::Xaml::Media::Imaging {

// A picture source that loads its picture from an address: what markup and bindings make of an address
// given for an ImageSource. It starts loading when made (on the UI thread); a failed load shows no picture.
// A painter draws Picture()->Image() and repaints on the picture's Changed.
class BitmapImage : public Media::ImageSource {
public:
    explicit BitmapImage(std::string uriSource);

    const std::shared_ptr<::Platform::Imaging::RemotePicture>& Picture() const { return _picture; }

private:
    std::shared_ptr<::Platform::Imaging::RemotePicture> _picture;
};

}  // namespace Platform::Xaml::Media::Imaging
