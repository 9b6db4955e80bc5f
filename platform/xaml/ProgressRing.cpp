#include "platform/xaml/ProgressRing.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

namespace {
template <class T, class Owner>
const DependencyProperty& Reg(const char* name, IInspectable defaultValue) {
    return DependencyProperty::Register(name, xaml_typename<T>(), xaml_typename<Owner>(),
                                        PropertyMetadata(std::move(defaultValue)));
}
}  // namespace

const DependencyProperty& ProgressRing::IsActiveProperty() {
    static const auto& p = Reg<bool, ProgressRing>("IsActive", box_value(false));
    return p;
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

void RegisterProgressRingMarkup() {
    (void)ProgressRing::IsActiveProperty();
    RegisterType<ProgressRing, Control>("ProgressRing");
}

}  // namespace Platform::Xaml::Markup
