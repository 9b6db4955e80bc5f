/*
 * Turns scalar values, texts and JSON values into the content of XML elements and back, and
 * supplies the shared steps for loading, saving, nil marks and nesting checks. An XmlContext
 * travels through the calls: its mode selects the exception type, the nil prefix and whether texts
 * XML cannot carry are encoded, while its counters and path bound the object graph. Writers append
 * to an element, and readers gather its text, trim it where white space is allowed, and assign the
 * target only once the whole text has been accepted. Each Enter call that succeeds needs its
 * matching Leave.
 */
#include "platform/xml/XmlConverter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/json/JsonReader.h"

namespace Platform::Xml {

// Both branches throw, and callers rely on that: they go on to use the checked value without a
// return or an else.
void XmlContext::Fail(const std::string& message) const {
    if (DataContract) throw SerializationException(message);
    throw InvalidOperationException("There is an error in the XML document: " + message);
}

namespace Detail {

namespace {

// XML allows white space around a number or boolean.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The number must fill the whole trimmed text and fit the type, so for an int32 " 42 " reads as
// 42, while "2147483648", "4.0" and "+4" fail. The target keeps its old value on failure.
template <class I>
void ReadInteger(XmlContext& context, pugi::xml_node element, I& target) {
    // The view below points into this string, so it has to be a named variable that outlives the
    // parse.
    const std::string text = Text(element);
    const std::string_view digits = Trim(text);
    I value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || ec != std::errc() || ptr != end) {
        context.Fail("<" + std::string(element.name()) + "> does not hold an integer in range: \"" + text + "\"");
    }
    target = value;
}

template <class I>
void WriteInteger(pugi::xml_node element, I value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetText(element, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// The first character of text that XML 1.0 cannot carry, as "U+0000", or "a byte that is not UTF-8"; empty
// when there is none.
std::string FirstUncarried(std::string_view text) {
    // Bytes are read as unsigned, because with a signed char those from 0x80 up would be negative
    // and fail the range tests.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        // The lead byte tells the length of the sequence. A stray continuation byte such as 0x80,
        // or a lead of 0xF8 and above, gives 0 and is refused, as is a sequence cut off by the end
        // of the text.
        const int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || end - p < length) return "a byte that is not UTF-8";
        char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return "a byte that is not UTF-8";
            // Each continuation byte adds six bits: C3 A9 starts with 3, and (3 << 6) | 0x29 gives
            // 0xE9.
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Indexed by sequence length, this is the smallest code that needs that many bytes. C0 80
        // decodes to 0 in two bytes, below 0x80, so it is refused as an overlong form; surrogates
        // are refused as well.
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return "a byte that is not UTF-8";
        const bool isXmlChar = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                               (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
        if (!isXmlChar) {
            // Only control characters, U+FFFE and U+FFFF get this far, so the name has at most
            // four hex digits and fits with its terminator.
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
            return name;
        }
        p += length;
    }
    return {};
}

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t chunk = 0;
        // Missing bytes at the end count as zero bits, and n bytes yield n + 1 digits before the
        // padding. The single byte 0x41 makes the chunk 0x410000, whose first two digits are both
        // 16, so the result is "QQ==".
        for (std::size_t j = 0; j < 3; ++j) chunk = (chunk << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (std::size_t j = 0; j < 4; ++j) out += j <= n ? Base64Digits[(chunk >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return out;
}

// Gives nothing for a length that is not a multiple of four, for a foreign character, white space
// included, or for misplaced padding. Empty text decodes to empty bytes.
std::optional<std::string> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t chunk = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            std::uint32_t value = 0;
            if (c == '=') {
                if (i + 4 != text.size() || j < 2) return std::nullopt;  // padding only at the very end, at most two
                ++padding;
            } else {
                // strchr also finds the terminator of the digit string, so a zero byte would
                // otherwise pass as digit 64.
                const char* digit = c == '\0' ? nullptr : std::strchr(Base64Digits, c);
                if (!digit || padding > 0) return std::nullopt;
                value = static_cast<std::uint32_t>(digit - Base64Digits);
            }
            chunk = (chunk << 6) | value;
        }
        // Each padding sign stands for one byte less: "QQ==" has two, so only the top byte of its
        // chunk, 0x41, is kept.
        for (int j = 0; j < 3 - padding; ++j) out += static_cast<char>((chunk >> (16 - 8 * j)) & 0xFF);
    }
    return out;
}

}  // namespace

// Ordinary text is stored as it is. Text with, say, a U+0001 becomes Base64 under the data
// contract, marked by an attribute so that ReadText can restore the exact bytes; in the other mode
// it throws, and nothing is added to the element.
void WriteText(const XmlContext& context, pugi::xml_node element, std::string_view text) {
    const std::string uncarried = FirstUncarried(text);
    if (uncarried.empty()) {
        SetText(element, text);
    } else if (context.DataContract) {
        element.append_attribute("encoding") = "base64";
        SetText(element, ToBase64(text));
    } else {
        throw InvalidOperationException("There is an error generating the XML document: the text of <" +
                                        std::string(element.name()) + "> holds " + uncarried + ", which XML cannot carry.");
    }
}

std::string ReadText(const XmlContext& context, pugi::xml_node element) {
    std::string text = Text(element);
    // Only the attribute decides, so text that merely looks like Base64 comes back untouched. A
    // missing attribute reads as an empty value and does not match.
    if (!context.DataContract || std::string_view(element.attribute("encoding").value()) != "base64") return text;
    auto bytes = FromBase64(Trim(text));
    if (!bytes) context.Fail("<" + std::string(element.name()) + "> does not hold Base64 text");
    // Fail has thrown if decoding gave nothing, so the optional holds a value here.
    return std::move(*bytes);
}

// Appends without replacing, so call it once per element. Empty text adds no child.
void SetText(pugi::xml_node element, std::string_view text) {
    if (text.empty()) return;
    // The copy supplies the terminator that a view may lack. The text ends at its first zero byte,
    // which is why WriteText checks for characters XML cannot carry before it calls this.
    element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

// Joins the element's own text and CDATA pieces in order, so "a<![CDATA[b]]>c" gives "abc". Text
// inside child elements is left out.
std::string Text(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

bool IsNil(pugi::xml_node element) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        // The prefix is dropped, not resolved, so both "i:nil" and "xsi:nil" match whatever prefix
        // the writer chose.
        std::string_view name = attribute.name();
        const auto colon = name.find(':');
        if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
        if (name == "nil") return std::string_view(attribute.value()) == "true";
    }
    return false;
}

void MarkNil(const XmlContext& context, pugi::xml_node element) {
    if (context.DataContract) {
        // The document element declares the prefix once.
        element.append_attribute("i:nil") = "true";
    } else {
        // This form declares its prefix on the element itself, so it needs nothing from the
        // document element.
        element.append_attribute("xsi:nil") = "true";
        element.append_attribute("xmlns:xsi") = InstanceNamespace;
    }
}

// The item is counted before the test, so with a limit of 2 two items pass and the third fails.
void CountItem(XmlContext& context) {
    if (++context.Items > context.MaxItemsInObjectGraph) {
        context.Fail("The object graph holds more than " + std::to_string(context.MaxItemsInObjectGraph) + " items");
    }
}

// The path holds the addresses of the records being written at this moment, outermost first. A
// record that leads back to itself is found there and fails, while one reached twice side by side
// passes, because LeaveRecord removed it in between. A failed call pushes nothing and needs no
// LeaveRecord.
void EnterRecord(XmlContext& context, const void* record, std::string_view typeName) {
    for (const void* outer : context.Path) {
        if (outer == record) {
            context.Fail("The object graph of a " + std::string(typeName) +
                         " holds a cycle, which cannot be written without object references");
        }
    }
    context.Path.push_back(record);
}

// Removes the innermost record, so calls must mirror EnterRecord in reverse order; the path must
// not be empty.
void LeaveRecord(XmlContext& context) noexcept { context.Path.pop_back(); }

// Bounds the nesting, so that a deeply nested document ends in an exception before the recursion
// can exhaust the stack.
void EnterElement(XmlContext& context) {
    if (++context.Depth > context.MaxDepth) {
        context.Fail("Elements are nested deeper than " + std::to_string(context.MaxDepth) + " levels");
    }
}

void LeaveElement(XmlContext& context) noexcept { --context.Depth; }

std::string Save(const pugi::xml_document& document) {
    struct StringWriter : pugi::xml_writer {
        std::string text;
        // pugixml may deliver the output in several pieces, so each one is appended.
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    // Raw format adds no indentation or line breaks. Load keeps white space as content, so any
    // added here would be read back as text.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.text);
}

// The returned node is a handle into the caller's document, which must outlive it. The text itself
// is copied by the parser and may go away after the call.
pugi::xml_node Load(const XmlContext& context, pugi::xml_document& document, std::string_view text, const std::string& rootName) {
    // White space inside texts is content, and a carriage return must come back as written.
    constexpr unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration) & ~pugi::parse_eol;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        context.Fail(std::string(result.description()) + " at offset " + std::to_string(result.offset));
    }
    // Finds the first element at the top level and so passes over the XML declaration, which the
    // options keep as a node.
    const pugi::xml_node root = document.document_element();
    if (!root) context.Fail("There is no document element");
    if (rootName != root.name()) context.Fail("<" + std::string(root.name()) + "> was not expected, <" + rootName + "> was");
    return root;
}

