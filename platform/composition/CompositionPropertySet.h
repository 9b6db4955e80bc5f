#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/composition/KeyFrameAnimation.h"

namespace Platform::Composition {

class Compositor;

enum class CompositionGetValueStatus { Succeeded = 0, TypeMismatch = 1, NotFound = 2 };

// Named values that expression animations read. Names are matched without regard to letter case, as the
// expression language treats them. A change makes the compositor evaluate its expressions at the next frame.
// UI thread only.
class CompositionPropertySet {
public:
    using Value = std::variant<float, Vector3>;

    explicit CompositionPropertySet(Composition::Compositor& compositor) : _compositor(compositor) {}
    CompositionPropertySet(const CompositionPropertySet&) = delete;
    CompositionPropertySet& operator=(const CompositionPropertySet&) = delete;

    Composition::Compositor& Compositor() const { return _compositor; }

    // Adds the value or replaces the one of that name, whatever its type was.
    void InsertScalar(std::string_view propertyName, float value);
    void InsertVector3(std::string_view propertyName, Vector3 value);
    CompositionGetValueStatus TryGetScalar(std::string_view propertyName, float& value) const;
    CompositionGetValueStatus TryGetVector3(std::string_view propertyName, Vector3& value) const;

    // Null when there is no value of that name.
    const Value* Find(std::string_view propertyName) const;

private:
    void Insert(std::string_view propertyName, Value value);

    Composition::Compositor& _compositor;
    std::vector<std::pair<std::string, Value>> _values;
};

}  // namespace Platform::Composition
