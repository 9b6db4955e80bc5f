/*
 * Reads one named member from a JSON value and yields a default when that raises a std::exception.
 * Each getter passes ReadMember a small function that extracts its type; ReadMember does the
 * lookup, runs that function and turns a failure of either into the default. A caller who gets the
 * default is not told which step failed.
 */
#include "utility/data/JsonParser.h"

#include <exception>

#include "platform/core/Exceptions.h"
#include "platform/globalization/NumberFormatInfo.h"

namespace Halvo::Utils::Data::Json {

using Platform::Json::JsonArray;
using Platform::Json::JsonObject;
using Platform::Json::JsonValue;
using Platform::Json::JsonValueType;

namespace {

// The member's value; Lookup raises for a missing member and GetObject for a value that is no object.
template <class Read, class Result>
Result ReadMember(const JsonValue& obj, std::string_view propertyName, Result defaultValue, Read read) {
    try {
        // read runs inside the try, so what it raises is handled like a failed lookup.
        return read(obj.GetObject().Lookup(propertyName));
    } catch (const std::exception&) {
        return defaultValue;
    }
}

}  // namespace

std::optional<std::string> JsonParser::GetStringFromJsonObj(const JsonValue& obj, std::string_view propertyName,
                                                            std::optional<std::string> defaultValue) {
    // The return type is spelled out because the branches yield differing types, among them const
    // char*, and a lambda cannot deduce one from those.
    return ReadMember(obj, propertyName, std::move(defaultValue), [](const JsonValue& value) -> std::optional<std::string> {
        switch (value.ValueType()) {
        case JsonValueType::String: return value.GetString();
        case JsonValueType::Number: return Platform::Globalization::FormatGeneral(value.GetNumber());
        case JsonValueType::Boolean: return value.GetBoolean() ? "true" : "false";
        // Caught in ReadMember, so a null, array or object member gives defaultValue.
        default: throw Platform::InvalidOperationException("The member holds no text, number or boolean.");
        }
    });
}

double JsonParser::GetNumberFromJsonObj(const JsonValue& obj, std::string_view propertyName, double defaultValue) {
    return ReadMember(obj, propertyName, defaultValue, [](const JsonValue& value) { return value.GetNumber(); });
}

std::optional<double> JsonParser::GetNullableNumberFromJsonObj(const JsonValue& obj, std::string_view propertyName,
                                                               std::optional<double> defaultValue) {
    // With an empty default the caller can tell a failed read from a stored 0.
    return ReadMember(obj, propertyName, defaultValue,
                      [](const JsonValue& value) { return std::optional<double>(value.GetNumber()); });
}

bool JsonParser::GetBooleanFromJsonObj(const JsonValue& obj, std::string_view propertyName, bool defaultValue) {
    return ReadMember(obj, propertyName, defaultValue, [](const JsonValue& value) { return value.GetBoolean(); });
}

std::optional<JsonArray> JsonParser::GetJsonArrayFromJsonObj(const JsonValue& obj, std::string_view propertyName) {
    // A typed empty optional rather than std::nullopt, because ReadMember deduces Result from this
    // argument.
    return ReadMember(obj, propertyName, std::optional<JsonArray>(),
                      [](const JsonValue& value) { return std::optional<JsonArray>(value.GetArray()); });
}

std::optional<JsonObject> JsonParser::GetJsonObjFromJsonObj(const JsonValue& obj, std::string_view propertyName) {
    return ReadMember(obj, propertyName, std::optional<JsonObject>(),
                      [](const JsonValue& value) { return std::optional<JsonObject>(value.GetObject()); });
}

}  // namespace Halvo::Utils::Data::Json
