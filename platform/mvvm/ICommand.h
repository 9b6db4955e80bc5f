#pragma once

#include <any>
#include <functional>

#include "platform/mvvm/Event.h"

namespace Platform::Mvvm {

class ICommand;
using CanExecuteChangedHandler = std::function<void(ICommand& sender)>;

// What a button or a tap behaviour invokes. The parameter is whatever the binding passes, often nothing.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual bool CanExecute(const std::any& parameter) = 0;
    virtual void Execute(const std::any& parameter) = 0;
    virtual EventToken CanExecuteChanged(CanExecuteChangedHandler handler) = 0;
    virtual void CanExecuteChanged(EventToken token) = 0;
};

}  // namespace Platform::Mvvm
