#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mvvm/Event.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Style.h"

namespace Platform::Xaml {

class VisualStateGroup;

// A condition that switches a visual state on: the state of a group applies while one of its triggers is active.
class StateTriggerBase : public DependencyObject {
public:
    bool IsTriggerActive() const { return _active; }

protected:
    StateTriggerBase() = default;
    void SetActive(bool IsActive);

private:
    friend class VisualStateGroup;
    friend class VisualState;
    bool _active = false;
    std::vector<std::weak_ptr<VisualStateGroup>> _groups;
};

// The platform's trigger that is active while its IsActive is true.
class StateTrigger : public StateTriggerBase {
public:
    bool IsActive() const { return IsTriggerActive(); }
    void IsActive(bool value) { SetActive(value); }
};

// "Element.Property": the element is found by name in the group owner's name scope when the state applies.
struct TargetPropertyPath {
    std::string ElementName;
    std::string PropertyName;
};

class StateSetter : public DependencyObject {
public:
    StateSetter() = default;
    StateSetter(TargetPropertyPath target, IInspectable value) : _target(std::move(target)), _value(std::move(value)) {}
    const TargetPropertyPath& Target() const { return _target; }
    void Target(TargetPropertyPath value) { _target = std::move(value); }
    // A text is converted for the target property when the state applies.
    const IInspectable& Value() const { return _value; }
    void Value(IInspectable value) { _value = std::move(value); }

private:
    TargetPropertyPath _target;
    IInspectable _value;
};

class VisualState : public DependencyObject {
public:
    const std::string& Name() const { return _name; }
    void Name(std::string value) { _name = std::move(value); }
    std::vector<std::shared_ptr<StateSetter>>& Setters() { return _setters; }
    const std::vector<std::shared_ptr<StateTriggerBase>>& StateTriggers() const { return _triggers; }
    void AddStateTrigger(std::shared_ptr<StateTriggerBase> trigger);

private:
    friend class VisualStateGroup;
    std::string _name;
    std::vector<std::shared_ptr<StateSetter>> _setters;
    std::vector<std::shared_ptr<StateTriggerBase>> _triggers;
    std::weak_ptr<VisualStateGroup> _group;
};

using VisualStateChangedHandler = std::function<void(const IInspectable& sender, const std::shared_ptr<VisualState>& newState)>;

// States of which at most one applies: the first whose trigger is active, else the one gone to by name.
class VisualStateGroup : public DependencyObject {
public:
    const std::string& Name() const { return _name; }
    void Name(std::string value) { _name = std::move(value); }
    const std::vector<std::shared_ptr<VisualState>>& States() const { return _states; }
    void AddState(std::shared_ptr<VisualState> state);
    std::shared_ptr<VisualState> CurrentState() const { return _current; }

    event_token CurrentStateChanged(VisualStateChangedHandler handler) { return _changed.Add(std::move(handler)); }
    void CurrentStateChanged(event_token token) { _changed.Remove(token); }

private:
    friend class StateTriggerBase;
    friend class VisualState;
    friend class VisualStateManager;
    void Evaluate();
    void GoTo(const std::shared_ptr<VisualState>& state);
    void ApplySetters();

    std::string _name;
    std::vector<std::shared_ptr<VisualState>> _states;
    std::shared_ptr<VisualState> _current;
    FrameworkElement* _owner = nullptr;
    bool _unresolved = false;  // a setter of the current state named an element that was not there
    std::vector<std::pair<std::weak_ptr<DependencyObject>, const DependencyProperty*>> _applied;
    Mvvm::Event<const IInspectable&, const std::shared_ptr<VisualState>&> _changed;
};

class VisualStateManager {
public:
    static const std::vector<std::shared_ptr<VisualStateGroup>>& GetVisualStateGroups(const FrameworkElement& element);
    static void AddVisualStateGroup(FrameworkElement& element, std::shared_ptr<VisualStateGroup> group);
    // Applies again the setters of the current states whose target elements were missing when the states
    // applied: markup calls it once the element's content is in place, so that a trigger active from the
    // start reaches the elements declared after the groups.
    static void ApplyPendingSetters(FrameworkElement& element);
    // False when no group of the element's content has a state of that name.
    static bool GoToState(FrameworkElement& control, const std::string& stateName, bool useTransitions);
};

}  // namespace Platform::Xaml
