#include "platform/imaging/RemotePicture.h"

#include "platform/async/Dispatcher.h"

namespace Platform::Imaging {

std::shared_ptr<RemotePicture> RemotePicture::FromAddress(std::string_view address, PictureCache& cache) {
    auto picture = std::make_shared<RemotePicture>(std::string(address));
    // A recycled tile shows a kept picture at once, without waiting for a turn of the dispatcher.
    if (auto cached = cache.TryGet(address)) {
        picture->_state = PictureState::Opened;
        picture->_image = std::move(*cached);
        return picture;
    }
    auto load = cache.LoadAsync(address);
    std::weak_ptr<RemotePicture> weak = picture;
    auto deliver = [weak, load] {
        Async::Dispatcher::UI().Post([weak, load] {
            if (auto self = weak.lock()) self->Finish(load.Get());
        });
    };
    if (!load.SharedState()->OnCompleted(deliver)) {
        picture->Finish(load.Get());
    }
    return picture;
}

void RemotePicture::Finish(QImage image) {
    _image = std::move(image);
    _state = _image.isNull() ? PictureState::Failed : PictureState::Opened;
    _changed(*this);
}

}  // namespace Platform::Imaging
