/*
 * Turns expression text into a tree once and computes a number from it each time one is asked for.
 * Parser builds the tree with one function per precedence level, the loosest operators calling
 * down to the tightest, so the tree's shape already holds the order of evaluation. Evaluator walks
 * it, looks up names in the animation's parameters and checks the kind of each value as it goes.
 * The finished tree is never changed, so copies of an animation share it, while each copy has its
 * own parameter list.
 */
#include "platform/composition/ExpressionAnimation.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/Exceptions.h"

namespace Platform::Composition {

// Number and Path are leaves. Negate and Not use child a, Conditional uses a, b and c, and the
// others use a and b.
enum class Op {
    Number,
    Path,
    Negate,
    Not,
    Add,
    Subtract,
    Multiply,
    Divide,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Or,
    Conditional
};

// One step of the expression, owning its operands. Which fields count depends on op; the rest keep
// their defaults.
struct ExpressionAnimation::Node {
    Op op = Op::Number;
    float number = 0;
    std::vector<std::string> path;  // the parameter, then its members
    std::unique_ptr<Node> a, b, c;
};

namespace {

using Node = ExpressionAnimation::Node;

// Positions count from 0 in the text as it was given, spaces included.
[[noreturn]] void Unreadable(std::size_t position, const std::string& what) {
    throw ArgumentException("The expression cannot be read at position " + std::to_string(position) + ": " + what + ".",
                            "expression");
}

// Recursive descent, one function per precedence level.
class Parser {
public:
    // Keeps a view, not a copy: the text must outlive the parser. The nodes copy the names they
    // need, so the tree does not depend on it.
    explicit Parser(std::string_view text) : _text(text) {}

    std::unique_ptr<Node> Parse() {
        auto root = Conditional();
        Skip();
        // Whatever is left over is an error. "1 2" reads 1 as a whole expression and then fails at
        // position 2.
        if (_at < _text.size()) Unreadable(_at, "unexpected '" + std::string(1, _text[_at]) + "'");
        return root;
    }

private:
    void Skip() {
        while (_at < _text.size() && std::isspace(static_cast<unsigned char>(_text[_at]))) ++_at;
    }
    // Moves past the token if it comes next, after spaces. On a mismatch just the spaces are
    // consumed, so callers can try one token after another.
    bool Take(std::string_view token) {
        Skip();
        if (_text.substr(_at, token.size()) != token) return false;
        _at += token.size();
        return true;
    }
    // A one-character operator that is not the start of a two-character one.
    bool TakeSingle(char c, char notFollowedBy) {
        Skip();
        if (_at >= _text.size() || _text[_at] != c) return false;
        // Leaves "!=" unread when a plain "!" is wanted. At the end of the text there is no next
        // character and the single one is taken.
        if (_at + 1 < _text.size() && _text[_at + 1] == notFollowedBy) return false;
        ++_at;
        return true;
    }
    static std::unique_ptr<Node> Make(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr,
                                      std::unique_ptr<Node> c = nullptr) {
        auto node = std::make_unique<Node>();
        node->op = op;
        node->a = std::move(a);
        node->b = std::move(b);
        node->c = std::move(c);
        return node;
    }

