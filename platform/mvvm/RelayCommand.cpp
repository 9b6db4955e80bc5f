/*
 * Pairs an action with an optional predicate and puts the predicate in front of each run, so a
 * caller that did not ask first cannot start a disabled action.
 */
#include "platform/mvvm/RelayCommand.h"

#include <utility>

#include "platform/core/Exceptions.h"

namespace Platform::Mvvm {

RelayCommand::RelayCommand(std::function<void()> execute, std::function<bool()> canExecute)
    : _execute(std::move(execute)), _canExecute(std::move(canExecute)) {
    if (!_execute) throw ArgumentNullException("execute");
}

bool RelayCommand::CanExecute(const std::any&) { return !_canExecute || _canExecute(); }

void RelayCommand::Execute(const std::any& parameter) {
    // Asks again at this moment, as the answer may have changed; a refusal is silent.
    if (CanExecute(parameter)) _execute();
}

EventToken RelayCommand::CanExecuteChanged(CanExecuteChangedHandler handler) {
    return _canExecuteChanged.Add(std::move(handler));
}

void RelayCommand::CanExecuteChanged(EventToken token) { _canExecuteChanged.Remove(token); }

void RelayCommand::RaiseCanExecuteChanged() { _canExecuteChanged(*this); }

}  // namespace Platform::Mvvm
