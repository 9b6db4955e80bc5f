#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/xml/XmlConverter.h"

namespace Platform::Xml {

// The data-contract XML form of T: every member is written, an absent one as an empty element marked
// i:nil, so that reading gives back exactly what was written. Object references are not preserved: a
// record reached twice is written twice and read back as two records, and a cycle cannot be written.
template <class T>
class DataContractSerializer {
public:
    explicit DataContractSerializer(std::size_t maxItemsInObjectGraph = 2147483647)
        : _maxItemsInObjectGraph(maxItemsInObjectGraph) {}

    // Throws SerializationException for a cycle or more items than the limit.
    std::string WriteObject(const T& value) const {
        XmlContext context = MakeContext();
        pugi::xml_document document;
        Detail::WriteElement(context, document, XmlConverter<T>::TypeName(), value, false);
        document.document_element().append_attribute("xmlns:i") = Detail::InstanceNamespace;
        return Detail::Save(document);
    }

    // Throws SerializationException for malformed XML, another document element or a value that does not fit T.
    T ReadObject(std::string_view xml) const {
        XmlContext context = MakeContext();
        pugi::xml_document document;
        const pugi::xml_node root = Detail::Load(context, document, xml, XmlConverter<T>::TypeName());
        T value{};
        Detail::ReadElement(context, root, value);
        return value;
    }

private:
    XmlContext MakeContext() const {
        XmlContext context;
        context.DataContract = true;
        context.MaxItemsInObjectGraph = _maxItemsInObjectGraph;
        return context;
    }

    std::size_t _maxItemsInObjectGraph;
};

}  // namespace Platform::Xml
