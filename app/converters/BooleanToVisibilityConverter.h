#pragma once

#include <string>

#include "platform/xaml/IValueConverter.h"

namespace Quillora::Converters {

// A boolean to a visibility and back; the parameter text "Reverse" (exactly) swaps the mapping.
class BooleanToVisibilityConverter : public Platform::Xaml::Data::IValueConverter {
public:
    BooleanToVisibilityConverter() = default;

    // InvalidCastException for a value that is not a boxed boolean.
    Platform::Xaml::IInspectable Convert(const Platform::Xaml::IInspectable& value, const Platform::Xaml::TypeName& targetType,
                                         const Platform::Xaml::IInspectable& parameter, const std::string& language) override;
    // InvalidCastException for a value that is not a boxed visibility.
    Platform::Xaml::IInspectable ConvertBack(const Platform::Xaml::IInspectable& value,
                                             const Platform::Xaml::TypeName& targetType,
                                             const Platform::Xaml::IInspectable& parameter, const std::string& language) override;
};

}  // namespace Quillora::Converters
