#include "platform/json/JsonSerializer.h"

#include <charconv>

namespace Platform::Json {

namespace Detail {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<std::int32_t> ParseInt32(std::string_view literal, bool allowPlus) noexcept {
    if (allowPlus && !literal.empty() && literal[0] == '+') {
        literal.remove_prefix(1);
        if (literal.empty() || literal[0] == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    const char* end = literal.data() + literal.size();
    const auto [ptr, ec] = std::from_chars(literal.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

void ReadInt32(JsonReader& reader, std::int32_t& target) {
    std::optional<std::int32_t> value;
    switch (reader.PeekType()) {
    case JsonValueType::Number: {
        const std::size_t at = reader.Position();
        value = ParseInt32(reader.ReadNumber(), false);
        if (!value) reader.FailAt(at, "The number is not an integer in the 32-bit range");
        break;
    }
    case JsonValueType::String: {
        const std::size_t at = reader.Position();
        value = ParseInt32(reader.ReadString(), true);
        if (!value) reader.FailAt(at, "The string does not hold an integer in the 32-bit range");
        break;
    }
    case JsonValueType::Null: reader.Fail("An integer cannot be null");
    default: reader.Fail("An integer needs a JSON number or string");
    }
    target = *value;
}

void WriteInt32(std::string& out, std::int32_t value) {
    char buffer[12];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace Detail

void JsonConverter<std::optional<std::string>>::Read(JsonReader& reader, std::optional<std::string>& target) {
    switch (reader.PeekType()) {
    case JsonValueType::String: target.emplace(reader.ReadString()); return;
    case JsonValueType::Number: target.emplace(reader.ReadNumber()); return;
    case JsonValueType::Boolean: target.emplace(reader.ReadBoolean() ? "true" : "false"); return;
    case JsonValueType::Null: reader.ReadNull(); target.reset(); return;
    default: reader.Fail("A text cannot take a JSON object or array");
    }
}

void JsonConverter<std::optional<std::string>>::Write(std::string& out, const std::optional<std::string>& value) {
    if (value) {
        WriteString(out, *value);
    } else {
        out += "null";
    }
}

void JsonConverter<std::optional<std::int32_t>>::Read(JsonReader& reader, std::optional<std::int32_t>& target) {
    if (reader.PeekType() == JsonValueType::Null) {
        reader.ReadNull();
        target.reset();
        return;
    }
    std::int32_t value = 0;
    Detail::ReadInt32(reader, value);
    target = value;
}

void JsonConverter<std::optional<std::int32_t>>::Write(std::string& out, const std::optional<std::int32_t>& value) {
    if (value) {
        Detail::WriteInt32(out, *value);
    } else {
        out += "null";
    }
}

void JsonConverter<bool>::Read(JsonReader& reader, bool& target) {
    if (reader.PeekType() != JsonValueType::Boolean) reader.Fail("A boolean needs a JSON boolean");
    target = reader.ReadBoolean();
}

void JsonConverter<std::optional<JsonValue>>::Read(JsonReader& reader, std::optional<JsonValue>& target) {
    if (reader.PeekType() == JsonValueType::Null) {
        reader.ReadNull();
        target.reset();
        return;
    }
    target = reader.ReadValue();
}

void JsonConverter<std::optional<JsonValue>>::Write(std::string& out, const std::optional<JsonValue>& value) {
    if (value) {
        WriteValue(out, *value);
    } else {
        out += "null";
    }
}

}  // namespace Platform::Json
