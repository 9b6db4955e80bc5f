/*
 * Moves scalar values between JSON text and C++ variables, with a null handled in front of each
 * optional type. Reading peeks at the kind of the next value, picks a conversion by that kind, and
 * assigns the target only once the conversion has succeeded; a mismatch ends in the reader's Fail
 * or FailAt, which throw. Writing appends to the caller's string and never clears it, so nested
 * converters can build one text together. The integer widths share templates private to this file,
 * reached through the plain functions in Detail.
 */
#include "platform/json/JsonSerializer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/json/JsonNumber.h"

namespace Platform::Json {

namespace Detail {

// Folds only A to Z, independent of locale. Bytes of multi-byte UTF-8 characters have to match
// exactly.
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

namespace {

// Succeeds only if from_chars uses up the whole literal. "1.0" and "1e3" stop early at "." and
// "e", an empty literal has no digits, and 2147483648 overflows 32 bits; each gives nullopt.
template <class I>
std::optional<I> ParseInteger(std::string_view literal, bool allowPlus) noexcept {
    if (allowPlus && !literal.empty() && literal[0] == '+') {
        literal.remove_prefix(1);
        // from_chars takes a minus sign itself, so without this test "+-5" would be read as -5.
        if (literal.empty() || literal[0] == '-') return std::nullopt;
    }
    I value = 0;
    const char* end = literal.data() + literal.size();
    const auto [ptr, ec] = std::from_chars(literal.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

template <class I>
void ReadInteger(JsonReader& reader, I& target, const char* range) {
    std::optional<I> value;
    switch (reader.PeekType()) {
    case JsonValueType::Number: {
        // Taken after PeekType, which has moved to the start of the value, and before the read
        // moves past it, so the error points at the number itself.
        const std::size_t at = reader.Position();
        value = ParseInteger<I>(reader.ReadNumber(), false);
        if (!value) reader.FailAt(at, std::string("The number is not an integer in the ") + range + " range");
        break;
    }
    case JsonValueType::String: {
        const std::size_t at = reader.Position();
        value = ParseInteger<I>(reader.ReadString(), true);
        if (!value) reader.FailAt(at, std::string("The string does not hold an integer in the ") + range + " range");
        break;
    }
    // Fail does not return, so this case needs no break, and the value is always present when it
    // is dereferenced below.
    case JsonValueType::Null: reader.Fail("An integer cannot be null");
    default: reader.Fail("An integer needs a JSON number or string");
    }
    target = *value;
}

template <class I>
void WriteInteger(std::string& out, I value) {
    // The longest result, the lowest 64-bit integer, takes 20 characters, so to_chars cannot run
    // out of room. It writes no terminator, hence the append by end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view literal, bool allowPlus) noexcept {
    return ParseInteger<std::int32_t>(literal, allowPlus);
}

std::optional<std::int64_t> ParseInt64(std::string_view literal, bool allowPlus) noexcept {
    return ParseInteger<std::int64_t>(literal, allowPlus);
}

void ReadInt32(JsonReader& reader, std::int32_t& target) { ReadInteger(reader, target, "32-bit"); }
void WriteInt32(std::string& out, std::int32_t value) { WriteInteger(out, value); }
void ReadInt64(JsonReader& reader, std::int64_t& target) { ReadInteger(reader, target, "64-bit"); }
void WriteInt64(std::string& out, std::int64_t value) { WriteInteger(out, value); }

void ReadDouble(JsonReader& reader, double& target) {
    switch (reader.PeekType()) {
    case JsonValueType::Number: target = NumberValue(reader.ReadNumber()); return;
    case JsonValueType::String: {
        const std::size_t at = reader.Position();
        const std::string_view text = reader.ReadString();
        // The match is exact, case included. Unlike the integer reader, this one takes no digits
        // in a string: "1.5" in quotes fails.
        if (text == "NaN") {
            target = std::numeric_limits<double>::quiet_NaN();
        } else if (text == "Infinity") {
            target = std::numeric_limits<double>::infinity();
        } else if (text == "-Infinity") {
            target = -std::numeric_limits<double>::infinity();
        } else {
            reader.FailAt(at, "The string does not hold a number");
        }
        return;
    }
    case JsonValueType::Null: reader.Fail("A number cannot be null");
    default: reader.Fail("A number needs a JSON number");
    }
}

void WriteDouble(std::string& out, double value) {
    // to_chars would spell these values as nan and inf, which are not JSON, so they go out as
    // quoted texts that ReadDouble accepts.
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        // Without a format or precision, to_chars gives the shortest form that reads back the
        // same: 0.1 becomes 0.1, and 1.0 becomes 1. At most 24 characters are needed.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
}

}  // namespace Detail

void JsonConverter<std::optional<std::string>>::Read(JsonReader& reader, std::optional<std::string>& target) {
    switch (reader.PeekType()) {
    case JsonValueType::String: target.emplace(reader.ReadString()); return;
    // Copies the literal without converting it, so 1.50 stays "1.50" and long numbers lose no
    // digits. The copy is needed because the reader's view lasts only until the next read.
    case JsonValueType::Number: target.emplace(reader.ReadNumber()); return;
    case JsonValueType::Boolean: target.emplace(reader.ReadBoolean() ? "true" : "false"); return;
    case JsonValueType::Null:
        reader.ReadNull();
        target.reset();
        return;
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
    // Null has to be caught here, since ReadInt32 rejects it. Peeking consumes nothing, so
    // ReadInt32 can look at the same value again.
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

namespace {

// The read function sees only non-null values. It fills a local first, so if it throws, the target
// keeps what it held.
template <class T, class Read>
void ReadOptional(JsonReader& reader, std::optional<T>& target, Read read) {
    if (reader.PeekType() == JsonValueType::Null) {
        reader.ReadNull();
        target.reset();
        return;
    }
    T value{};
    read(reader, value);
    target = value;
}

template <class T, class Write>
void WriteOptional(std::string& out, const std::optional<T>& value, Write write) {
    if (value) {
        write(out, *value);
    } else {
        out += "null";
    }
}

}  // namespace

void JsonConverter<std::optional<std::int64_t>>::Read(JsonReader& reader, std::optional<std::int64_t>& target) {
    ReadOptional(reader, target, Detail::ReadInt64);
}

void JsonConverter<std::optional<std::int64_t>>::Write(std::string& out, const std::optional<std::int64_t>& value) {
    WriteOptional(out, value, Detail::WriteInt64);
}

// Null means no value, while the text "NaN" gives a present value that is not a number; the two
// stay distinct in both directions.
void JsonConverter<std::optional<double>>::Read(JsonReader& reader, std::optional<double>& target) {
    ReadOptional(reader, target, Detail::ReadDouble);
}

void JsonConverter<std::optional<double>>::Write(std::string& out, const std::optional<double>& value) {
    WriteOptional(out, value, Detail::WriteDouble);
}

void JsonConverter<bool>::Read(JsonReader& reader, bool& target) {
    // Nothing is coerced: null, 1 and the string "true" all fail here.
    if (reader.PeekType() != JsonValueType::Boolean) reader.Fail("A boolean needs a JSON boolean");
    target = reader.ReadBoolean();
}

void JsonConverter<std::optional<JsonValue>>::Read(JsonReader& reader, std::optional<JsonValue>& target) {
    // Only a null standing as the whole value makes the target absent; anything else, objects and
    // arrays included, goes to ReadValue.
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
