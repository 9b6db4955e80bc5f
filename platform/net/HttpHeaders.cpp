/*
 * Stores header fields as a list of names, each with its own values, and guards what goes in. Add
 * checks the name, the kind of collection and the value before it stores anything, and normalises
 * Accept and Content-Type through their media type classes. TryAddWithoutValidation takes a
 * shorter path with fewer checks, so stored values are not all well formed. Lookups go through
 * Find, and both adding paths reach Entry, which finds or creates the field. The typed
 * Content-Type accessors sit on top of the same list.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>
#include <array>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"

namespace Platform::Net {

using namespace Detail;

namespace {

bool BreaksMessage(std::string_view value) {
    // The explicit length of 3 is needed: built from the bare literal, the view would end before
    // the NUL and the search would miss it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

[[noreturn]] void ThrowFormat(std::string_view value) {
    throw FormatException("The format of value '" + std::string(value) + "' is invalid.");
}

}  // namespace

// This list decides both which names Add accepts for a collection and where SplitReceivedHeaders
// puts a received header, so a change here affects both. Names without the Content- prefix, such
// as Allow and Expires, count as content headers as well.
bool Detail::IsContentHeaderName(std::string_view name) {
    static constexpr std::array<std::string_view, 11> names = {
        "Allow",       "Content-Disposition", "Content-Encoding", "Content-Language", "Content-Length", "Content-Location",
        "Content-MD5", "Content-Range",       "Content-Type",     "Expires",          "Last-Modified"};
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return EqualsIgnoreCase(n, name); });
}

const HttpHeaders::Header* HttpHeaders::Find(std::string_view name) const {
    const auto it =
        std::find_if(_headers.begin(), _headers.end(), [&](const Header& h) { return EqualsIgnoreCase(h.Name, name); });
    return it == _headers.end() ? nullptr : &*it;
}

// Returns the field of that name, appending an empty one if needed. An existing field keeps the
// spelling it was first stored with. The reference points into the vector, so use it before
// anything else is added or removed.
HttpHeaders::Header& HttpHeaders::Entry(std::string_view name) {
    if (auto* found = Find(name)) return const_cast<Header&>(*found);
    return _headers.emplace_back(Header{std::string(name), {}});
}

// Replaces all earlier values. Since the old field is removed first, the new one goes to the end
// of the list and takes the spelling given here.
void HttpHeaders::Set(std::string_view name, std::string value) {
    Remove(name);
    Entry(name).Values.push_back(std::move(value));
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
    if (!IsToken(name)) throw FormatException("The header name format is invalid.");
    const bool contentName = IsContentHeaderName(name);
    // Only content against non-content names is told apart; request and response collections
    // accept the same names.
    if ((_kind == Kind::Content) != contentName) {
        throw InvalidOperationException("Misused header name, '" + std::string(name) +
                                        "'. Make sure request headers are used with HttpRequestMessage, response headers with "
                                        "HttpResponseMessage, and content headers with HttpContent objects.");
    }
    // Tested ahead of the general check, which would refuse these characters too but would echo
    // the raw value in its message.
    if (BreaksMessage(value)) throw FormatException("New-line or NUL characters are not allowed in header values.");
    if (!IsValidFieldValue(value)) ThrowFormat(value);
    const auto trimmed = TrimWhitespace(value);

    if (EqualsIgnoreCase(name, "Accept")) {
        // Parsing comes before Entry, so a malformed list throws without leaving an empty field
        // behind. Each media type becomes a value of its own.
        const auto items = MediaTypeWithQualityHeaderValue::ParseList(trimmed);
        auto& entry = Entry(name);
        for (const auto& item : items) entry.Values.push_back(item.ToString());
        return;
    }
    if (EqualsIgnoreCase(name, "User-Agent")) {
        if (!IsValidUserAgent(trimmed)) ThrowFormat(value);
    } else if (EqualsIgnoreCase(name, "Content-Type")) {
        Set(name, MediaTypeHeaderValue::Parse(trimmed).ToString());  // one media type only
        return;
    }
    Entry(name).Values.emplace_back(trimmed);
}

bool HttpHeaders::TryAddWithoutValidation(std::string_view name, std::string_view value) {
    // Neither the collection kind nor the header's own syntax is checked here, so a Content-Type
    // stored this way may fail to parse later.
    if (!IsToken(name) || BreaksMessage(value)) return false;
    Entry(name).Values.emplace_back(TrimWhitespace(value));
    return true;
}

bool HttpHeaders::Remove(std::string_view name) {
    const auto it =
        std::remove_if(_headers.begin(), _headers.end(), [&](const Header& h) { return EqualsIgnoreCase(h.Name, name); });
    const bool removed = it != _headers.end();
    _headers.erase(it, _headers.end());
    return removed;
}

bool HttpHeaders::Contains(std::string_view name) const { return Find(name) != nullptr; }

bool HttpHeaders::TryGetValues(std::string_view name, std::vector<std::string>& values) const {
    // When the header is absent, the caller's vector is left untouched; otherwise its old contents
    // are replaced.
    const auto* header = Find(name);
    if (!header) return false;
    values = header->Values;
    return true;
}

std::vector<std::string> HttpHeaders::GetValues(std::string_view name) const {
    std::vector<std::string> values;
    if (!TryGetValues(name, values)) throw InvalidOperationException("The given header was not found.");
    return values;
}

std::string HttpHeaders::JoinValues(const Header& header) {
    // Products and comments of User-Agent and Server are separated by spaces, not commas.
    const std::string_view separator =
        EqualsIgnoreCase(header.Name, "User-Agent") || EqualsIgnoreCase(header.Name, "Server") ? " " : ", ";
    std::string out;
    for (const auto& value : header.Values) {
        // The test looks at the text so far, not at the position, so leading empty values add no
        // separator: "" and "a" give "a", while "a" and "" give "a, ".
        if (!out.empty()) out += separator;
        out += value;
    }
    return out;
}

std::optional<MediaTypeHeaderValue> HttpContentHeaders::ContentType() const {
    const auto* header = Find("Content-Type");
    if (!header || header->Values.empty()) return std::nullopt;
    // Only the first value is read, even if further ones were added without validation.
    return MediaTypeHeaderValue::TryParse(header->Values.front());
}

void HttpContentHeaders::ContentType(const std::optional<MediaTypeHeaderValue>& value) {
    if (value) {
        Set("Content-Type", value->ToString());
    } else {
        Remove("Content-Type");
    }
}

}  // namespace Platform::Net
