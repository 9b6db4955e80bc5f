#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/JsonMembers.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonValue.h"
#include "platform/json/JsonWriter.h"

// Records to and from JSON text by member name, straight from the text (no value model in between,
// except for untyped members).
//
// Reading a record: each object makes a new record; each key takes the member of exactly that name,
// else the member whose name matches when ASCII letter case is ignored (the member names are ASCII),
// else it is skipped with its value. A repeated key overwrites. A value that its member cannot take
// throws JsonReaderException, so a reply either decodes whole or not at all.
//
// Member types plug in by specialising JsonConverter<T> with
//   static void Read(JsonReader& reader, T& target);
//   static void Write(std::string& out, const T& value);
namespace Platform::Json {

template <class T>
struct JsonConverter;

namespace Detail {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept;
// The literal as a signed 32-bit integer, or nullopt. A JSON number must be written as an integer;
// a text may carry a leading "+".
std::optional<std::int32_t> ParseInt32(std::string_view literal, bool allowPlus) noexcept;
std::optional<std::int64_t> ParseInt64(std::string_view literal, bool allowPlus) noexcept;
void ReadInt32(JsonReader& reader, std::int32_t& target);
void WriteInt32(std::string& out, std::int32_t value);
void ReadInt64(JsonReader& reader, std::int64_t& target);
void WriteInt64(std::string& out, std::int64_t value);
// A JSON number, or one of the texts "NaN", "Infinity" and "-Infinity", which JSON has no number for.
void ReadDouble(JsonReader& reader, double& target);
void WriteDouble(std::string& out, double value);

template <Record R>
inline constexpr auto MembersOf = RecordMembers<R>();

template <Record R>
inline constexpr std::size_t MemberCount = std::tuple_size_v<std::remove_const_t<decltype(MembersOf<R>)>>;

template <Record R, std::size_t I>
void ReadMember(JsonReader& reader, R& record) {
    constexpr auto member = std::get<I>(MembersOf<R>);
    JsonConverter<typename decltype(member)::Type>::Read(reader, record.*member.pointer);
}

template <Record R, std::size_t... I>
constexpr auto MakeNames(std::index_sequence<I...>) {
    return std::array<std::string_view, sizeof...(I)>{std::get<I>(MembersOf<R>).name...};
}

template <Record R, std::size_t... I>
constexpr auto MakeReaders(std::index_sequence<I...>) {
    using Reader = void (*)(JsonReader&, R&);
    return std::array<Reader, sizeof...(I)>{&ReadMember<R, I>...};
}

template <Record R>
inline constexpr auto NamesOf = MakeNames<R>(std::make_index_sequence<MemberCount<R>>{});

template <Record R>
inline constexpr auto ReadersOf = MakeReaders<R>(std::make_index_sequence<MemberCount<R>>{});

template <Record R>
std::size_t FindMember(std::string_view key, std::size_t hint, bool ignoreCase) noexcept {
    const auto& names = NamesOf<R>;
    // Replies tend to list keys in member order, so the member after the last match is tried first.
    if (hint < names.size() && names[hint] == key) return hint;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) return i;
    }
    if (!ignoreCase) return names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualsIgnoreAsciiCase(names[i], key)) return i;
    }
    return names.size();
}

}  // namespace Detail

// text: a string as it stands, a number or boolean as its literal; null makes it absent.
template <>
struct JsonConverter<std::optional<std::string>> {
    static void Read(JsonReader& reader, std::optional<std::string>& target);
    static void Write(std::string& out, const std::optional<std::string>& value);
};

// integer: a JSON integer in the 32-bit range, or a string holding one. Null fails.
template <>
struct JsonConverter<std::int32_t> {
    static void Read(JsonReader& reader, std::int32_t& target) { Detail::ReadInt32(reader, target); }
    static void Write(std::string& out, std::int32_t value) { Detail::WriteInt32(out, value); }
};

// optional integer: as integer, and null gives no value.
template <>
struct JsonConverter<std::optional<std::int32_t>> {
    static void Read(JsonReader& reader, std::optional<std::int32_t>& target);
    static void Write(std::string& out, const std::optional<std::int32_t>& value);
};

// 64-bit integer: as integer, in the 64-bit range.
template <>
struct JsonConverter<std::int64_t> {
    static void Read(JsonReader& reader, std::int64_t& target) { Detail::ReadInt64(reader, target); }
    static void Write(std::string& out, std::int64_t value) { Detail::WriteInt64(out, value); }
};

