/*
 * Builds JSON text by concatenation. Each MakeJsonObj overload turns its value into text and
 * passes it to Member, which adds the name, quotation marks and colon; MakeJsonString then puts
 * finished members between braces.
 */
#include "utility/data/JsonMaker.h"

#include "platform/globalization/NumberFormatInfo.h"

namespace Halvo::Utils::Data::Json {

namespace {

// quoteValue is false for numbers, booleans and arrays, whose text goes in bare; isString changes
// only the quotation marks written here. Name n with text 5, unquoted, and isString gives \"n\":5,
// backslashes included.
std::string Member(std::string_view name, std::string_view valueText, bool quoteValue, bool isString) {
    const std::string_view quote = isString ? "\\\"" : "\"";
    std::string out;
    // The 10 covers the longest punctuation: four two-character quotes and the colon make 9.
    out.reserve(name.size() + valueText.size() + 10);
    out.append(quote).append(name).append(quote).push_back(':');
    if (quoteValue) out.append(quote);
    out.append(valueText);
    if (quoteValue) out.append(quote);
    return out;
}

}  // namespace

std::string JsonMaker::MakeJsonObj(std::string_view propertyName, std::string_view propertyValue, bool isString) {
    return Member(propertyName, propertyValue, true, isString);
}

std::string JsonMaker::MakeJsonObj(std::string_view propertyName, const char* propertyValue, bool isString) {
    // Null is tested first because a string_view cannot be built from it; it yields an empty text
    // value.
    return Member(propertyName, propertyValue ? std::string_view(propertyValue) : std::string_view(), true, isString);
}

std::string JsonMaker::MakeJsonObj(std::string_view propertyName, std::int32_t propertyValue, bool isString) {
    return Member(propertyName, std::to_string(propertyValue), false, isString);
}

std::string JsonMaker::MakeJsonObj(std::string_view propertyName, double propertyValue, bool isString) {
    return Member(propertyName, Platform::Globalization::FormatGeneral(propertyValue), false, isString);
}

std::string JsonMaker::MakeJsonObj(std::string_view propertyName, bool propertyValue, bool isString) {
    return Member(propertyName, propertyValue ? "true" : "false", false, isString);
}

std::string JsonMaker::MakeJsonObj(std::string_view propertyName, const Platform::Json::JsonArray& propertyValue, bool isString) {
    return Member(propertyName, propertyValue.Stringify(), false, isString);
}

// An empty list gives {}.
std::string JsonMaker::MakeJsonString(const std::vector<std::string>& objArray) {
    std::string out = "{";
    for (std::size_t i = 0; i < objArray.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += objArray[i];
    }
    out.push_back('}');
    return out;
}

}  // namespace Halvo::Utils::Data::Json
