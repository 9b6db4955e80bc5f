#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

// The JSON value model, in the shape of the platform's Windows.Data.Json.
//
// Reference semantics as on the platform: a JsonObject or JsonArray is a handle to a shared node.
// Copying one (or a JsonValue that holds one) shares the node, so a change made through any copy
// is seen through all of them. Nulls, booleans, numbers and strings are plain values.
// Texts are UTF-8.
namespace Platform::Json {

struct JsonReaderOptions;

enum class JsonValueType { Null, Boolean, Number, String, Array, Object };

class JsonValue;
class JsonObject;

class JsonArray {
public:
    JsonArray();

    void Append(JsonValue value);
    std::size_t Size() const noexcept;
    // Throws ArgumentOutOfRangeException past the end.
    JsonValue GetAt(std::size_t index) const;

    std::vector<JsonValue>::const_iterator begin() const noexcept;
    std::vector<JsonValue>::const_iterator end() const noexcept;

    std::string Stringify() const;

private:
    friend class JsonValue;
    struct Node;
    std::shared_ptr<Node> _node;
};

class JsonObject {
public:
    using Member = std::pair<std::string, JsonValue>;

    JsonObject();

    // Adds the member, or replaces the value of an existing one in its place; true when it replaced.
    bool Insert(std::string key, JsonValue value);
    void SetNamedValue(std::string key, JsonValue value);
    // Throws ArgumentException when there is no such member.
    JsonValue Lookup(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    std::size_t Size() const noexcept;

    // Members in the order they were first inserted (for a parsed object: the order of the text).
    std::vector<Member>::const_iterator begin() const noexcept;
    std::vector<Member>::const_iterator end() const noexcept;

    // Throw ArgumentException for a missing member, InvalidOperationException for a value of another kind.
    std::string GetNamedString(std::string_view key) const;
    double GetNamedNumber(std::string_view key) const;
    bool GetNamedBoolean(std::string_view key) const;
    JsonObject GetNamedObject(std::string_view key) const;
    JsonArray GetNamedArray(std::string_view key) const;

    std::string Stringify() const;

private:
    friend class JsonValue;
    struct Node;
    const JsonValue* Find(std::string_view key) const;
    std::shared_ptr<Node> _node;
};

class JsonValue {
public:
    // A null value.
    JsonValue() = default;
    // An object or array value sharing the given node.
    JsonValue(JsonObject object);
    JsonValue(JsonArray array);

    static JsonValue CreateNullValue();
    static JsonValue CreateBooleanValue(bool value);
    // Throws ArgumentOutOfRangeException for NaN or an infinity, which JSON cannot hold.
    static JsonValue CreateNumberValue(double value);
    // An integer kept exactly, whatever its size.
    static JsonValue CreateIntegerValue(std::int64_t value);
    // A number from its literal, kept exactly as given; throws FormatException unless it is a JSON number.
    static JsonValue CreateNumberFromLiteral(std::string_view literal);
    static JsonValue CreateStringValue(std::string value);

    // Reads one whole JSON text; throws JsonReaderException.
    static JsonValue Parse(std::string_view text);
    static JsonValue Parse(std::string_view text, const JsonReaderOptions& options);

    JsonValueType ValueType() const noexcept;

    // Each throws InvalidOperationException when the value is of another kind.
    bool GetBoolean() const;
    double GetNumber() const;
    // The number's literal text as written in the input (or as made by CreateNumberValue).
    const std::string& GetNumberLiteral() const;
    const std::string& GetString() const;
    JsonArray GetArray() const;
    JsonObject GetObject() const;

    std::string Stringify() const;

private:
    struct Number {
        double value;
        std::string literal;
    };
    std::variant<std::monostate, bool, Number, std::string, JsonArray, JsonObject> _data;
};

struct JsonArray::Node {
    std::vector<JsonValue> items;
};

struct JsonObject::Node {
    std::vector<Member> members;
    // Built only once an object grows past a few members, so that large objects stay linear to read.
    std::unordered_map<std::string, std::size_t> index;
};

}  // namespace Platform::Json
