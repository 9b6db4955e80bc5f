/*
 * Parses media types, looks up and changes their parameters, and writes them back as text. ParseAt
 * is the one parser: TryParse and both Parse methods demand that it consumes the whole text, while
 * ParseList calls it repeatedly between commas. Parameters stay in their written order with their
 * raw values, so unquoting and number conversion happen only when CharSet or Quality is read.
 */
#include "platform/net/MediaTypeHeaderValue.h"

#include <charconv>
#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"

namespace Platform::Net {

using namespace Detail;

namespace {

[[noreturn]] void ThrowFormat(std::string_view text) {
    throw FormatException("The format of value '" + std::string(text) + "' is invalid.");
}

// Only the first slash splits the text, so in "a/b/c" the subtype would be "b/c", which is no
// token.
bool IsMediaType(std::string_view text) {
    const auto slash = text.find('/');
    return slash != std::string_view::npos && IsToken(text.substr(0, slash)) && IsToken(text.substr(slash + 1));
}

}  // namespace

MediaTypeHeaderValue::MediaTypeHeaderValue(std::string_view mediaType) {
    if (!IsMediaType(mediaType)) ThrowFormat(mediaType);
    _mediaType = mediaType;
}

MediaTypeHeaderValue::MediaTypeHeaderValue(std::string_view mediaType, std::string_view charSet)
    : MediaTypeHeaderValue(mediaType) {
    CharSet(charSet);
}

// Works on a local position and value, so a failed parse leaves pos and result untouched. For
// "text/html; charset=utf-8, a/b" it stores one parameter and leaves pos at 24, on the comma.
bool MediaTypeHeaderValue::ParseAt(std::string_view text, std::size_t& pos, MediaTypeHeaderValue& result) {
    std::size_t at = SkipWhitespace(text, pos);
    const auto typeStart = at;
    if (!ReadToken(text, at) || at >= text.size() || text[at] != '/') return false;
    ++at;
    if (!ReadToken(text, at)) return false;
    MediaTypeHeaderValue value;
    value._mediaType = text.substr(typeStart, at - typeStart);
    for (;;) {
        at = SkipWhitespace(text, at);
        if (at >= text.size() || text[at] == ',') break;
        if (text[at] != ';') return false;
        at = SkipWhitespace(text, at + 1);
        // Tolerates empty parameters, as in "a/b;" or "a/b;;c=d"; the next pass handles the
        // separator or the end.
        if (at >= text.size() || text[at] == ';' || text[at] == ',') continue;
        const auto nameStart = at;
        if (!ReadToken(text, at)) return false;
        const auto name = text.substr(nameStart, at - nameStart);
        if (at >= text.size() || text[at] != '=') return false;
        const auto valueStart = ++at;
        // A quoted string is tried from the same position, which relies on a failed ReadToken not
        // moving it. Consuming the quotes whole keeps a "," or ";" inside them from ending the
        // parameter.
        if (!ReadToken(text, at) && !ReadQuotedString(text, at)) return false;
        value._parameters.emplace_back(std::string(name), std::string(text.substr(valueStart, at - valueStart)));
    }
    // When result is a MediaTypeWithQualityHeaderValue this assigns only its base part, which is
    // all the state that class has.
    result = std::move(value);
    pos = at;
    return true;
}

std::optional<MediaTypeHeaderValue> MediaTypeHeaderValue::TryParse(std::string_view text) {
    std::size_t pos = 0;
    MediaTypeHeaderValue value;
    // ParseAt also succeeds at a comma, so the position check is what refuses a list such as "a/b,
    // c/d".
    if (!ParseAt(text, pos, value) || pos != text.size()) return std::nullopt;
    return value;
}

MediaTypeHeaderValue MediaTypeHeaderValue::Parse(std::string_view text) {
    auto value = TryParse(text);
    if (!value) ThrowFormat(text);
    return *value;
}

std::optional<std::string> MediaTypeHeaderValue::Find(std::string_view name) const {
    for (const auto& [key, value] : _parameters) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

// Replaces the first match in place, keeping its position and the spelling of its name; a new name
// goes to the end.
void MediaTypeHeaderValue::Set(std::string_view name, std::string value) {
    for (auto& [key, existing] : _parameters) {
        if (EqualsIgnoreCase(key, name)) {
            existing = std::move(value);
            return;
        }
    }
    _parameters.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> MediaTypeHeaderValue::CharSet() const {
    auto value = Find("charset");
    if (!value) return std::nullopt;
    return Unquote(*value);
}

void MediaTypeHeaderValue::CharSet(std::string_view value) {
    // A token needs no quotes, so ToString can write the value as it is.
    if (!IsToken(value)) ThrowFormat(value);
    Set("charset", std::string(value));
}

std::string MediaTypeHeaderValue::ToString() const {
    std::string out = _mediaType;
    for (const auto& [name, value] : _parameters) out += "; " + name + "=" + value;
    return out;
}

MediaTypeWithQualityHeaderValue::MediaTypeWithQualityHeaderValue(std::string_view mediaType, double quality)
    : MediaTypeHeaderValue(mediaType) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(quality >= 0.0 && quality <= 1.0)) throw ArgumentOutOfRangeException("quality");
    // to_chars ignores the process locale, which may write "0,5".
    char buffer[16];
    // Three significant digits are kept: 0.8756 is written as "0.876" and 1.0 as "1".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, quality, std::chars_format::general, 3).ptr;
    Set("q", std::string(buffer, end));
}

MediaTypeWithQualityHeaderValue MediaTypeWithQualityHeaderValue::Parse(std::string_view text) {
    MediaTypeWithQualityHeaderValue value;
    std::size_t pos = 0;
    if (!ParseAt(text, pos, value) || pos != text.size()) ThrowFormat(text);
    return value;
}

std::vector<MediaTypeWithQualityHeaderValue> MediaTypeWithQualityHeaderValue::ParseList(std::string_view text) {
    std::vector<MediaTypeWithQualityHeaderValue> values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        pos = SkipWhitespace(text, pos);
        if (pos < text.size() && text[pos] == ',') {  // empty list elements are allowed
            ++pos;
            continue;
        }
        // Only blanks were left, as after a trailing comma; ParseAt would fail on them.
        if (pos >= text.size()) break;
        MediaTypeWithQualityHeaderValue value;
        if (!ParseAt(text, pos, value)) ThrowFormat(text);
        values.push_back(std::move(value));
        if (pos < text.size()) ++pos;  // the ","
    }
    // Text holding only blanks and commas is an error, not an empty list.
    if (values.empty()) ThrowFormat(text);
    return values;
}

std::optional<double> MediaTypeWithQualityHeaderValue::Quality() const {
    const auto q = Find("q");
    if (!q) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(q->data(), q->data() + q->size(), value);
    // The whole value must be a number: "0.5x" gives nullopt, not 0.5.
    if (error != std::errc() || end != q->data() + q->size()) return std::nullopt;
    return value;
}

}  // namespace Platform::Net
