#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QImage>

#include "platform/imaging/PictureCache.h"
#include "platform/mvvm/Event.h"

namespace Platform::Imaging {

enum class PictureState { Loading, Opened, Failed };

// A picture source made from an address given as text, as markup converts an attribute: what an image
// control's Source and an ImageBrush's ImageSource hold. It starts loading when made; a failed load shows
// no picture. Changed is raised on the UI thread when the load ends. Make and use it on the UI thread.
class RemotePicture : public std::enable_shared_from_this<RemotePicture> {
public:
    using ChangedHandler = std::function<void(const RemotePicture& sender)>;

    static std::shared_ptr<RemotePicture> FromAddress(std::string_view address, PictureCache& cache = PictureCache::Shared());

    const std::string& Address() const { return _address; }
    PictureState State() const { return _state; }
    // Null until opened.
    const QImage& Image() const { return _image; }

    Mvvm::EventToken Changed(ChangedHandler handler) { return _changed.Add(std::move(handler)); }
    void Changed(Mvvm::EventToken token) { _changed.Remove(token); }

    explicit RemotePicture(std::string address) : _address(std::move(address)) {}

private:
    void Finish(QImage image);

    std::string _address;
    PictureState _state = PictureState::Loading;
    QImage _image;
    Mvvm::Event<const RemotePicture&> _changed;
};

}  // namespace Platform::Imaging
