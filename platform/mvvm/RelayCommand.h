#pragma once

#include <any>
#include <functional>

#include "platform/mvvm/ICommand.h"

namespace Platform::Mvvm {

// A command that runs the given action. Without a predicate it can always execute.
class RelayCommand : public ICommand {
public:
    // ArgumentNullException ("execute") for an empty action.
    explicit RelayCommand(std::function<void()> execute, std::function<bool()> canExecute = {});

    bool CanExecute(const std::any& parameter) override;
    // Runs the action only when CanExecute holds.
    void Execute(const std::any& parameter) override;
    EventToken CanExecuteChanged(CanExecuteChangedHandler handler) override;
    void CanExecuteChanged(EventToken token) override;

    // Tells the listeners to ask CanExecute again.
    void RaiseCanExecuteChanged();

private:
    std::function<void()> _execute;
    std::function<bool()> _canExecute;
    Event<ICommand&> _canExecuteChanged;
};

}  // namespace Platform::Mvvm
