#pragma once

#include "platform/xaml/Boxing.h"

namespace Platform::Xaml::Interactivity {

// An action of the markup-behaviours facility: run by the trigger that holds it, with the element the
// behaviour is attached to and the trigger's event argument.
class IAction {
public:
    virtual ~IAction() = default;
    virtual IInspectable Execute(const IInspectable& sender, const IInspectable& parameter) = 0;
};

}  // namespace Platform::Xaml::Interactivity
