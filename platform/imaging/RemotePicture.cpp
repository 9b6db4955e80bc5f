#include "platform/imaging/RemotePicture.h"

#include "platform/async/Dispatcher.h"

namespace Platform::Imaging {

std::shared_ptr<RemotePicture> RemotePicture::FromAddress(std::string_view address, PictureCache& cache) {
    auto picture = std::make_shared<RemotePicture>(std::string(address), cache);
    // A recycled tile shows a kept picture at once, without waiting for a turn of the dispatcher.
    if (auto cached = cache.TryGet(address)) {
        picture->_state = PictureState::Opened;
        picture->_size = cached->size();
        return picture;
    }
    picture->Load();
    return picture;
}

void RemotePicture::Load() {
    _loading = true;
    auto load = _cache->LoadAsync(_address);
    std::weak_ptr<RemotePicture> weak = weak_from_this();
    auto deliver = [weak, load] {
        Async::Dispatcher::UI().Post([weak, load] {
            if (auto self = weak.lock()) self->Finish(load.Get());
        });
    };
    // Only the first load ends at once; a later one is asked for while painting and ends on a later turn.
    const bool first = _state == PictureState::Loading;
    if (!load.SharedState()->OnCompleted(deliver)) first ? Finish(load.Get()) : deliver();
}

QImage RemotePicture::Image() const {
    if (_state != PictureState::Opened) return {};
    if (auto kept = _cache->TryGet(_address)) return *kept;
    if (!_loading) const_cast<RemotePicture*>(this)->Load();
    return {};
}

void RemotePicture::Finish(const QImage& image) {
    _loading = false;
    _state = image.isNull() ? PictureState::Failed : PictureState::Opened;
    _size = image.isNull() ? QSize() : image.size();
    _changed(*this);
}

}  // namespace Platform::Imaging