// Raises only a lower-case ASCII first letter: "int" gives "ArrayOfInt", and a name that starts
// with a capital keeps its spelling.
std::string ListTypeName(std::string itemTypeName) {
    if (!itemTypeName.empty() && itemTypeName[0] >= 'a' && itemTypeName[0] <= 'z') {
        itemTypeName[0] = static_cast<char>(itemTypeName[0] - 'a' + 'A');
    }
    return "ArrayOf" + itemTypeName;
}

}  // namespace Detail

void XmlConverter<std::int32_t>::Write(XmlContext&, pugi::xml_node element, std::int32_t value) {
    Detail::WriteInteger(element, value);
}

void XmlConverter<std::int32_t>::Read(XmlContext& context, pugi::xml_node element, std::int32_t& target) {
    Detail::ReadInteger(context, element, target);
}

void XmlConverter<std::int64_t>::Write(XmlContext&, pugi::xml_node element, std::int64_t value) {
    Detail::WriteInteger(element, value);
}

void XmlConverter<std::int64_t>::Read(XmlContext& context, pugi::xml_node element, std::int64_t& target) {
    Detail::ReadInteger(context, element, target);
}

// NaN and the infinities need the spellings of XML Schema, which to_chars does not produce. For
// other values to_chars picks the shortest text that reads back as the same double, so 0.1 is
// written as "0.1".
void XmlConverter<double>::Write(XmlContext&, pugi::xml_node element, double value) {
    if (std::isnan(value)) {
        Detail::SetText(element, "NaN");
    } else if (std::isinf(value)) {
        Detail::SetText(element, value > 0 ? "INF" : "-INF");
    } else {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        Detail::SetText(element, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    }
}

void XmlConverter<double>::Read(XmlContext& context, pugi::xml_node element, double& target) {
    const std::string text = Detail::Text(element);
    const std::string_view number = Detail::Trim(text);
    if (number == "NaN") {
        target = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (number == "INF") {
        target = std::numeric_limits<double>::infinity();
        return;
    }
    if (number == "-INF") {
        target = -std::numeric_limits<double>::infinity();
        return;
    }
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
    // from_chars also takes "inf" and "nan", which XML spells otherwise.
    const bool spelled = !number.empty() && number.find_first_of("iInN") == std::string_view::npos;
    // A value beyond the range of double, such as "1e999", sets ec and fails instead of turning
    // into infinity.
    if (!spelled || ec != std::errc() || ptr != end) {
        context.Fail("<" + std::string(element.name()) + "> does not hold a number: \"" + text + "\"");
    }
    target = value;
}

void XmlConverter<bool>::Write(XmlContext&, pugi::xml_node element, bool value) {
    Detail::SetText(element, value ? "true" : "false");
}

// Takes the digits 1 and 0 as well as the words Write produces. Case matters, so "True" fails.
void XmlConverter<bool>::Read(XmlContext& context, pugi::xml_node element, bool& target) {
    const std::string text = Detail::Text(element);
    const std::string_view word = Detail::Trim(text);
    if (word == "true" || word == "1") {
        target = true;
    } else if (word == "false" || word == "0") {
        target = false;
    } else {
        context.Fail("<" + std::string(element.name()) + "> does not hold a boolean: \"" + text + "\"");
    }
}

// The optional must hold a value, because it is dereferenced without a check.
void XmlConverter<std::optional<Json::JsonValue>>::Write(XmlContext& context, pugi::xml_node element,
                                                         const std::optional<Json::JsonValue>& value) {
    Detail::WriteText(context, element, value->Stringify());
}

// Parsing is strict, and a parse error is passed on through Fail, so callers see the same
// exception type as for other unreadable content. The target changes only after a successful
// parse.
void XmlConverter<std::optional<Json::JsonValue>>::Read(XmlContext& context, pugi::xml_node element,
                                                        std::optional<Json::JsonValue>& target) {
    try {
        target = Json::JsonValue::Parse(Detail::ReadText(context, element), Json::JsonReaderOptions{.Lenient = false});
    } catch (const Json::JsonReaderException& e) {
        context.Fail("<" + std::string(element.name()) + "> does not hold a JSON value: " + e.what());
    }
}

}  // namespace Platform::Xml
