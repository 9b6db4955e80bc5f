/*
 * Switches elements between visual states, by trigger or by name. A trigger that changes tells its
 * groups to evaluate; the group picks a state, takes back the values of the previous one, writes
 * the new state's setters and then raises its change event. Groups hang on an element through an
 * attached property, and that element is where setter targets are looked up by name. States,
 * triggers and groups may be joined in any order, because each step links what is already there
 * and evaluates again.
 */
#include "platform/xaml/VisualState.h"

#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Platform::Xaml {

namespace {

// Wraps the vector so that all groups of an element fit into one attached property value.
struct GroupList {
    std::vector<std::shared_ptr<VisualStateGroup>> groups;
};

const DependencyProperty& GroupsProperty() {
    static const auto& p = DependencyProperty::RegisterAttached("VisualStateGroups", xaml_typename<GroupList>(),
                                                                xaml_typename<VisualStateManager>());
    return p;
}

}  // namespace

void StateTriggerBase::SetActive(bool IsActive) {
    // Setting the same value again evaluates nothing, so groups react to changes only.
    if (_active == IsActive) return;
    _active = IsActive;
    for (const auto& weak : _groups) {
        if (const auto group = weak.lock()) group->Evaluate();
    }
}

void VisualState::AddStateTrigger(std::shared_ptr<StateTriggerBase> trigger) {
    if (!trigger) throw ArgumentNullException("trigger");
    // Without a group yet there is nothing to link; AddState links the triggers collected so far
    // when the state joins one.
    if (const auto group = _group.lock()) trigger->_groups.push_back(group);
    _triggers.push_back(std::move(trigger));
    if (const auto group = _group.lock()) group->Evaluate();
}

void VisualStateGroup::AddState(std::shared_ptr<VisualState> state) {
    if (!state) throw ArgumentNullException("state");
    // The group must already be owned by a shared pointer, or shared_from_this throws.
    const auto self = std::static_pointer_cast<VisualStateGroup>(shared_from_this());
    state->_group = self;
    for (const auto& trigger : state->_triggers) trigger->_groups.push_back(self);
    _states.push_back(std::move(state));
    // A trigger of the new state may be active already, so the choice is made again at once.
    Evaluate();
}

// The order of the states is their priority: if the first and the second both have an active
// trigger, the first wins. An active trigger also displaces a state that was gone to by name.
void VisualStateGroup::Evaluate() {
    for (const auto& state : _states) {
        for (const auto& trigger : state->_triggers) {
            if (trigger->IsTriggerActive()) {
                GoTo(state);
                return;
            }
        }
    }
    // No trigger holds: a state gone to by name stays, one chosen by a trigger ends.
    if (_current && !_current->_triggers.empty()) GoTo(nullptr);
}

void VisualStateGroup::GoTo(const std::shared_ptr<VisualState>& state) {
    if (state == _current) return;
    // The current state changes before the setters run, since ApplySetters reads it, and the event
    // comes last so that handlers find the values in place. Handlers get null when no state
    // applies any more.
    _current = state;
    ApplySetters();
    _changed(AsInspectable(), state);
}

void VisualStateGroup::ApplySetters() {
    // Old values go before new ones are written; the other way round, a property set by both
    // states would lose its new value. Targets are held weakly, so a state keeps no element alive.
    for (const auto& [weak, property] : _applied) {
        if (const auto target = weak.lock()) target->ClearStateValue(*property);
    }
    _applied.clear();
    _unresolved = false;
    // A group without an owner may have a current state but cannot resolve names, so nothing is
    // written until AddVisualStateGroup sets the owner.
    if (!_current || !_owner) return;
    for (const auto& setter : _current->Setters()) {
        const auto target = _owner->FindName(setter->Target().ElementName).try_as<DependencyObject>();
        if (!target) {
            _unresolved = true;  // markup may not have made it yet
            continue;
        }
        const auto* info = Markup::XamlTypeRegistry::FindFor(target->AsInspectable());
        const auto* property = info ? Markup::XamlTypeRegistry::FindProperty(info->type, setter->Target().PropertyName) : nullptr;
        // An unknown property is skipped without marking the group unresolved, so
        // ApplyPendingSetters does not retry for its sake.
        if (!property) continue;
        target->SetStateValue(*property,
                              Markup::XamlTypeRegistry::ConvertForTarget(setter->Value(), property->PropertyType().Type));
        _applied.emplace_back(target, property);
    }
}

