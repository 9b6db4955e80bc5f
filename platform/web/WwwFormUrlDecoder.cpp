/*
 * Breaks a URL query into decoded name/value entries. The constructor splits the raw text at "&"
 * and "=" first and decodes the pieces afterwards, so an escaped "%26" or "%3D" stays part of a
 * name or value. Lookups then work on the decoded entries.
 */
#include "platform/web/WwwFormUrlDecoder.h"

#include "platform/core/Exceptions.h"
#include "platform/net/TextEncoding.h"

namespace Platform::Foundation {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "a%4" the "%" is at 1 and 1 + 2 is not
            // below 3, so it is refused. A good "%41" gives 4 * 16 + 1 = 65, "A".
            const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
            // Read only when the first digit was good, which also proves that this index exists.
            const int low = high < 0 ? -1 : HexValue(text[i + 2]);
            if (low < 0) {
                throw ArgumentException("The query holds a \"%\" that is not followed by two hexadecimal digits.", "query");
            }
            bytes += static_cast<char>(high * 16 + low);
            // The loop's own increment steps over the third character.
            i += 2;
        } else {
            bytes += c;
        }
    }
    // A UTF-8 BOM that a query spells out is text, not a marker, so it is not dropped.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return "\xEF\xBB\xBF" + Net::Detail::DecodeToUtf8(std::string_view(bytes).substr(3), "utf-8");
    // Decoded as a whole, not byte by byte, because one character may span several escapes:
    // "%C3%A9" is a single "é".
    return Net::Detail::DecodeToUtf8(bytes, "utf-8");
}

}  // namespace

WwwFormUrlDecoder::WwwFormUrlDecoder(std::string_view query) {
    if (query.starts_with('?')) query.remove_prefix(1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto entry = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (entry.empty()) continue;
        // Only the first "=" splits, so "a=b=c" is the name "a" with the value "b=c".
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) {
            _entries.emplace_back(Decode(entry), std::string());
        } else {
            _entries.emplace_back(Decode(entry.substr(0, eq)), Decode(entry.substr(eq + 1)));
        }
    }
}

// The reference points into the decoder's entries, so it must not outlive the decoder.
const std::string& WwwFormUrlDecoder::GetFirstValueByName(std::string_view name) const {
    for (const auto& entry : _entries) {
        if (entry.Name() == name) return entry.Value();
    }
    throw ArgumentException("The query has no parameter named \"" + std::string(name) + "\".", "name");
}

const WwwFormUrlDecoderEntry& WwwFormUrlDecoder::GetAt(std::size_t index) const {
    if (index >= _entries.size()) throw ArgumentOutOfRangeException("index");
    return _entries[index];
}

}  // namespace Platform::Foundation
