#include "platform/xaml/Image.h"

namespace Platform::Xaml::Controls {

namespace {
template <class T, class Owner>
const DependencyProperty& Reg(const char* name, IInspectable defaultValue) {
    return DependencyProperty::Register(name, xaml_typename<T>(), xaml_typename<Owner>(), PropertyMetadata(std::move(defaultValue)));
}
}  // namespace

const DependencyProperty& Image::SourceProperty() {
    static const auto& p = Reg<Media::ImageSource, Image>("Source", nullptr);
    return p;
}

}  // namespace Platform::Xaml::Controls