    // Both branches call back to this level, so "a ? 1 : b ? 2 : 3" groups as "a ? 1 : (b ? 2 :
    // 3)".
    std::unique_ptr<Node> Conditional() {
        auto condition = Or();
        if (!Take("?")) return condition;
        auto whenTrue = Conditional();
        if (!Take(":")) Unreadable(_at, "':' expected");
        auto whenFalse = Conditional();
        return Make(Op::Conditional, std::move(condition), std::move(whenTrue), std::move(whenFalse));
    }
    // Operands come from And, which therefore binds tighter: "a || b && c" is "a || (b && c)".
    std::unique_ptr<Node> Or() {
        auto left = And();
        while (Take("||")) left = Make(Op::Or, std::move(left), And());
        return left;
    }
    std::unique_ptr<Node> And() {
        auto left = Comparison();
        while (Take("&&")) left = Make(Op::And, std::move(left), Comparison());
        return left;
    }
    std::unique_ptr<Node> Comparison() {
        auto left = Additive();
        for (;;) {
            Op op;
            // The two-character operators are tried first. Were "<" tried before "<=", "a <= b"
            // would be read as "a <" and then fail at "=".
            if (Take("<=")) op = Op::LessEqual;
            else if (Take(">=")) op = Op::GreaterEqual;
            else if (Take("==")) op = Op::Equal;
            else if (Take("!=")) op = Op::NotEqual;
            else if (Take("<")) op = Op::Less;
            else if (Take(">")) op = Op::Greater;
            else return left;
            // "1 < 2 < 3" is readable and becomes "(1 < 2) < 3", but evaluating it throws, because
            // a truth value is not accepted as a number.
            left = Make(op, std::move(left), Additive());
        }
    }
    // The tree so far becomes the left operand of the next step, so "10 - 4 - 3" is (10 - 4) - 3 =
    // 3, not 10 - (4 - 3) = 9.
    std::unique_ptr<Node> Additive() {
        auto left = Multiplicative();
        for (;;) {
            if (Take("+")) left = Make(Op::Add, std::move(left), Multiplicative());
            else if (Take("-")) left = Make(Op::Subtract, std::move(left), Multiplicative());
            else return left;
        }
    }
    std::unique_ptr<Node> Multiplicative() {
        auto left = Unary();
        for (;;) {
            if (Take("*")) left = Make(Op::Multiply, std::move(left), Unary());
            else if (Take("/")) left = Make(Op::Divide, std::move(left), Unary());
            else return left;
        }
    }
    // Signs bind tighter than the binary operators and may be repeated: "-2 * 3" is (-2) * 3, and
    // "--2" is 2. Unary plus leaves no node.
    std::unique_ptr<Node> Unary() {
        if (Take("-")) return Make(Op::Negate, Unary());
        if (Take("+")) return Unary();
        if (TakeSingle('!', '=')) return Make(Op::Not, Unary());
        return Primary();
    }
    std::unique_ptr<Node> Primary() {
        Skip();
        if (_at >= _text.size()) Unreadable(_at, "a value expected");
        // Spaces are already skipped, so this is the character that Take looks at and that the
        // branches below choose by.
        const char c = _text[_at];
        if (Take("(")) {
            // Starts again at the loosest level; the parentheses leave no node, since the tree's
            // shape is enough.
            auto inner = Conditional();
            if (!Take(")")) Unreadable(_at, "')' expected");
            return inner;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return Number();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return Path();
        Unreadable(_at, "unexpected '" + std::string(1, c) + "'");
    }
    std::unique_ptr<Node> Number() {
        auto node = std::make_unique<Node>();
        const char* begin = _text.data() + _at;
        // Reads the same in any locale. The fixed format takes no exponent, so "1e3" gives 1 and
        // the "e3" is then refused as unexpected text. A lone "." or a number too large for a
        // float fails in the check below.
        const auto [end, error] = std::from_chars(begin, _text.data() + _text.size(), node->number, std::chars_format::fixed);
        if (error != std::errc() || !std::isfinite(node->number)) Unreadable(_at, "a number expected");
        _at += static_cast<std::size_t>(end - begin);
        return node;
    }
    std::string Name() {
        Skip();
        const std::size_t start = _at;
        while (_at < _text.size() && (std::isalnum(static_cast<unsigned char>(_text[_at])) || _text[_at] == '_')) ++_at;
        // Digits may follow the first character but not be it: "a2" is a name, "2a" is not. An
        // empty name, as after the point in "Set.", fails too.
        if (_at == start || std::isdigit(static_cast<unsigned char>(_text[start]))) Unreadable(start, "a name expected");
        return std::string(_text.substr(start, _at - start));
    }
    // "Set.Translation.Y" becomes the three names Set, Translation and Y. There is at least one,
    // which Evaluator relies on when it reads path[0].
    std::unique_ptr<Node> Path() {
        auto node = std::make_unique<Node>();
        node->op = Op::Path;
        node->path.push_back(Name());
        while (Take(".")) node->path.push_back(Name());
        return node;
    }

    std::string_view _text;
    std::size_t _at = 0;
};

}  // namespace

// Made for a single evaluation and holds just a reference to the animation. Faults are thrown as
// ArgumentException, which Compositor::Frame catches to end an expression that has become
// unusable.
struct Evaluator {
    // A result tagged with its kind; just the field for that kind has a meaning. The set pointer
    // is borrowed from the parameter, which keeps the set alive during the evaluation.
    struct Value {
        enum class Kind { Scalar, Boolean, Vector, Set } kind = Kind::Scalar;
        float scalar = 0;
        bool boolean = false;
        Vector3 vector;
        const CompositionPropertySet* set = nullptr;
    };

