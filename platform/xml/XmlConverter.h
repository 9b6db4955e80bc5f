#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "platform/core/Exceptions.h"
#include "platform/json/JsonMembers.h"
#include "platform/json/JsonValue.h"

// Records to and from XML elements by member name, from the same member lists as the JSON forms.
//
// A record is an element named after its type with one child element per member; a list is an element
// with one child per item, named after the item's type; a plain value is the element's text, in the
// culture-independent XML forms ("true", "INF", shortest round-trip digits). An untyped JSON member
// holds its JSON text. Absent values are marked nil, or (for members in the XML serialiser's form)
// simply left out.
//
// Member types plug in by specialising XmlConverter<T> with
//   static constexpr bool Nullable;                       // whether T has an absent state
//   static std::string TypeName();                        // element name for a list item or a document
//   static bool IsNull(const T& value);
//   static void Write(XmlContext& context, pugi::xml_node element, const T& value);   // value not null
//   static void Read(XmlContext& context, pugi::xml_node element, T& target);        // element not nil
namespace Platform::Xml {

// The data-contract serialiser's one error kind.
class SerializationException : public Exception {
public:
    using Exception::Exception;
};

// What one serialisation or deserialisation run carries along.
struct XmlContext {
    // The data-contract form: every member is written, absent ones marked nil; errors are
    // SerializationException. Otherwise the XML serialiser's form, whose errors are InvalidOperationException.
    bool DataContract = false;
    std::size_t MaxItemsInObjectGraph = 2147483647;
    // Elements deeper than this are an error when reading, so that no document can exhaust the stack.
    int MaxDepth = 128;

    std::size_t Items = 0;
    int Depth = 0;
    // Records being written, outermost first: object references are not preserved, so a cycle cannot be written.
    std::vector<const void*> Path;

