#pragma once

#include <string>
#include <string_view>

#include "platform/xml/XmlConverter.h"

namespace Platform::Xml {

// The XML serialiser's document for T: a declaration, then an element named after T's type (no namespace
// declarations) whose children are the members that have a value.
template <class T>
class XmlSerializer {
public:
    // Throws InvalidOperationException when the object graph holds a cycle.
    std::string Serialize(const T& value) const {
        XmlContext context;
        pugi::xml_document document;
        Detail::WriteElement(context, document, XmlConverter<T>::TypeName(), value, false);
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Detail::Save(document);
    }

    // Throws InvalidOperationException for malformed XML, another document element or a value that does not fit T.
    T Deserialize(std::string_view xml) const {
        XmlContext context;
        pugi::xml_document document;
        const pugi::xml_node root = Detail::Load(context, document, xml, XmlConverter<T>::TypeName());
        T value{};
        Detail::ReadElement(context, root, value);
        return value;
    }
};

}  // namespace Platform::Xml
