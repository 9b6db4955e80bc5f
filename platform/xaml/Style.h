#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml {

class Setter : public DependencyObject {
public:
    Setter() = default;
    Setter(const DependencyProperty& property, IInspectable value) : _property(&property), _value(std::move(value)) {}
    const DependencyProperty* Property() const { return _property; }
    void Property(const DependencyProperty& value) { _property = &value; }
    const IInspectable& Value() const { return _value; }
    void Value(IInspectable value) { _value = std::move(value); }

private:
    const DependencyProperty* _property = nullptr;
    IInspectable _value;
};

// Property values an element takes unless it has its own. A based-on style's setters come first, so the
// style's own setters win.
class Style : public DependencyObject {
public:
    Style() = default;
    explicit Style(TypeName targetType) : _targetType(targetType) {}

    const std::optional<TypeName>& TargetType() const { return _targetType; }
    void TargetType(TypeName value) { _targetType = value; }
    std::vector<std::shared_ptr<Setter>>& Setters() { return _setters; }
    const std::vector<std::shared_ptr<Setter>>& Setters() const { return _setters; }
    const std::shared_ptr<Style>& BasedOn() const { return _basedOn; }
    void BasedOn(std::shared_ptr<Style> value) { _basedOn = std::move(value); }

    // The effective setters, based-on chain first.
    std::vector<std::shared_ptr<Setter>> AllSetters() const;

private:
    std::optional<TypeName> _targetType;
    std::vector<std::shared_ptr<Setter>> _setters;
    std::shared_ptr<Style> _basedOn;
};

}  // namespace Platform::Xaml