    [[noreturn]] void Fail(const std::string& message) const;
};

template <class T>
struct XmlConverter;

namespace Detail {

inline constexpr const char* InstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

void SetText(pugi::xml_node element, std::string_view text);
// The element's character content (text and CDATA children joined).
std::string Text(pugi::xml_node element);
// A text of the caller's. XML carries only UTF-8 text of its own characters: the XML serialiser's form
// refuses any other text with an InvalidOperationException; the data-contract form writes it as Base64 in
// an element marked encoding="base64", so that every text comes back exactly as written (a NUL included).
void WriteText(const XmlContext& context, pugi::xml_node element, std::string_view text);
std::string ReadText(const XmlContext& context, pugi::xml_node element);
bool IsNil(pugi::xml_node element);
void MarkNil(const XmlContext& context, pugi::xml_node element);
void CountItem(XmlContext& context);
void EnterRecord(XmlContext& context, const void* record, std::string_view typeName);
void LeaveRecord(XmlContext& context) noexcept;
void EnterElement(XmlContext& context);
void LeaveElement(XmlContext& context) noexcept;
// The document's text, without a declaration.
std::string Save(const pugi::xml_document& document);
// Parses text into document and yields its document element, which must be named rootName.
pugi::xml_node Load(const XmlContext& context, pugi::xml_document& document, std::string_view text, const std::string& rootName);
// "ArrayOf" and the item's type name with its first letter in upper case, as the XML serialiser names lists.
std::string ListTypeName(std::string itemTypeName);

template <class T>
void WriteElement(XmlContext& context, pugi::xml_node parent, std::string_view name, const T& value, bool isMember) {
    CountItem(context);
    if (XmlConverter<T>::IsNull(value)) {
        if (isMember && !context.DataContract) return;
        MarkNil(context, parent.append_child(std::string(name).c_str()));
        return;
    }
    XmlConverter<T>::Write(context, parent.append_child(std::string(name).c_str()), value);
}

template <class T>
void ReadElement(XmlContext& context, pugi::xml_node element, T& target) {
    if (IsNil(element)) {
        if constexpr (XmlConverter<T>::Nullable) {
            target = T{};
            return;
        } else {
            context.Fail("The element <" + std::string(element.name()) + "> cannot be nil");
        }
    }
    EnterElement(context);
    XmlConverter<T>::Read(context, element, target);
    LeaveElement(context);
}

}  // namespace Detail

// text: the element's text, empty included.
template <>
struct XmlConverter<std::optional<std::string>> {
    static constexpr bool Nullable = true;
    static std::string TypeName() { return "string"; }
    static bool IsNull(const std::optional<std::string>& value) { return !value; }
    static void Write(XmlContext& context, pugi::xml_node element, const std::optional<std::string>& value) {
        Detail::WriteText(context, element, *value);
    }
    static void Read(XmlContext& context, pugi::xml_node element, std::optional<std::string>& target) {
        target = Detail::ReadText(context, element);
    }
};

template <>
struct XmlConverter<std::int32_t> {
    static constexpr bool Nullable = false;
    static std::string TypeName() { return "int"; }
    static bool IsNull(std::int32_t) { return false; }
    static void Write(XmlContext& context, pugi::xml_node element, std::int32_t value);
    static void Read(XmlContext& context, pugi::xml_node element, std::int32_t& target);
};

template <>
struct XmlConverter<std::int64_t> {
    static constexpr bool Nullable = false;
    static std::string TypeName() { return "long"; }
    static bool IsNull(std::int64_t) { return false; }
    static void Write(XmlContext& context, pugi::xml_node element, std::int64_t value);
    static void Read(XmlContext& context, pugi::xml_node element, std::int64_t& target);
};

template <>
struct XmlConverter<double> {
    static constexpr bool Nullable = false;
    static std::string TypeName() { return "double"; }
    static bool IsNull(double) { return false; }
    static void Write(XmlContext& context, pugi::xml_node element, double value);
    static void Read(XmlContext& context, pugi::xml_node element, double& target);
};

template <>
struct XmlConverter<bool> {
    static constexpr bool Nullable = false;
    static std::string TypeName() { return "boolean"; }
    static bool IsNull(bool) { return false; }
    static void Write(XmlContext& context, pugi::xml_node element, bool value);
    static void Read(XmlContext& context, pugi::xml_node element, bool& target);
};

// optional number or boolean: as the plain value, and nil for no value.
template <class V>
requires std::is_arithmetic_v<V>
struct XmlConverter<std::optional<V>> {
    static constexpr bool Nullable = true;
    static std::string TypeName() { return XmlConverter<V>::TypeName(); }
    static bool IsNull(const std::optional<V>& value) { return !value; }
    static void Write(XmlContext& context, pugi::xml_node element, const std::optional<V>& value) {
        XmlConverter<V>::Write(context, element, *value);
    }
    static void Read(XmlContext& context, pugi::xml_node element, std::optional<V>& target) {
        V value{};
        XmlConverter<V>::Read(context, element, value);
        target = value;
    }
};

// untyped value: its JSON text, read back strictly.
template <>
struct XmlConverter<std::optional<Json::JsonValue>> {
    static constexpr bool Nullable = true;
    static std::string TypeName() { return "anyType"; }
    static bool IsNull(const std::optional<Json::JsonValue>& value) { return !value; }
    static void Write(XmlContext& context, pugi::xml_node element, const std::optional<Json::JsonValue>& value);
    static void Read(XmlContext& context, pugi::xml_node element, std::optional<Json::JsonValue>& target);
};

// record: a new record from the child elements that name its members exactly; other children are skipped
// and members without an element keep the record's initial value.
template <Json::Record R>
struct XmlConverter<std::shared_ptr<R>> {
    static constexpr bool Nullable = true;
    static std::string TypeName() { return std::string(Json::RecordName<R>()); }
    static bool IsNull(const std::shared_ptr<R>& value) { return !value; }

    static void Write(XmlContext& context, pugi::xml_node element, const std::shared_ptr<R>& value) {
        Detail::EnterRecord(context, value.get(), Json::RecordName<R>());
        Json::ForEachMember<R>(
            [&](const auto& member) { Detail::WriteElement(context, element, member.name, (*value).*member.pointer, true); });
        Detail::LeaveRecord(context);
    }

    static void Read(XmlContext& context, pugi::xml_node element, std::shared_ptr<R>& target) {
        auto record = std::make_shared<R>();
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = child.name();
            Json::ForEachMember<R>([&](const auto& member) {
                if (member.name == name) Detail::ReadElement(context, child, (*record).*member.pointer);
            });
        }
        target = std::move(record);
    }
};

// list: one child element per item, in order; absent items are nil.
template <class E>
struct XmlConverter<std::optional<std::vector<E>>> {
    static constexpr bool Nullable = true;
    static std::string TypeName() { return Detail::ListTypeName(XmlConverter<E>::TypeName()); }
    static bool IsNull(const std::optional<std::vector<E>>& value) { return !value; }

    static void Write(XmlContext& context, pugi::xml_node element, const std::optional<std::vector<E>>& value) {
        const std::string itemName = XmlConverter<E>::TypeName();
        for (const auto& item : *value) Detail::WriteElement(context, element, itemName, item, false);
    }

    static void Read(XmlContext& context, pugi::xml_node element, std::optional<std::vector<E>>& target) {
        std::vector<E> items;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Detail::ReadElement(context, child, items.emplace_back());
        }
        target = std::move(items);
    }
};

}  // namespace Platform::Xml
