/*
 * Parses the text of an HLS playlist, master or media, in one pass over its lines, and throws
 * FormatException with a line number at the first violation. A variant or segment tag leaves a
 * pending entry that the next address line completes, so the order of tag and address matters. Two
 * flags remember which kind of tags were seen; mixing them is an error, and at the end they decide
 * which kind of playlist is returned. The small helpers report a malformed value as an empty
 * optional, leaving the caller to word the error.
 */
#include "platform/media/HlsPlaylist.h"

#include <charconv>
#include <map>

#include "platform/core/Exceptions.h"

namespace Platform::Media::Streaming::Adaptive::Detail {
namespace {

[[noreturn]] void Fail(std::size_t lineNumber, const std::string& what) {
    throw FormatException("Not an HLS playlist: line " + std::to_string(lineNumber) + ": " + what + ".");
}

// Decodes each sequence instead of only checking its bit pattern, since the range checks need the
// code point. A NUL byte is refused although it is valid UTF-8.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        std::size_t length = 1;
        char32_t code = c;
        if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else if (c >= 0xE0) {
            // Bytes from 0xF5 up also reach this branch; length 0 marks them as invalid for the
            // check below.
            length = c <= 0xEF ? 3 : 0;
            code = c & 0x0F;
        } else if (c >= 0xC2) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0x80) {
            // These are stray continuation bytes, and 0xC0 and 0xC1, which could only start
            // overlong forms.
            return false;
        }
        // Has to come before the loop, which would otherwise read past the end of a sequence cut
        // short.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::uint64_t> DecimalInteger(std::string_view text) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. Longer texts are refused even
    // if the extra digits are leading zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    // Signs and spaces are not accepted for an unsigned value, and 20 digits that overflow give an
    // error. Comparing the end pointer refuses trailing text, as in "10s".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The characters are checked first because std::from_chars would also take "-1", "1e3" or "inf".
// Both "5." and ".5" pass, but a lone dot does not.
std::optional<double> DecimalFloat(std::string_view text) {
    bool digit = false;
    bool dot = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// NAME=VALUE,NAME="quoted, value",...
std::optional<std::map<std::string, std::string, std::less<>>> AttributeList(std::string_view text) {
    // std::less<> lets callers search by a literal or view without building a std::string.
    std::map<std::string, std::string, std::less<>> attributes;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t nameStart = i;
        while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9') || text[i] == '-')) {
            ++i;
        }
        // A name needs at least one character from capitals, digits and hyphens, with the equals
        // sign directly after it.
        if (i == nameStart || i >= text.size() || text[i] != '=') return std::nullopt;
        const std::string name(text.substr(nameStart, i - nameStart));
        ++i;
        std::string value;
        // A quoted value may contain commas, so its end is the next quotation mark. The marks are
        // dropped: CODECS="a,b" is stored as a,b.
        if (i < text.size() && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            value = std::string(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const std::size_t valueStart = i;
            while (i < text.size() && text[i] != ',') {
                if (text[i] == '"' || text[i] == ' ' || text[i] == '\t') return std::nullopt;
                ++i;
            }
            if (i == valueStart) return std::nullopt;
            value = std::string(text.substr(valueStart, i - valueStart));
        }
        // A repeated name makes the whole list malformed; neither value wins.
        if (!attributes.emplace(name, std::move(value)).second) return std::nullopt;
        if (i < text.size()) {
            // After a value only a comma may follow, and another attribute after that. This
            // refuses both a trailing comma and text stuck to a closing quotation mark.
            if (text[i] != ',' || i + 1 == text.size()) return std::nullopt;
            ++i;
        }
    }
    return attributes;
}

// The scheme of an absolute address, lower-cased; empty for a relative one, which resolves against the
// playlist's own http or https address.
std::string SchemeOf(std::string_view address) {
    // A colon counts only if all characters before it may stand in a scheme: "DATA:x" gives
    // "data", while "low/a:b" stops at the slash and is relative.
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (address.empty() || !isAlpha(address[0])) return {};
    std::string scheme;
    for (char c : address) {
        if (c == ':') return scheme;
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
        scheme += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return {};
}

// The line must already be known to start with the tag, since only the tag's length is used.
std::string_view TagValue(std::string_view line, std::string_view tag) { return line.substr(tag.size()); }

}  // namespace

HlsPlaylist ParseHlsPlaylist(std::string_view text) {
    // A byte-order mark is valid UTF-8, so the next check would let it through; testing here gives
    // it a message of its own.
    if (text.starts_with("\xEF\xBB\xBF")) Fail(1, "a byte-order mark");
    if (!IsValidUtf8(text)) Fail(1, "not UTF-8 text");

    HlsPlaylist playlist;
    bool masterTags = false;
    bool mediaTags = false;
    std::optional<std::uint64_t> targetDuration;
    std::optional<HlsVariant> pendingVariant;
    // A plain pair rather than an optional: g++ 12 takes an optional<double> here for unset when it is not.
    bool segmentDue = false;
    double pendingDuration = 0;
    std::size_t pendingLine = 0;

    std::size_t lineNumber = 0;
    std::size_t at = 0;
    // The bound includes the size itself, so an empty text still yields one empty line and fails
    // the header check. A last line without a newline sets the position to size + 1, which ends
    // the loop.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Accepts CRLF line ends; without this, the exact comparisons with the header and the end
        // tag would fail.
        if (line.ends_with('\r')) line.remove_suffix(1);

        if (lineNumber == 1) {
            if (line != "#EXTM3U") Fail(1, "it does not begin with #EXTM3U");
            continue;
        }
        // Blank lines and comments leave a pending tag as it is, so they may stand between it and
        // its address.
        if (line.empty()) continue;

        if (line[0] != '#') {
            // Only the web's schemes reach the player: file:, data: or a player's own ones never do.
            if (const auto scheme = SchemeOf(line); !scheme.empty() && scheme != "http" && scheme != "https")
                Fail(lineNumber, "an address of the scheme \"" + scheme + "\" (only http and https are played)");
            if (pendingVariant) {
                pendingVariant->uri = std::string(line);
                playlist.variants.push_back(std::move(*pendingVariant));
                // Moving out of an optional leaves it engaged, so without the reset the next
                // address would be taken for another variant.
                pendingVariant.reset();
            } else if (segmentDue) {
                playlist.segments.push_back({pendingDuration, std::string(line)});
                segmentDue = false;
            } else {
                Fail(lineNumber, "an address without a variant or segment tag before it");
            }
            continue;
        }
        if (!line.starts_with("#EXT")) continue;  // a comment

        if (line.starts_with("#EXT-X-STREAM-INF:")) {
            masterTags = true;
            // At most one entry may be pending, or the earlier tag would lose its address.
            if (pendingVariant || segmentDue) Fail(lineNumber, "a tag where an address was due");
            const auto attributes = AttributeList(TagValue(line, "#EXT-X-STREAM-INF:"));
            if (!attributes) Fail(lineNumber, "a malformed attribute list");
            const auto bandwidth = attributes->find("BANDWIDTH");
            // A missing BANDWIDTH and one that is not a whole number both end up empty and share
            // one error.
            const auto value = bandwidth == attributes->end() ? std::nullopt : DecimalInteger(bandwidth->second);
            if (!value) Fail(lineNumber, "a variant without a BANDWIDTH");
            pendingVariant = HlsVariant{*value, {}};
            // Remembered so that an address missing at the end is reported at its tag, not at the
            // last line.
            pendingLine = lineNumber;
        } else if (line.starts_with("#EXT-X-MEDIA:") || line.starts_with("#EXT-X-I-FRAME-STREAM-INF:") ||
                   line.starts_with("#EXT-X-SESSION-DATA:") || line.starts_with("#EXT-X-SESSION-KEY:")) {
            masterTags = true;
        } else if (line.starts_with("#EXTINF:")) {
            mediaTags = true;
            if (pendingVariant || segmentDue) Fail(lineNumber, "a tag where an address was due");
            const std::string_view value = TagValue(line, "#EXTINF:");
            // The title after the comma is ignored and the comma may be absent: "9.009,Intro" and
            // "9.009" both give 9.009.
            const auto duration = DecimalFloat(value.substr(0, value.find(',')));
            if (!duration) Fail(lineNumber, "a segment without a valid duration");
            pendingDuration = *duration;
            segmentDue = true;
            pendingLine = lineNumber;
        } else if (line.starts_with("#EXT-X-TARGETDURATION:")) {
            mediaTags = true;
            targetDuration = DecimalInteger(TagValue(line, "#EXT-X-TARGETDURATION:"));
            if (!targetDuration) Fail(lineNumber, "a target duration that is not a whole number");
        } else if (line.starts_with("#EXT-X-MEDIA-SEQUENCE:")) {
            mediaTags = true;
            const auto sequence = DecimalInteger(TagValue(line, "#EXT-X-MEDIA-SEQUENCE:"));
            if (!sequence) Fail(lineNumber, "a media sequence that is not a whole number");
            playlist.mediaSequence = *sequence;
        } else if (line == "#EXT-X-ENDLIST") {
            mediaTags = true;
            playlist.endList = true;
        } else if (line.starts_with("#EXT-X-VERSION:")) {
            if (!DecimalInteger(TagValue(line, "#EXT-X-VERSION:"))) Fail(lineNumber, "a version that is not a whole number");
        }
        // Tags unknown to the chain above set neither flag and are passed over, as is the version
        // tag, which fits both kinds.
        if (masterTags && mediaTags) Fail(lineNumber, "master and media playlist tags together");
    }

    if (pendingVariant || segmentDue) Fail(pendingLine, "a tag without the address that must follow it");
    if (masterTags) {
        // Callers can rely on a returned master having at least one variant; one with only
        // rendition tags is refused.
        if (playlist.variants.empty()) Fail(lineNumber, "a master playlist without a variant");
        playlist.isMaster = true;
        return playlist;
    }
    // A text with nothing but the header also fails here, as it has neither kind of tag. A media
    // playlist without segments passes.
    if (!targetDuration) Fail(lineNumber, "a media playlist without a target duration");
    playlist.targetDuration = *targetDuration;
    return playlist;
}

}  // namespace Platform::Media::Streaming::Adaptive::Detail
