#pragma once

#include <string>

#include "platform/xaml/Boxing.h"
#include "platform/xaml/DependencyProperty.h"

namespace Platform::Xaml::Data {

// Converts a bound value on its way to the target (Convert) and back to the source (ConvertBack).
class IValueConverter {
public:
    virtual ~IValueConverter() = default;
    virtual IInspectable Convert(const IInspectable& value, const TypeName& targetType, const IInspectable& parameter,
                                 const std::string& language) = 0;
    virtual IInspectable ConvertBack(const IInspectable& value, const TypeName& targetType, const IInspectable& parameter,
                                     const std::string& language) = 0;
};

}  // namespace Platform::Xaml::Data
