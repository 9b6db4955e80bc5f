#pragma once

#include <functional>
#include <memory>

#include "platform/imaging/RemotePicture.h"
#include "platform/mvvm/Event.h"
#include "platform/xaml/FrameworkElement.h"

namespace Platform::Toolkit::Uwp::UI::Controls {

// The controls kit's picture element. Its Source is the picture's address given as text (or a picture
// source), and the element loads the picture from there by itself; an absent address or a failed load shows
// no picture. It takes the picture's size, scaled to fit and keeping its shape, unless given one.
class ImageEx : public Xaml::FrameworkElement {
public:
    static const Xaml::DependencyProperty& SourceProperty();
    Xaml::IInspectable Source() const { return GetValue(SourceProperty()); }
    void Source(Xaml::IInspectable value) { SetValue(SourceProperty(), std::move(value)); }

    // What a painter draws once it is opened; null without an address.
    const std::shared_ptr<Imaging::RemotePicture>& Picture() const { return _picture; }
    // Raised on the UI thread when the element takes another picture and when its picture opens or fails:
    // the element is to be painted again.
    Mvvm::EventToken PictureChanged(std::function<void(ImageEx&)> handler) { return _pictureChanged.Add(std::move(handler)); }
    void PictureChanged(Mvvm::EventToken token) { _pictureChanged.Remove(token); }

protected:
    Xaml::Size MeasureOverride(Xaml::Size availableSize) override;
    void OnPropertyChanged(const Xaml::DependencyPropertyChangedEventArgs& e) override;

private:
    void TakePicture(std::shared_ptr<Imaging::RemotePicture> picture);

    std::shared_ptr<Imaging::RemotePicture> _picture;
    Mvvm::EventToken _pictureToken;
    Mvvm::Event<ImageEx&> _pictureChanged;
};

}  // namespace Platform::Toolkit::Uwp::UI::Controls
