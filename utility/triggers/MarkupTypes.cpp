/*
 * Registers the trigger classes and the pointer device enum with the markup type registry, so that
 * attribute text can create triggers and set their properties. Each member entry pairs a value
 * type with a function that unboxes the value and calls the trigger's setter. The enum goes in
 * before the trigger whose property uses it, and the whole block runs inside the initialiser of a
 * function-local static.
 */
#include "utility/triggers/MarkupTypes.h"

#include <string>

#include "platform/xaml/XamlTypeRegistry.h"
#include "utility/triggers/BoolTypeTrigger.h"
#include "utility/triggers/ControlSizeTrigger.h"
#include "utility/triggers/DeviceFamilyTrigger.h"
#include "utility/triggers/InputTypeTrigger.h"

namespace Halvo::CustomTriggers {

namespace {

using namespace Platform::Xaml;
using Markup::XamlMember;
using Markup::XamlTypeRegistry;

template <class Trigger, class Value, class Setter>
void Member(Markup::XamlTypeInfo& info, const char* name, Setter setter) {
    // The setter is captured by value because the stored function outlives this call. The object
    // returned by as lives until the end of the full expression, so the raw pointer taken from it
    // holds for the setter call.
    info.members[name] = XamlMember{xaml_typename<Value>(), [setter](const IInspectable& target, const IInspectable& value) {
                                        (target.as<Trigger>().get()->*setter)(unbox_value<Value>(value));
                                    }};
}

}  // namespace

void RegisterMarkupTypes() {
    // The language runs this initialiser once, even with concurrent callers. If it throws, the
    // static stays uninitialised and the next call starts the block again.
    static const bool done = [] {
        using Platform::Devices::Input::PointerDeviceType;
        XamlTypeRegistry::RegisterEnum<PointerDeviceType>(
            {{"Touch", PointerDeviceType::Touch}, {"Pen", PointerDeviceType::Pen}, {"Mouse", PointerDeviceType::Mouse}});

        auto& boolType = XamlTypeRegistry::Register<BoolTypeTrigger, StateTriggerBase>("Halvo.CustomTriggers.BoolTypeTrigger");
        // The cast picks the one-argument setter: a bare &BoolTypeTrigger::BoolValue names an
        // overload set, from which the template could not deduce Setter.
        Member<BoolTypeTrigger, bool>(boolType, "BoolValue",
                                      static_cast<void (BoolTypeTrigger::*)(bool)>(&BoolTypeTrigger::BoolValue));
        Member<BoolTypeTrigger, bool>(boolType, "SrcValue",
                                      static_cast<void (BoolTypeTrigger::*)(bool)>(&BoolTypeTrigger::SrcValue));

        // TargetElement takes an element, which markup text cannot name: code sets it.
        auto& size = XamlTypeRegistry::Register<ControlSizeTrigger, StateTriggerBase>("Halvo.CustomTriggers.ControlSizeTrigger");
        Member<ControlSizeTrigger, double>(size, "MinWidth",
                                           static_cast<void (ControlSizeTrigger::*)(double)>(&ControlSizeTrigger::MinWidth));
        Member<ControlSizeTrigger, double>(size, "MinHeight",
                                           static_cast<void (ControlSizeTrigger::*)(double)>(&ControlSizeTrigger::MinHeight));

        auto& family =
            XamlTypeRegistry::Register<DeviceFamilyTrigger, StateTriggerBase>("Halvo.CustomTriggers.DeviceFamilyTrigger");
        // An ordinary call lets the compiler choose the overload and convert the std::string, so
        // this entry needs no cast to a setter signature.
        family.members["DeviceFamily"] =
            XamlMember{xaml_typename<std::string>(), [](const IInspectable& target, const IInspectable& value) {
                           target.as<DeviceFamilyTrigger>()->DeviceFamily(unbox_value<std::string>(value));
                       }};

        auto& input = XamlTypeRegistry::Register<InputTypeTrigger, StateTriggerBase>("Halvo.CustomTriggers.InputTypeTrigger");
        Member<InputTypeTrigger, PointerDeviceType>(
            input, "PointerType", static_cast<void (InputTypeTrigger::*)(PointerDeviceType)>(&InputTypeTrigger::PointerType));
        return true;
    }();
    (void)done;
}

}  // namespace Halvo::CustomTriggers
