#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/composition/CompositionPropertySet.h"

namespace Platform::Composition {

// An animation whose value is an expression over parameters: scalar parameters and property sets whose
// members are read by name ("Set.Translation.Y"). The text is read once when it is set; starting the
// animation takes a copy of the parameters, and the compositor evaluates the copy at each frame after a
// property set has changed.
//
// The language: numbers, parameter names with member access, unary minus and plus, * / + -, the comparisons
// < <= > >= == !=, ! && || and the conditional ?:, with C's precedence, parentheses and spaces anywhere.
// Names are matched without regard to letter case.
class ExpressionAnimation {
public:
    struct Node;

    ExpressionAnimation() = default;
    // ArgumentException when the text does not read as an expression; the message says where.
    explicit ExpressionAnimation(std::string_view expression) { Expression(expression); }

    const std::string& Expression() const { return _text; }
    void Expression(std::string_view text);

    void SetReferenceParameter(std::string_view key, std::shared_ptr<CompositionPropertySet> propertySet);
    void SetScalarParameter(std::string_view key, float value);
    void ClearParameter(std::string_view key);
    void ClearAllParameters() { _parameters.clear(); }

    // The value now. ArgumentException for an empty expression, a name that is neither a parameter nor a
    // member, or a value of the wrong kind where a number or a truth value is needed.
    float EvaluateScalar() const;

    // Letter case aside, the same name.
    static bool NamesEqual(std::string_view a, std::string_view b);

private:
    using Parameter = std::variant<float, std::shared_ptr<CompositionPropertySet>>;
    void SetParameter(std::string_view key, Parameter value);

    std::string _text;
    std::shared_ptr<const Node> _root;
    std::vector<std::pair<std::string, Parameter>> _parameters;

    friend struct Evaluator;
};

}  // namespace Platform::Composition
