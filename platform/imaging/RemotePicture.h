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
// no picture. Changed is raised on the UI thread when the load ends. It keeps no decoded copy of its own: the
// picture stays in the cache it came from, and one that the cache has let go of is fetched again when it is
// next asked for. Make and use it on the UI thread.
class RemotePicture : public std::enable_shared_from_this<RemotePicture> {
public:
    using ChangedHandler = std::function<void(const RemotePicture& sender)>;

    static std::shared_ptr<RemotePicture> FromAddress(std::string_view address, PictureCache& cache = PictureCache::Shared());

    const std::string& Address() const { return _address; }
    PictureState State() const { return _state; }
    // The cache's decode, shared, not copied; null until opened, and while one let go of is fetched again
    // (Changed follows when it is back).
    QImage Image() const;
    // The opened picture's size in pixels, kept while it is fetched again; empty until opened.
    QSize PixelSize() const { return _size; }

    Mvvm::EventToken Changed(ChangedHandler handler) { return _changed.Add(std::move(handler)); }
    void Changed(Mvvm::EventToken token) { _changed.Remove(token); }

    RemotePicture(std::string address, PictureCache& cache) : _address(std::move(address)), _cache(&cache) {}

private:
    void Load();
    void Finish(const QImage& image);

    std::string _address;
    PictureCache* _cache;
    PictureState _state = PictureState::Loading;
    QSize _size;
    bool _loading = false;
    Mvvm::Event<const RemotePicture&> _changed;
};

}  // namespace Platform::Imaging
