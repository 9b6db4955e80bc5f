#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonValue.h"

namespace Halvo::Utils::Data::Json {

// JSON fragments by plain text formatting. Nothing is escaped: a quotation mark or backslash inside a name
// or a text value goes into the fragment as it stands.
class JsonMaker {
public:
    JsonMaker() = default;

    // "name":"value", or with isString \"name\":\"value\" so that the member can sit inside a JSON string.
    static std::string MakeJsonObj(std::string_view propertyName, std::string_view propertyValue, bool isString = false);
    // A literal must not fall to the boolean form.
    static std::string MakeJsonObj(std::string_view propertyName, const char* propertyValue, bool isString = false);
    // "name":value; a double in its general text of the current culture.
    static std::string MakeJsonObj(std::string_view propertyName, std::int32_t propertyValue, bool isString = false);
    static std::string MakeJsonObj(std::string_view propertyName, double propertyValue, bool isString = false);
    static std::string MakeJsonObj(std::string_view propertyName, bool propertyValue, bool isString = false);
    static std::string MakeJsonObj(std::string_view propertyName, const Platform::Json::JsonArray& propertyValue,
                                   bool isString = false);

    // "{", the items joined by ",", "}".
    static std::string MakeJsonString(const std::vector<std::string>& objArray);
};

}  // namespace Halvo::Utils::Data::Json
