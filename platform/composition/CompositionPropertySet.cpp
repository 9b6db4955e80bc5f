/*
 * Stores named float and Vector3 values in a flat list that is searched in order. The typed
 * inserts share Insert, which replaces or appends and then notifies the compositor; the typed
 * getters share Find and tell a missing name from a value of the other type.
 */
#include "platform/composition/CompositionPropertySet.h"

#include "platform/composition/Compositor.h"
#include "platform/composition/ExpressionAnimation.h"
#include "platform/core/Exceptions.h"

namespace Platform::Composition {

const CompositionPropertySet::Value* CompositionPropertySet::Find(std::string_view propertyName) const {
    for (const auto& [name, value] : _values) {
        // Points into the vector, so a later insert of a new name may reallocate it and leave the
        // pointer dangling.
        if (ExpressionAnimation::NamesEqual(name, propertyName)) return &value;
    }
    return nullptr;
}

void CompositionPropertySet::Insert(std::string_view propertyName, Value value) {
    if (propertyName.empty()) throw ArgumentException("A property needs a name.", "propertyName");
    bool found = false;
    for (auto& [name, stored] : _values) {
        if (ExpressionAnimation::NamesEqual(name, propertyName)) {
            // Only the value changes and the first spelling of the name stays: "Size" followed by
            // "size" leaves one entry called "Size".
            stored = value;
            found = true;
            break;
        }
    }
    if (!found) _values.emplace_back(std::string(propertyName), value);
    // Reached after each insert, even when the new value equals the old one.
    _compositor.PropertiesChanged();
}

void CompositionPropertySet::InsertScalar(std::string_view propertyName, float value) { Insert(propertyName, value); }

void CompositionPropertySet::InsertVector3(std::string_view propertyName, Vector3 value) { Insert(propertyName, value); }

CompositionGetValueStatus CompositionPropertySet::TryGetScalar(std::string_view propertyName, float& value) const {
    const Value* found = Find(propertyName);
    if (!found) return CompositionGetValueStatus::NotFound;
    // The caller's variable is written only when the type matches; on the other two results it
    // keeps what it held.
    if (const auto* scalar = std::get_if<float>(found)) {
        value = *scalar;
        return CompositionGetValueStatus::Succeeded;
    }
    return CompositionGetValueStatus::TypeMismatch;
}

CompositionGetValueStatus CompositionPropertySet::TryGetVector3(std::string_view propertyName, Vector3& value) const {
    const Value* found = Find(propertyName);
    if (!found) return CompositionGetValueStatus::NotFound;
    if (const auto* vector = std::get_if<Vector3>(found)) {
        value = *vector;
        return CompositionGetValueStatus::Succeeded;
    }
    return CompositionGetValueStatus::TypeMismatch;
}

}  // namespace Platform::Composition
