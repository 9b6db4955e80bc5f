#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonValue.h"

namespace Halvo::Utils::Data::Json {

// Typed reads of one member of a JSON object. Whatever goes wrong (obj is not an object, the member is
// missing, its value is of another kind) yields the default; nothing is raised or logged.
class JsonParser {
public:
    JsonParser() = default;

    // A string as it is, a number as its general text in the current culture, a boolean as "true" or "false".
    static std::optional<std::string> GetStringFromJsonObj(const Platform::Json::JsonValue& obj, std::string_view propertyName,
                                                           std::optional<std::string> defaultValue = std::nullopt);
    static double GetNumberFromJsonObj(const Platform::Json::JsonValue& obj, std::string_view propertyName,
                                       double defaultValue = 0);
    static std::optional<double> GetNullableNumberFromJsonObj(const Platform::Json::JsonValue& obj, std::string_view propertyName,
                                                              std::optional<double> defaultValue = std::nullopt);
    static bool GetBooleanFromJsonObj(const Platform::Json::JsonValue& obj, std::string_view propertyName,
                                      bool defaultValue = false);
    static std::optional<Platform::Json::JsonArray> GetJsonArrayFromJsonObj(const Platform::Json::JsonValue& obj,
                                                                            std::string_view propertyName);
    static std::optional<Platform::Json::JsonObject> GetJsonObjFromJsonObj(const Platform::Json::JsonValue& obj,
                                                                           std::string_view propertyName);
};

}  // namespace Halvo::Utils::Data::Json
