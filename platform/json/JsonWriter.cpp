/*
 * Appends compact JSON to a string the caller owns. The overload for JsonValue picks the form by
 * type and hands arrays and objects to their own overloads, which call it back for their elements,
 * so the recursion is as deep as the nesting. Nothing is cleared first, so earlier contents of the
 * buffer stay in front.
 */
#include "platform/json/JsonWriter.h"

namespace Platform::Json {

void WriteString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;  // start of the stretch that needs no escaping
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and be taken for control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Copies the clean stretch before the special character in one go. For a"b, this appends
        // a, the switch appends the escaped quote, and the append after the loop adds b.
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void WriteValue(std::string& out, const JsonObject& object) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : object) {
        if (!first) out.push_back(',');
        first = false;
        WriteString(out, key);
        out.push_back(':');
        WriteValue(out, value);
    }
    out.push_back('}');
}

void WriteValue(std::string& out, const JsonArray& array) {
    out.push_back('[');
    bool first = true;
    for (const auto& value : array) {
        if (!first) out.push_back(',');
        first = false;
        WriteValue(out, value);
    }
    out.push_back(']');
}

void WriteValue(std::string& out, const JsonValue& value) {
    switch (value.ValueType()) {
    case JsonValueType::Null: out += "null"; break;
    case JsonValueType::Boolean: out += value.GetBoolean() ? "true" : "false"; break;
    // Writing the literal rather than the double keeps the digits as they were given, so 1.50
    // stays 1.50.
    case JsonValueType::Number: out += value.GetNumberLiteral(); break;
    case JsonValueType::String: WriteString(out, value.GetString()); break;
    case JsonValueType::Array: WriteValue(out, value.GetArray()); break;
    case JsonValueType::Object: WriteValue(out, value.GetObject()); break;
    }
}

}  // namespace Platform::Json