    const ExpressionAnimation& animation;

    [[noreturn]] static void Wrong(const std::string& what) { throw ArgumentException(what, "expression"); }

    static Value Scalar(float v) { return {Value::Kind::Scalar, v, false, {}, nullptr}; }
    static Value Boolean(bool v) { return {Value::Kind::Boolean, 0, v, {}, nullptr}; }

    // Evaluates a node that must give a number. Nothing is converted: "(1 < 2) + 1" throws instead
    // of counting true as 1.
    float Number(const Node& node) const {
        const Value v = Eval(node);
        if (v.kind != Value::Kind::Scalar) Wrong("A number is needed where the expression has another kind of value.");
        return v.scalar;
    }
    bool Truth(const Node& node) const {
        const Value v = Eval(node);
        if (v.kind != Value::Kind::Boolean) Wrong("A comparison is needed where the expression has another kind of value.");
        return v.boolean;
    }

    Value Member(const Value& owner, const std::string& name) const {
        if (owner.kind == Value::Kind::Set) {
            // Looked up by name at each evaluation, so a value changed in the set, or a property
            // that has changed its kind, shows the next time.
            const auto* found = owner.set->Find(name);
            if (!found) Wrong("The property set has no property " + name + ".");
            if (const auto* scalar = std::get_if<float>(found)) return Scalar(*scalar);
            Value v;
            v.kind = Value::Kind::Vector;
            v.vector = std::get<Vector3>(*found);
            return v;
        }
        if (owner.kind == Value::Kind::Vector) {
            if (ExpressionAnimation::NamesEqual(name, "X")) return Scalar(owner.vector.X);
            if (ExpressionAnimation::NamesEqual(name, "Y")) return Scalar(owner.vector.Y);
            if (ExpressionAnimation::NamesEqual(name, "Z")) return Scalar(owner.vector.Z);
        }
        // Reached for a vector's unknown member and for any member of a plain number.
        Wrong("The value has no member " + name + ".");
    }

    // Finds the parameter by the first name, then follows the others one at a time.
    // "Set.Translation.Y" goes from the set to the vector to its Y. A path may also end at a set
    // or a vector; Number and Truth refuse those.
    Value Path(const Node& node) const {
        const ExpressionAnimation::Parameter* parameter = nullptr;
        for (const auto& [key, value] : animation._parameters) {
            if (ExpressionAnimation::NamesEqual(key, node.path[0])) {
                parameter = &value;
                break;
            }
        }
        if (!parameter) Wrong("The expression names " + node.path[0] + ", which is not a parameter.");
        Value v;
        if (const auto* scalar = std::get_if<float>(parameter)) {
            v = Scalar(*scalar);
        } else {
            v.kind = Value::Kind::Set;
            v.set = std::get<std::shared_ptr<CompositionPropertySet>>(*parameter).get();
        }
        for (std::size_t i = 1; i < node.path.size(); ++i) v = Member(v, node.path[i]);
        return v;
    }

