/*
 * Checks and scans pieces of HTTP header text without regard to which header they came from. The
 * readers work as a cursor: each takes the text and a position, scans ahead on a local copy and
 * moves the caller's position only once the whole element has matched. IsValidUserAgent chains
 * them into a check of a complete value, while the character tests at the top decide what each
 * scan accepts. Nothing here keeps state between calls.
 */
#include "platform/net/HttpGrammar.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Platform::Net::Detail {

namespace {

constexpr int MaxCommentDepth = 16;  // bounds the recursion on hostile input

bool IsObsText(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool IsQuotablePairChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '\t' || (u >= 0x20 && u != 0x7F);
}

// Reads a parenthesised comment, calling itself for each nested one. The inner call advances the
// local index past its own closing parenthesis, so the loop carries on right behind it. The
// outermost comment has depth 0, so 17 levels pass and an 18th fails the whole read. Text that
// ends before the closing parenthesis fails too.
bool ReadCommentAt(std::string_view text, std::size_t& pos, int depth) {
    if (depth > MaxCommentDepth || pos >= text.size() || text[pos] != '(') return false;
    std::size_t at = pos + 1;
    while (at < text.size()) {
        const char c = text[at];
        const auto u = static_cast<unsigned char>(c);
        if (c == ')') {
            pos = at + 1;
            return true;
        }
        if (c == '(') {
            if (!ReadCommentAt(text, at, depth + 1)) return false;
            continue;
        }
        if (c == '\\') {
            // A backslash needs a character after it; stepping over both keeps an escaped
            // parenthesis from opening or closing a comment.
            if (at + 1 >= text.size() || !IsQuotablePairChar(text[at + 1])) return false;
            at += 2;
            continue;
        }
        if (c == '\t' || c == ' ' || (u >= 0x21 && u <= 0x7E) || IsObsText(c)) {
            ++at;
            continue;
        }
        return false;
    }
    return false;
}

}  // namespace

bool IsTokenChar(char c) {
    // strchr also finds the terminating NUL of its string, so '\0' has to be excluded first or it
    // would count as a token character. The cast keeps isalnum defined for bytes above 0x7F.
    return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

bool IsWhitespace(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's storage and lives no longer than that does.
std::string_view TrimWhitespace(std::string_view text) {
    while (!text.empty() && IsWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhitespace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsValidFieldValue(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '\t' || (u >= 0x20 && u != 0x7F);
    });
}

bool ReadToken(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    while (at < text.size() && IsTokenChar(text[at])) ++at;
    if (at == pos) return false;
    pos = at;
    return true;
}

bool ReadQuotedString(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return false;
    std::size_t at = pos + 1;
    while (at < text.size()) {
        const char c = text[at];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') {
            pos = at + 1;
            return true;
        }
        if (c == '\\') {
            if (at + 1 >= text.size() || !IsQuotablePairChar(text[at + 1])) return false;
            at += 2;
            continue;
        }
        if (c == '\t' || c == ' ' || (u >= 0x21 && u <= 0x7E) || IsObsText(c)) {
            ++at;
            continue;
        }
        return false;
    }
    return false;
}

bool ReadComment(std::string_view text, std::size_t& pos) { return ReadCommentAt(text, pos, 0); }

std::size_t SkipWhitespace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
    return pos;
}

// Trimming first matters for bounds: with no trailing blanks, skipping whitespace inside the loop
// stops on a real character, so value[pos] can be read. "App/1.0 (x)" reads App, the slash, 1.0,
// the blank and then the comment. "App/1.0(x)" fails because no blank separates the two, and "(x)"
// alone fails because the first element must be a product.
bool IsValidUserAgent(std::string_view value) {
    value = TrimWhitespace(value);
    std::size_t pos = 0;
    bool first = true;
    while (pos < value.size()) {
        if (!first) {
            const auto after = SkipWhitespace(value, pos);
            if (after == pos) return false;
            pos = after;
        }
        if (!first && value[pos] == '(') {
            if (!ReadComment(value, pos)) return false;
        } else {
            if (!ReadToken(value, pos)) return false;
            if (pos < value.size() && value[pos] == '/') {
                ++pos;
                if (!ReadToken(value, pos)) return false;
            }
        }
        first = false;
    }
    // Still true for an empty or blank value, which is therefore refused.
    return !first;
}

std::string Unquote(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // The bound stops a backslash from taking the closing quote as its escaped character.
        // "a\"b" in quotes yields a"b, while a lone backslash just before the closing quote is
        // kept as it is.
        if (text[i] == '\\' && i + 2 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test must come first, because this form of std::equal reads as many characters from
    // b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace Platform::Net::Detail
