#pragma once

#include <string>
#include <string_view>

#include "platform/json/JsonSerializer.h"

namespace Platform::Json {

// The data-contract JSON form of T: a record is one object whose members are its listed members by name.
// Unlike the reply reader it takes strict JSON only and member names exactly as listed; keys it does not
// know are skipped, and members without a key keep the record's initial value.
template <class T>
class DataContractJsonSerializer {
public:
    // The form's UTF-8 text.
    std::string WriteObject(const T& value) const { return SerializeObject(value); }

    // Throws JsonReaderException for malformed JSON or a value that does not fit T.
    T ReadObject(std::string_view text) const {
        return DeserializeObject<T>(text, JsonReaderOptions{.Lenient = false, .IgnoreMemberNameCase = false});
    }
};

}  // namespace Platform::Json
