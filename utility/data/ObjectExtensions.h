#pragma once

#include "platform/xml/DataContractSerializer.h"

namespace Halvo::Utils::Data {

class ObjectExtensions {
public:
    ObjectExtensions() = delete;

    // A new object graph equal to obj's, through its data-contract XML form held in memory. A record reached
    // twice in obj is copied twice; a graph with a cycle raises Platform::Xml::SerializationException.
    template <class T>
    static T DeepCopy(const T& obj) {
        const Platform::Xml::DataContractSerializer<T> serializer(2147483647);
        return serializer.ReadObject(serializer.WriteObject(obj));
    }
};

}  // namespace Halvo::Utils::Data
