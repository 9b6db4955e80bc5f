/*
 * Turns a Source value into a remote picture, follows its loading and sizes the element to it. A
 * change of Source goes through PictureOf to TakePicture, which moves the subscription from the
 * old picture to the new one. When the picture reports a change, the element measures again, asks
 * for a repaint if it is live and tells its own listeners.
 */
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/RenderInvalidation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ServiceElements.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Toolkit::Uwp::UI::Controls {

namespace {

// The result is a view into the text passed in, so that text has to outlive it.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::shared_ptr<Imaging::RemotePicture> PictureOf(const Xaml::IInspectable& source) {
    if (const auto* text = source.TryUnbox<std::string>()) {
        const auto address = Trimmed(*text);
        return address.empty() ? nullptr : Imaging::RemotePicture::FromAddress(address);
    }
    // Tried before the general ImageSource, so that a bitmap hands over its own picture instead of
    // one looked up by address.
    if (const auto bitmap = source.try_as<Xaml::Media::Imaging::BitmapImage>()) return bitmap->Picture();
    if (const auto image = source.try_as<Xaml::Media::ImageSource>()) {
        const auto address = Trimmed(image->UriSource());
        return address.empty() ? nullptr : Imaging::RemotePicture::FromAddress(address);
    }
    // Null and values of other types mean no picture.
    return nullptr;
}

}  // namespace

const Xaml::DependencyProperty& ImageEx::SourceProperty() {
    static const auto& p = Xaml::DependencyProperty::Register("Source", Xaml::xaml_typename<Xaml::IInspectable>(),
                                                              Xaml::xaml_typename<ImageEx>(), Xaml::PropertyMetadata(nullptr));
    return p;
}

void ImageEx::OnPropertyChanged(const Xaml::DependencyPropertyChangedEventArgs& e) {
    FrameworkElement::OnPropertyChanged(e);
    if (&e.Property() == &SourceProperty()) TakePicture(PictureOf(e.NewValue()));
}

void ImageEx::TakePicture(std::shared_ptr<Imaging::RemotePicture> picture) {
    // Must come before _picture is replaced, as the token belongs to the old picture. Otherwise
    // the element would go on reacting to a picture it no longer shows.
    if (_picture) _picture->Changed(_pictureToken);
    _picture = std::move(picture);
    _pictureToken = {};
    if (_picture) {
        // The picture outlives nothing it points to: the element may be gone when a late load ends.
        std::weak_ptr<Xaml::DependencyObject> weak = weak_from_this();
        _pictureToken = _picture->Changed([weak](const Imaging::RemotePicture&) {
            if (const auto self = std::dynamic_pointer_cast<ImageEx>(weak.lock())) {
                // The desired size depends on the load state, so it is measured again even when
                // the element is not live; a repaint is asked for just when it is.
                self->InvalidateMeasure();
                if (self->IsLive()) Xaml::RenderInvalidation::Invalidate();
                self->_pictureChanged(*self);
            }
        });
    }
    // Runs for a null picture too, so that clearing Source shrinks the element and removes what
    // was painted.
    InvalidateMeasure();
    if (IsLive()) Xaml::RenderInvalidation::Invalidate();
    _pictureChanged(*this);
}

Xaml::Size ImageEx::MeasureOverride(Xaml::Size availableSize) {
    // Takes no room until the picture is opened.
    if (!_picture || _picture->State() != Imaging::PictureState::Opened) return {};
    const double width = _picture->PixelSize().width();
    const double height = _picture->PixelSize().height();
    if (width <= 0 || height <= 0) return {};
    // The smaller ratio keeps the shape and fits both ways: 400 by 200 in 100 by 100 gives 0.25,
    // so 100 by 50. A smaller picture is scaled up. If one side is unbounded, its infinite ratio
    // loses to the other.
    double scale = std::min(availableSize.Width / width, availableSize.Height / height);
    if (!std::isfinite(scale)) scale = 1;  // nothing bounds it: the picture's own size
    return {width * scale, height * scale};
}

}  // namespace Platform::Toolkit::Uwp::UI::Controls

namespace Platform::Xaml::Markup::Detail {

void RegisterImageEx() {
    using Toolkit::Uwp::UI::Controls::ImageEx;
    (void)ImageEx::SourceProperty();
    XamlTypeRegistry::Register<ImageEx, FrameworkElement>("Microsoft.Toolkit.Uwp.UI.Controls.ImageEx");
}

}  // namespace Platform::Xaml::Markup::Detail
