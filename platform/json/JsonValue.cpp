/*
 * Gives the JSON handles and values their behaviour on top of nodes held by shared pointers and
 * one variant. Lookups and inserts on an object both go through Find, which scans the members or
 * uses a hash index once one exists. The typed getters read the variant and throw through
 * WrongKind on a mismatch, and the named getters chain a member lookup to one of them. Numbers
 * carry a double for arithmetic and a text for output, and the factories here set both together.
 * Parsing is handed to JsonReader and text output to the WriteValue overloads.
 */
#include "platform/json/JsonValue.h"

#include <charconv>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/json/JsonNumber.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"

namespace Platform::Json {

namespace {

// Up to 8 members are found by a linear scan; adding the ninth builds the index.
constexpr std::size_t IndexThreshold = 8;

// Being noreturn lets the getters end with this call and no return statement after it.
[[noreturn]] void WrongKind(const char* expected) {
    throw InvalidOperationException(std::string("The JSON value is not ") + expected + ".");
}

[[noreturn]] void MissingMember(std::string_view key) {
    throw ArgumentException("The JSON object has no member named \"" + std::string(key) + "\".", "key");
}

}  // namespace

// ---- JsonArray

JsonArray::JsonArray() : _node(std::make_shared<Node>()) {}

void JsonArray::Append(JsonValue value) { _node->items.push_back(std::move(value)); }

std::size_t JsonArray::Size() const noexcept { return _node->items.size(); }

JsonValue JsonArray::GetAt(std::size_t index) const {
    if (index >= _node->items.size()) throw ArgumentOutOfRangeException("index");
    return _node->items[index];
}

// Iterators point into the shared vector, so an Append through any copy of the handle may
// invalidate them.
std::vector<JsonValue>::const_iterator JsonArray::begin() const noexcept { return _node->items.begin(); }
std::vector<JsonValue>::const_iterator JsonArray::end() const noexcept { return _node->items.end(); }

std::string JsonArray::Stringify() const {
    std::string out;
    WriteValue(out, *this);
    return out;
}

// ---- JsonObject

JsonObject::JsonObject() : _node(std::make_shared<Node>()) {}

// An empty index means "not built yet", not "no members", so the scan takes over then. The
// returned pointer leads into the member vector and may dangle after the next insertion.
const JsonValue* JsonObject::Find(std::string_view key) const {
    const auto& members = _node->members;
    if (!_node->index.empty()) {
        // The map has no transparent hash, so the view has to become a std::string for the search.
        const auto it = _node->index.find(std::string(key));
        return it == _node->index.end() ? nullptr : &members[it->second].second;
    }
    for (const auto& member : members) {
        if (member.first == key) return &member.second;
    }
    return nullptr;
}

bool JsonObject::Insert(std::string key, JsonValue value) {
    // The cast only removes the const that Find adds: the node and its vector are not const.
    // Replacing the value leaves key and position alone, so an existing index stays correct.
    if (auto* existing = const_cast<JsonValue*>(Find(key))) {
        *existing = std::move(value);
        return true;
    }
    auto& node = *_node;
    node.members.emplace_back(std::move(key), std::move(value));
    // Once built, the index has to learn of each new member, or Find would miss it. Positions stay
    // valid because members are only added at the end.
    if (!node.index.empty()) {
        node.index.emplace(node.members.back().first, node.members.size() - 1);
    } else if (node.members.size() > IndexThreshold) {
        // Runs after the new member was added, so at the ninth insertion it records positions 0 to
        // 8, the new one included.
        for (std::size_t i = 0; i < node.members.size(); ++i) node.index.emplace(node.members[i].first, i);
    }
    return false;
}

void JsonObject::SetNamedValue(std::string key, JsonValue value) { Insert(std::move(key), std::move(value)); }

JsonValue JsonObject::Lookup(std::string_view key) const {
    const JsonValue* value = Find(key);
    if (!value) MissingMember(key);
    return *value;
}

bool JsonObject::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::size_t JsonObject::Size() const noexcept { return _node->members.size(); }

std::vector<JsonObject::Member>::const_iterator JsonObject::begin() const noexcept { return _node->members.begin(); }
std::vector<JsonObject::Member>::const_iterator JsonObject::end() const noexcept { return _node->members.end(); }

// GetString returns a reference into the temporary that Lookup made; returning by value copies the
// text before that temporary is gone.
std::string JsonObject::GetNamedString(std::string_view key) const { return Lookup(key).GetString(); }
double JsonObject::GetNamedNumber(std::string_view key) const { return Lookup(key).GetNumber(); }
bool JsonObject::GetNamedBoolean(std::string_view key) const { return Lookup(key).GetBoolean(); }
JsonObject JsonObject::GetNamedObject(std::string_view key) const { return Lookup(key).GetObject(); }
JsonArray JsonObject::GetNamedArray(std::string_view key) const { return Lookup(key).GetArray(); }

std::string JsonObject::Stringify() const {
    std::string out;
    WriteValue(out, *this);
    return out;
}

// ---- JsonValue

JsonValue::JsonValue(JsonObject object) : _data(std::move(object)) {}
JsonValue::JsonValue(JsonArray array) : _data(std::move(array)) {}

JsonValue JsonValue::CreateNullValue() { return JsonValue(); }

JsonValue JsonValue::CreateBooleanValue(bool value) {
    JsonValue v;
    v._data = value;
    return v;
}

JsonValue JsonValue::CreateNumberValue(double value) {
    // std::to_chars would write such values as words like "inf" or "nan", which are not JSON.
    if (!std::isfinite(value)) throw ArgumentOutOfRangeException("value", "JSON cannot hold NaN or an infinity.");
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters. No
    // terminator is written, so the string is built from the start and end pointers.
    char buffer[32];
    // The shortest text that reads back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    JsonValue v;
    v._data = Number{value, std::string(buffer, result.ptr)};
    return v;
}

JsonValue JsonValue::CreateIntegerValue(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    JsonValue v;
    // The double may round while the literal does not: 9007199254740993 is stored with the value
    // 9007199254740992 and its own digits as text.
    v._data = Number{static_cast<double>(value), std::string(buffer, result.ptr)};
    return v;
}

JsonValue JsonValue::CreateNumberFromLiteral(std::string_view literal) {
    // The scan has to reach the very end of the literal; a number followed by other characters is
    // refused.
    if (Detail::ScanNumber(literal, 0) != literal.size()) {
        throw FormatException("\"" + std::string(literal) + "\" is not a JSON number.");
    }
    JsonValue v;
    v._data = Number{Detail::NumberValue(literal), std::string(literal)};
    return v;
}

JsonValue JsonValue::CreateStringValue(std::string value) {
    JsonValue v;
    v._data = std::move(value);
    return v;
}

// The header only forward-declares JsonReaderOptions, so the default options are made here.
JsonValue JsonValue::Parse(std::string_view text) { return Parse(text, JsonReaderOptions{}); }

JsonValue JsonValue::Parse(std::string_view text, const JsonReaderOptions& options) {
    JsonReader reader(text, options);
    JsonValue value = reader.ReadValue();
    reader.ReadEnd();
    return value;
}

// The case numbers are the positions of the alternatives in _data, so reordering the variant means
// changing them too. Index 0, the monostate, falls to the default.
JsonValueType JsonValue::ValueType() const noexcept {
    switch (_data.index()) {
    case 1: return JsonValueType::Boolean;
    case 2: return JsonValueType::Number;
    case 3: return JsonValueType::String;
    case 4: return JsonValueType::Array;
    case 5: return JsonValueType::Object;
    default: return JsonValueType::Null;
    }
}

bool JsonValue::GetBoolean() const {
    if (const auto* b = std::get_if<bool>(&_data)) return *b;
    WrongKind("a boolean");
}

double JsonValue::GetNumber() const {
    if (const auto* n = std::get_if<Number>(&_data)) return n->value;
    WrongKind("a number");
}

const std::string& JsonValue::GetNumberLiteral() const {
    if (const auto* n = std::get_if<Number>(&_data)) return n->literal;
    WrongKind("a number");
}

// The reference leads into this value and ends with its destruction or reassignment.
const std::string& JsonValue::GetString() const {
    if (const auto* s = std::get_if<std::string>(&_data)) return *s;
    WrongKind("a string");
}

JsonArray JsonValue::GetArray() const {
    if (const auto* a = std::get_if<JsonArray>(&_data)) return *a;
    WrongKind("an array");
}

JsonObject JsonValue::GetObject() const {
    if (const auto* o = std::get_if<JsonObject>(&_data)) return *o;
    WrongKind("an object");
}

std::string JsonValue::Stringify() const {
    std::string out;
    WriteValue(out, *this);
    return out;
}

}  // namespace Platform::Json
