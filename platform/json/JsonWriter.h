#pragma once

#include <string>
#include <string_view>

#include "platform/json/JsonValue.h"

// Compact JSON text, as Stringify gives it: no spaces, numbers as their literals, members in order.
namespace Platform::Json {

// Appends the text in quotation marks, escaping quotation marks, backslashes and control characters.
// Other characters, non-ASCII ones included, stay as their UTF-8 bytes.
void WriteString(std::string& out, std::string_view text);

void WriteValue(std::string& out, const JsonValue& value);
void WriteValue(std::string& out, const JsonObject& object);
void WriteValue(std::string& out, const JsonArray& array);

}  // namespace Platform::Json