    Value Eval(const Node& node) const {
        switch (node.op) {
        case Op::Number: return Scalar(node.number);
        case Op::Path: return Path(node);
        case Op::Negate: return Scalar(-Number(*node.a));
        case Op::Not: return Boolean(!Truth(*node.a));
        case Op::Add: return Scalar(Number(*node.a) + Number(*node.b));
        case Op::Subtract: return Scalar(Number(*node.a) - Number(*node.b));
        case Op::Multiply: return Scalar(Number(*node.a) * Number(*node.b));
        case Op::Divide: return Scalar(Number(*node.a) / Number(*node.b));
        case Op::Less: return Boolean(Number(*node.a) < Number(*node.b));
        case Op::LessEqual: return Boolean(Number(*node.a) <= Number(*node.b));
        case Op::Greater: return Boolean(Number(*node.a) > Number(*node.b));
        case Op::GreaterEqual: return Boolean(Number(*node.a) >= Number(*node.b));
        case Op::Equal: return Boolean(Number(*node.a) == Number(*node.b));
        case Op::NotEqual: return Boolean(Number(*node.a) != Number(*node.b));
        // The right side is evaluated just when the left one is true, so a fault in it goes
        // unnoticed until then. Or does the same when the left side is false.
        case Op::And: return Boolean(Truth(*node.a) && Truth(*node.b));
        case Op::Or: return Boolean(Truth(*node.a) || Truth(*node.b));
        // The branch not chosen is not evaluated: an unknown name in it throws only once the
        // condition picks it. The chosen value may be of any kind, which the caller checks.
        case Op::Conditional: return Truth(*node.a) ? Eval(*node.b) : Eval(*node.c);
        }
        Wrong("The expression cannot be evaluated.");
    }
};

void ExpressionAnimation::Expression(std::string_view text) {
    std::shared_ptr<const Node> root;
    // Blank text is accepted and leaves no tree; EvaluateScalar refuses it later.
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) root = Parser(text).Parse();
    // Stored after parsing, so text that cannot be read leaves the former expression in place. The
    // new tree is a separate one, so copies made earlier keep theirs.
    _text = std::string(text);
    _root = std::move(root);
}

// Replaces the value under an equal name, so setting "speed" after "Speed" leaves one parameter,
// still spelled "Speed".
void ExpressionAnimation::SetParameter(std::string_view key, Parameter value) {
    for (auto& [name, stored] : _parameters) {
        if (NamesEqual(name, key)) {
            stored = std::move(value);
            return;
        }
    }
    _parameters.emplace_back(std::string(key), std::move(value));
}

void ExpressionAnimation::SetReferenceParameter(std::string_view key, std::shared_ptr<CompositionPropertySet> propertySet) {
    // Refused here because Evaluator follows the pointer without a check.
    if (!propertySet) throw ArgumentNullException("compositionObject");
    // The set is shared, not copied: a running copy of the animation sees later changes in it, but
    // not a later change to a scalar parameter here.
    SetParameter(key, std::move(propertySet));
}

void ExpressionAnimation::SetScalarParameter(std::string_view key, float value) { SetParameter(key, value); }

// Names are unique in the list, so at most one goes; an unknown name is ignored.
void ExpressionAnimation::ClearParameter(std::string_view key) {
    std::erase_if(_parameters, [&](const auto& p) { return NamesEqual(p.first, key); });
}

float ExpressionAnimation::EvaluateScalar() const {
    if (!_root) throw ArgumentException("The expression is empty.", "expression");
    // The whole expression must give a number: "1 < 2" alone throws, "1 < 2 ? 5 : 6" gives 5.
    return Evaluator{*this}.Number(*_root);
}

bool ExpressionAnimation::NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace Platform::Composition
