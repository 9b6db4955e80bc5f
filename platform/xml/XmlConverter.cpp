#include "platform/xml/XmlConverter.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/json/JsonReader.h"

namespace Platform::Xml {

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

template <class I>
void ReadInteger(XmlContext& context, pugi::xml_node element, I& target) {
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
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetText(element, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

void SetText(pugi::xml_node element, std::string_view text) {
    if (text.empty()) return;
    element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

std::string Text(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

bool IsNil(pugi::xml_node element) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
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
        element.append_attribute("xsi:nil") = "true";
        element.append_attribute("xmlns:xsi") = InstanceNamespace;
    }
}

void CountItem(XmlContext& context) {
    if (++context.Items > context.MaxItemsInObjectGraph) {
        context.Fail("The object graph holds more than " + std::to_string(context.MaxItemsInObjectGraph) + " items");
    }
}

void EnterRecord(XmlContext& context, const void* record, std::string_view typeName) {
    for (const void* outer : context.Path) {
        if (outer == record) {
            context.Fail("The object graph of a " + std::string(typeName) +
                         " holds a cycle, which cannot be written without object references");
        }
    }
    context.Path.push_back(record);
}

void LeaveRecord(XmlContext& context) noexcept { context.Path.pop_back(); }

void EnterElement(XmlContext& context) {
    if (++context.Depth > context.MaxDepth) {
        context.Fail("Elements are nested deeper than " + std::to_string(context.MaxDepth) + " levels");
    }
}

void LeaveElement(XmlContext& context) noexcept { --context.Depth; }

std::string Save(const pugi::xml_document& document) {
    struct StringWriter : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.text);
}

pugi::xml_node Load(const XmlContext& context, pugi::xml_document& document, std::string_view text,
                    const std::string& rootName) {
    // White space inside texts is content, and a carriage return must come back as written.
    constexpr unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration) & ~pugi::parse_eol;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        context.Fail(std::string(result.description()) + " at offset " + std::to_string(result.offset));
    }
    const pugi::xml_node root = document.document_element();
    if (!root) context.Fail("There is no document element");
    if (rootName != root.name()) context.Fail("<" + std::string(root.name()) + "> was not expected, <" + rootName + "> was");
    return root;
}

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
    if (!spelled || ec != std::errc() || ptr != end) {
        context.Fail("<" + std::string(element.name()) + "> does not hold a number: \"" + text + "\"");
    }
    target = value;
}

void XmlConverter<bool>::Write(XmlContext&, pugi::xml_node element, bool value) {
    Detail::SetText(element, value ? "true" : "false");
}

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

void XmlConverter<std::optional<Json::JsonValue>>::Write(XmlContext&, pugi::xml_node element,
                                                         const std::optional<Json::JsonValue>& value) {
    Detail::SetText(element, value->Stringify());
}

void XmlConverter<std::optional<Json::JsonValue>>::Read(XmlContext& context, pugi::xml_node element,
                                                        std::optional<Json::JsonValue>& target) {
    try {
        target = Json::JsonValue::Parse(Detail::Text(element), Json::JsonReaderOptions{.Lenient = false});
    } catch (const Json::JsonReaderException& e) {
        context.Fail("<" + std::string(element.name()) + "> does not hold a JSON value: " + e.what());
    }
}

}  // namespace Platform::Xml