const std::vector<std::shared_ptr<VisualStateGroup>>& VisualStateManager::GetVisualStateGroups(const FrameworkElement& element) {
    // A shared empty list lets callers loop without a null check when the element has no groups.
    static const std::vector<std::shared_ptr<VisualStateGroup>> none;
    const auto list = element.GetValue(GroupsProperty()).try_as<GroupList>();
    return list ? list->groups : none;
}

void VisualStateManager::AddVisualStateGroup(FrameworkElement& element, std::shared_ptr<VisualStateGroup> group) {
    if (!group) throw ArgumentNullException("group");
    auto list = element.GetValue(GroupsProperty()).try_as<GroupList>();
    if (!list) {
        list = std::make_shared<GroupList>();
        element.SetValue(GroupsProperty(), IInspectable(list));
    }
    group->_owner = &element;
    list->groups.push_back(group);
    // States added earlier may have chosen a current one while there was no owner. Forgetting it
    // makes GoTo apply that state now instead of returning early because nothing changed.
    group->_current = nullptr;
    group->Evaluate();
}

void VisualStateManager::ApplyPendingSetters(FrameworkElement& element) {
    for (const auto& group : GetVisualStateGroups(element)) {
        // Runs all setters of the state again, not just the missed ones, and raises no change
        // event because the state stays the same.
        if (group->_unresolved) group->ApplySetters();
    }
}

bool VisualStateManager::GoToState(FrameworkElement& control, const std::string& stateName, bool) {
    // The groups sit on the control itself or on the root of its content.
    std::vector<FrameworkElement*> holders{&control};
    if (control.VisualChildCount() > 0) {
        if (auto* root = dynamic_cast<FrameworkElement*>(control.VisualChild(0).get())) holders.push_back(root);
    }
    for (auto* holder : holders) {
        for (const auto& group : GetVisualStateGroups(*holder)) {
            for (const auto& state : group->States()) {
                if (state->Name() == stateName) {
                    group->GoTo(state);
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Markup {

void RegisterVisualStateMarkup() {
    AddCollection<FrameworkElement>(RegisteredType(typeid(FrameworkElement)), "VisualStateGroups",
                                    [](FrameworkElement& owner, const IInspectable& item, const std::string&) {
                                        VisualStateManager::AddVisualStateGroup(owner, item.as<VisualStateGroup>());
                                    });
    auto& group = RegisterType<VisualStateGroup, DependencyObject>("VisualStateGroup", "States");
    group.members["Name"] = XamlMember{xaml_typename<std::string>(), [](const IInspectable& t, const IInspectable& v) {
                                           t.as<VisualStateGroup>()->Name(unbox_value<std::string>(v));
                                       }};
    // Going through AddState, not the vector, links the state's triggers to the group and
    // evaluates it.
    AddCollection<VisualStateGroup>(group, "States", [](VisualStateGroup& owner, const IInspectable& item, const std::string&) {
        owner.AddState(item.as<VisualState>());
    });
    auto& state = RegisterType<VisualState, DependencyObject>("VisualState", "Setters");
    state.members["Name"] = XamlMember{xaml_typename<std::string>(), [](const IInspectable& t, const IInspectable& v) {
                                           t.as<VisualState>()->Name(unbox_value<std::string>(v));
                                       }};
    AddCollection<VisualState>(state, "Setters", [](VisualState& owner, const IInspectable& item, const std::string&) {
        // Setters are added without evaluating, so one added to a state already applied waits for
        // the next time the setters run.
        owner.Setters().push_back(item.as<StateSetter>());
    });
    AddCollection<VisualState>(state, "StateTriggers", [](VisualState& owner, const IInspectable& item, const std::string&) {
        owner.AddStateTrigger(item.as<StateTriggerBase>());
    });
    RegisterType<StateTriggerBase, DependencyObject>("StateTriggerBase");
    // Setting IsActive from markup goes through SetActive, so groups already linked respond at
    // once.
    RegisterType<StateTrigger, StateTriggerBase>("StateTrigger").members["IsActive"] =
        XamlMember{xaml_typename<bool>(),
                   [](const IInspectable& t, const IInspectable& v) { t.as<StateTrigger>()->IsActive(unbox_value<bool>(v)); }};
}

}  // namespace Platform::Xaml::Markup
