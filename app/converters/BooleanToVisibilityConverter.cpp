/*
 * Turns a flag into a visibility and back by comparing it with the reversal asked for in the
 * parameter, so both directions share one test.
 */
#include "app/converters/BooleanToVisibilityConverter.h"

#include "platform/xaml/Foundation.h"

namespace Quillora::Converters {

using Platform::Xaml::IInspectable;
using Platform::Xaml::Visibility;

namespace {

bool IsReversed(const IInspectable& parameter) {
    // Without a string parameter the empty text is compared, which leaves the mapping unreversed.
    const auto* text = parameter.TryUnbox<std::string>();
    return (text ? *text : std::string()) == "Reverse";
}

}  // namespace

IInspectable BooleanToVisibilityConverter::Convert(const IInspectable& value, const Platform::Xaml::TypeName&,
                                                   const IInspectable& parameter, const std::string&) {
    const bool flag = Platform::Xaml::unbox_value<bool>(value);
    // Unreversed, true compares as true == false and gives Visible; with "Reverse" it is true ==
    // true and gives Collapsed.
    return Platform::Xaml::box_value(flag == IsReversed(parameter) ? Visibility::Collapsed : Visibility::Visible);
}

IInspectable BooleanToVisibilityConverter::ConvertBack(const IInspectable& value, const Platform::Xaml::TypeName&,
                                                       const IInspectable& parameter, const std::string&) {
    const auto visibility = Platform::Xaml::unbox_value<Visibility>(value);
    // Undoes Convert: Collapsed with "Reverse" is false != true, hence true.
    return Platform::Xaml::box_value((visibility == Visibility::Visible) != IsReversed(parameter));
}

}  // namespace Quillora::Converters
