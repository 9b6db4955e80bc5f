#pragma once

#include "platform/xaml/Boxing.h"

namespace Halvo::Utils::Framework {

// A page contract; nothing in the system implements it.
class INavigable {
public:
    virtual ~INavigable() = default;
    virtual void Activate(const Platform::Xaml::IInspectable& param) = 0;
    virtual void Deactivate(const Platform::Xaml::IInspectable& param) = 0;
    virtual void OnLoaded() = 0;
    virtual bool IsInView() const = 0;
    virtual void IsInView(bool value) = 0;
    virtual bool IsFirstActived() const = 0;
    virtual void IsFirstActived(bool value) = 0;
};

}  // namespace Halvo::Utils::Framework