template <>
struct JsonConverter<std::optional<std::int64_t>> {
    static void Read(JsonReader& reader, std::optional<std::int64_t>& target);
    static void Write(std::string& out, const std::optional<std::int64_t>& value);
};

// double: a JSON number, written as the shortest text that reads back the same; NaN and the infinities
// travel as the texts "NaN", "Infinity" and "-Infinity". Null fails.
template <>
struct JsonConverter<double> {
    static void Read(JsonReader& reader, double& target) { Detail::ReadDouble(reader, target); }
    static void Write(std::string& out, double value) { Detail::WriteDouble(out, value); }
};

template <>
struct JsonConverter<std::optional<double>> {
    static void Read(JsonReader& reader, std::optional<double>& target);
    static void Write(std::string& out, const std::optional<double>& value);
};

// boolean: a JSON boolean only.
template <>
struct JsonConverter<bool> {
    static void Read(JsonReader& reader, bool& target);
    static void Write(std::string& out, bool value) { out += value ? "true" : "false"; }
};

// untyped value: any JSON value, held in the value model; null makes it absent.
template <>
struct JsonConverter<std::optional<JsonValue>> {
    static void Read(JsonReader& reader, std::optional<JsonValue>& target);
    static void Write(std::string& out, const std::optional<JsonValue>& value);
};

// record: an object, decoded member by member; null makes it absent (nullptr).
template <Record R>
struct JsonConverter<std::shared_ptr<R>> {
    static void Read(JsonReader& reader, std::shared_ptr<R>& target) {
        const auto type = reader.PeekType();
        if (type == JsonValueType::Null) {
            reader.ReadNull();
            target.reset();
            return;
        }
        if (type != JsonValueType::Object) reader.Fail("A record needs a JSON object");
        auto record = std::make_shared<R>();
        reader.BeginObject();
        std::string_view key;
        std::size_t hint = 0;
        while (reader.NextMember(key)) {
            const std::size_t i = Detail::FindMember<R>(key, hint, reader.Options().IgnoreMemberNameCase);
            if (i == Detail::MemberCount<R>) {
                reader.Skip();
                continue;
            }
            Detail::ReadersOf<R>[i](reader, *record);
            hint = i + 1;
        }
        target = std::move(record);
    }

    static void Write(std::string& out, const std::shared_ptr<R>& value) {
        if (!value) {
            out += "null";
            return;
        }
        out.push_back('{');
        bool first = true;
        ForEachMember<R>([&](const auto& member) {
            if (!first) out.push_back(',');
            first = false;
            WriteString(out, member.name);
            out.push_back(':');
            JsonConverter<typename std::remove_cvref_t<decltype(member)>::Type>::Write(out, (*value).*member.pointer);
        });
        out.push_back('}');
    }
};

// list: an array, each element decoded in order; null makes it absent (no list).
template <class E>
struct JsonConverter<std::optional<std::vector<E>>> {
    static void Read(JsonReader& reader, std::optional<std::vector<E>>& target) {
        const auto type = reader.PeekType();
        if (type == JsonValueType::Null) {
            reader.ReadNull();
            target.reset();
            return;
        }
        if (type != JsonValueType::Array) reader.Fail("A list needs a JSON array");
        std::vector<E> items;
        reader.BeginArray();
        while (reader.NextElement()) {
            JsonConverter<E>::Read(reader, items.emplace_back());
        }
        target = std::move(items);
    }

    static void Write(std::string& out, const std::optional<std::vector<E>>& value) {
        if (!value) {
            out += "null";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& item : *value) {
            if (!first) out.push_back(',');
            first = false;
            JsonConverter<E>::Write(out, item);
        }
        out.push_back(']');
    }
};

// Decodes one whole JSON text into T: a std::shared_ptr of a record for an object,
// a std::optional<std::vector<std::shared_ptr<R>>> for an array. Throws JsonReaderException.
template <class T>
T DeserializeObject(std::string_view text, const JsonReaderOptions& options = {}) {
    JsonReader reader(text, options);
    T value{};
    JsonConverter<T>::Read(reader, value);
    reader.ReadEnd();
    return value;
}

// The JSON text of a value from its member list; absent members are written as null.
template <class T>
std::string SerializeObject(const T& value) {
    std::string out;
    JsonConverter<T>::Write(out, value);
    return out;
}

}  // namespace Platform::Json
