/*
 * Pulls JSON tokens one at a time from a text held as a view, so that text must outlive the
 * reader. A caller peeks at the type, then reads a scalar, or opens a container and loops on
 * NextMember or NextElement, consuming one value after each true result; ReadEnd finally rejects
 * leftovers. The position, the depth and the flag for a container just opened are shared by these
 * calls. ReadValue and Skip are built on the same calls, one making a tree and the other
 * discarding. Errors are thrown with line, column and offset.
 */
#include "platform/json/JsonReader.h"

#include <algorithm>

#include "platform/json/JsonNumber.h"

namespace Platform::Json {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Only ASCII letters count, so a lenient key with other letters must be quoted.
bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }

bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// U+20AC, for instance, takes the three-byte branch and gives E2 82 AC. The function does not
// check for surrogates; DecodeEscape rules them out before calling.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length of the well-formed UTF-8 sequence starting at text[pos] (a byte >= 0x80), or 0.
// Overlong forms, surrogates and code points beyond U+10FFFF are not well-formed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text counts as malformed.
    const auto at = [&](std::size_t i) -> unsigned {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
    };
    const auto cont = [](unsigned b, unsigned lo = 0x80, unsigned hi = 0xBF) { return b >= lo && b <= hi; };
    const unsigned b0 = at(0);
    // C0 and C1 are left out because they could only start overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(at(1)) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(at(1), lo, hi) && cont(at(2)) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(at(1), lo, hi) && cont(at(2)) && cont(at(3)) ? 4 : 0;
    }
    return 0;
}

// Bytes outside printable ASCII are shown in hex, so the message stays readable and valid whatever
// the text holds.
std::string Describe(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return "end of the text";
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    static constexpr char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[c >> 4] + hex[c & 0xF];
}

}  // namespace

JsonReader::JsonReader(std::string_view text, JsonReaderOptions options) : _text(text), _options(options) {}

void JsonReader::FailAt(std::size_t position, const std::string& message) const {
    position = std::min(position, _text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < position; ++i) {
        if (_text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    throw JsonReaderException(message + " at line " + std::to_string(line) + ", column " +
                                  std::to_string(position - lineStart + 1) + " (offset " + std::to_string(position) + ")",
                              position);
}

void JsonReader::SkipSpace() {
    const std::size_t n = _text.size();
    // Loops because a comment may be followed by more space or another comment.
    for (;;) {
        while (_pos < n && IsSpace(_text[_pos])) ++_pos;
        // A slash that starts no comment is left in place for the caller to report.
        if (!_options.Lenient || _pos + 1 >= n || _text[_pos] != '/') return;
        if (_text[_pos + 1] == '/') {
            const auto end = _text.find('\n', _pos + 2);
            _pos = end == std::string_view::npos ? n : end + 1;
        } else if (_text[_pos + 1] == '*') {
            const auto end = _text.find("*/", _pos + 2);
            if (end == std::string_view::npos) Fail("Unterminated comment");
            _pos = end + 2;
        } else {
            return;
        }
    }
}

// Decides by the first character alone and consumes only the space before it. A word such as "tru"
// still peeks as Boolean and fails in ReadBoolean.
JsonValueType JsonReader::PeekType() {
    SkipSpace();
    if (_pos >= _text.size()) Fail("Unexpected end of the text, a value was expected");
    switch (_text[_pos]) {
    case '{': return JsonValueType::Object;
    case '[': return JsonValueType::Array;
    case '"': return JsonValueType::String;
    case 't':
    case 'f': return JsonValueType::Boolean;
    case 'n': return JsonValueType::Null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return JsonValueType::Number;
    case '\'':
        if (_options.Lenient) return JsonValueType::String;
        break;
    default: break;
    }
    Fail("Unexpected " + Describe(_text, _pos) + ", a value was expected");
}

void JsonReader::ExpectWord(std::string_view word) {
    // Near the end substr yields fewer characters, so a cut-off word simply does not match. Only
    // the word itself is compared: in "nullx" the x stays behind for the next call to refuse.
    if (_text.substr(_pos, word.size()) != word) Fail("Invalid literal, '" + std::string(word) + "' was expected");
    _pos += word.size();
    _afterOpen = false;
}

void JsonReader::ReadNull() {
    SkipSpace();
    ExpectWord("null");
}

bool JsonReader::ReadBoolean() {
    SkipSpace();
    if (_pos < _text.size() && _text[_pos] == 't') {
        ExpectWord("true");
        return true;
    }
    // Whatever does not start with t is tried as false, so the error names that word.
    ExpectWord("false");
    return false;
}

// Returns the literal's own text, a view into the input, and leaves the conversion to the caller.
std::string_view JsonReader::ReadNumber() {
    SkipSpace();
    const std::size_t end = Detail::ScanNumber(_text, _pos);
    if (end == std::string_view::npos) Fail("Invalid number");
    const auto literal = _text.substr(_pos, end - _pos);
    _pos = end;
    _afterOpen = false;
    return literal;
}

// The view points into the input, or into the scratch buffer if the string had an escape. The next
// string or key with an escape overwrites that buffer, so copy the value before reading on.
std::string_view JsonReader::ReadString() {
    SkipSpace();
    if (_pos >= _text.size() || !(_text[_pos] == '"' || (_options.Lenient && _text[_pos] == '\''))) {
        Fail("Unexpected " + Describe(_text, _pos) + ", a string was expected");
    }
    const auto value = ReadQuoted();
    _afterOpen = false;
    return value;
}

// Expects the position on the opening quote. It serves both values and keys, and only a quote of
// the same kind ends the string.
std::string_view JsonReader::ReadQuoted() {
    const char quote = _text[_pos];
    const std::size_t start = ++_pos;
    const std::size_t n = _text.size();
    const bool strict = !_options.Lenient;
    // Fast path: no escapes, so the value is a view of the text itself.
    for (;;) {
        if (_pos >= n) Fail("Unterminated string");
        const auto c = static_cast<unsigned char>(_text[_pos]);
        if (c == static_cast<unsigned char>(quote)) {
            // The length uses the position of the closing quote, and the increment then steps past
            // it.
            return _text.substr(start, _pos++ - start);
        }
        if (c == '\\') break;
        if (c < 0x20 && strict) Fail("Control character in a string");
        if (c >= 0x80) {
            // Stepping over whole sequences validates the text, so the strings returned hold only
            // well-formed UTF-8.
            const std::size_t len = Utf8SequenceLength(_text, _pos);
            if (len == 0) Fail("Invalid UTF-8 in a string");
            _pos += len;
        } else {
            ++_pos;
        }
    }
    // At the first backslash the part already checked is copied, and the loop below goes on from
    // there: for ab\tc it starts with "ab" in the buffer.
    _scratch.assign(_text.data() + start, _pos - start);
    for (;;) {
        if (_pos >= n) Fail("Unterminated string");
        const auto c = static_cast<unsigned char>(_text[_pos]);
        if (c == static_cast<unsigned char>(quote)) {
            ++_pos;
            return _scratch;
        }
        if (c == '\\') {
            DecodeEscape();
            continue;
        }
        if (c < 0x20 && strict) Fail("Control character in a string");
        if (c >= 0x80) {
            const std::size_t len = Utf8SequenceLength(_text, _pos);
            if (len == 0) Fail("Invalid UTF-8 in a string");
            _scratch.append(_text.data() + _pos, len);
            _pos += len;
        } else {
            _scratch.push_back(static_cast<char>(c));
            ++_pos;
        }
    }
}

void JsonReader::DecodeEscape() {
    // Kept so that errors point at the start of the escape, although the position moves on while
    // it is decoded.
    const std::size_t at = _pos;  // the backslash
    if (_pos + 1 >= _text.size()) Fail("Unterminated string");
    const char e = _text[_pos + 1];
    _pos += 2;
    switch (e) {
    case '"': _scratch.push_back('"'); return;
    case '\\': _scratch.push_back('\\'); return;
    case '/': _scratch.push_back('/'); return;
    case 'b': _scratch.push_back('\b'); return;
    case 'f': _scratch.push_back('\f'); return;
    case 'n': _scratch.push_back('\n'); return;
    case 'r': _scratch.push_back('\r'); return;
    case 't': _scratch.push_back('\t'); return;
    case '\'':
        if (_options.Lenient) {
            _scratch.push_back('\'');
            return;
        }
        break;
    case 'u': {
        // Reads four hex digits without moving the position; -1 stands for a bad digit or too
        // little text.
        const auto hex4 = [&](std::size_t p) -> long {
            if (p + 4 > _text.size()) return -1;
            long v = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const int d = HexDigit(_text[p + i]);
                if (d < 0) return -1;
                v = v * 16 + d;
            }
            return v;
        };
        const long unit = hex4(_pos);
        if (unit < 0) FailAt(at, "Invalid \\u escape");
        _pos += 4;
        // A low surrogate is valid only as the second half of a pair, which the branch below
        // consumes, so one met here stands alone.
        if (unit >= 0xDC00 && unit <= 0xDFFF) FailAt(at, "Unpaired surrogate in a \\u escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const bool more = _pos + 1 < _text.size() && _text[_pos] == '\\' && _text[_pos + 1] == 'u';
            const long low = more ? hex4(_pos + 2) : -1;
            // The -1 for a missing or malformed second half is below 0xDC00, so this test catches
            // it too.
            if (low < 0xDC00 || low > 0xDFFF) FailAt(at, "Unpaired surrogate in a \\u escape");
            // Six characters: the backslash, the u and four digits.
            _pos += 6;
            AppendUtf8(_scratch,
                       0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
            return;
        }
        AppendUtf8(_scratch, static_cast<char32_t>(unit));
        return;
    }
    default: break;
    }
    FailAt(at, "Invalid escape sequence");
}

std::string_view JsonReader::ReadIdentifier() {
    const std::size_t start = _pos;
    while (_pos < _text.size() && IsIdentifierPart(_text[_pos])) ++_pos;
    return _text.substr(start, _pos - start);
}

// Expects the position on the opening bracket. Exactly MaxDepth levels are allowed, which also
// bounds the recursion of Skip and ReadValue; NextMember and NextElement lower the depth again at
// the closing bracket.
void JsonReader::Enter() {
    if (++_depth > _options.MaxDepth) {
        Fail("Nesting deeper than " + std::to_string(_options.MaxDepth) + " levels");
    }
    ++_pos;
    // Lets the next NextMember or NextElement accept a first item without a comma before it.
    _afterOpen = true;
}

void JsonReader::BeginObject() {
    SkipSpace();
    if (_pos >= _text.size() || _text[_pos] != '{') Fail("Unexpected " + Describe(_text, _pos) + ", '{' was expected");
    Enter();
}

void JsonReader::BeginArray() {
    SkipSpace();
    if (_pos >= _text.size() || _text[_pos] != '[') Fail("Unexpected " + Describe(_text, _pos) + ", '[' was expected");
    Enter();
}

// On true the position is just after the colon, and the caller must read or skip exactly one value
// before calling again. On false the object is closed and the key is left as it was. The key may
// lie in the scratch buffer, so reading the value can overwrite it.
bool JsonReader::NextMember(std::string_view& key) {
    SkipSpace();
    const std::size_t n = _text.size();
    if (_pos < n && _text[_pos] == '}') {
        ++_pos;
        --_depth;
        // An empty object still has the flag from its opening. Left set, it would let the
        // enclosing container take its next item without a comma, as in [{} 1].
        _afterOpen = false;
        return false;
    }
    if (!_afterOpen) {
        if (_pos >= n || _text[_pos] != ',') Fail("Unexpected " + Describe(_text, _pos) + ", ',' or '}' was expected");
        ++_pos;
        SkipSpace();
        // Lenient mode takes one trailing comma, as in {"a":1,}. A comma straight after the
        // opening brace is refused in both modes, because a name is expected there.
        if (_options.Lenient && _pos < n && _text[_pos] == '}') {
            ++_pos;
            --_depth;
            return false;
        }
    }
    _afterOpen = false;
    if (_pos < n && (_text[_pos] == '"' || (_options.Lenient && _text[_pos] == '\''))) {
        key = ReadQuoted();
    } else if (_options.Lenient && _pos < n && IsIdentifierStart(_text[_pos])) {
        key = ReadIdentifier();
    } else {
        Fail("Unexpected " + Describe(_text, _pos) + ", a property name was expected");
    }
    SkipSpace();
    if (_pos >= n || _text[_pos] != ':') Fail("Unexpected " + Describe(_text, _pos) + ", ':' was expected");
    ++_pos;
    return true;
}

// Works like NextMember without the key. True means only that an element is due: for a strict
// "[1,]" it returns true the second time, and reading the value then fails at the bracket.
bool JsonReader::NextElement() {
    SkipSpace();
    const std::size_t n = _text.size();
    if (_pos < n && _text[_pos] == ']') {
        ++_pos;
        --_depth;
        // Needed for empty arrays: in [[],1] the outer array must see the flag cleared, so that it
        // asks for the comma.
        _afterOpen = false;
        return false;
    }
    if (!_afterOpen) {
        if (_pos >= n || _text[_pos] != ',') Fail("Unexpected " + Describe(_text, _pos) + ", ',' or ']' was expected");
        ++_pos;
        SkipSpace();
        if (_options.Lenient && _pos < n && _text[_pos] == ']') {
            ++_pos;
            --_depth;
            return false;
        }
    }
    _afterOpen = false;
    return true;
}

// Runs the same readers as ReadValue, so a skipped value must be as well-formed as one that is
// kept; only the tree is not built.
void JsonReader::Skip() {
    switch (PeekType()) {
    case JsonValueType::Null: ReadNull(); return;
    case JsonValueType::Boolean: ReadBoolean(); return;
    case JsonValueType::Number: ReadNumber(); return;
    case JsonValueType::String: ReadString(); return;
    case JsonValueType::Array:
        BeginArray();
        while (NextElement()) Skip();
        return;
    case JsonValueType::Object: {
        BeginObject();
        std::string_view key;
        while (NextMember(key)) Skip();
        return;
    }
    }
}

// Builds the value depth first, calling itself for each element and member. A failure throws out
// of all levels, so no partial tree is returned.
JsonValue JsonReader::ReadValue() {
    switch (PeekType()) {
    case JsonValueType::Null: ReadNull(); return JsonValue::CreateNullValue();
    case JsonValueType::Boolean: return JsonValue::CreateBooleanValue(ReadBoolean());
    case JsonValueType::Number: return JsonValue::CreateNumberFromLiteral(ReadNumber());
    // The copy frees the value from the input and the scratch buffer.
    case JsonValueType::String: return JsonValue::CreateStringValue(std::string(ReadString()));
    case JsonValueType::Array: {
        JsonArray array;
        BeginArray();
        while (NextElement()) array.Append(ReadValue());
        return array;
    }
    case JsonValueType::Object: {
        JsonObject object;
        BeginObject();
        std::string_view key;
        while (NextMember(key)) {
            std::string name(key);  // the value's read reuses the key's buffer
            object.SetNamedValue(std::move(name), ReadValue());
        }
        return object;
    }
    }
    // PeekType yields only the types handled above, each of which returns, so this line just gives
    // the function a result on every path.
    return JsonValue();
}

// To be called after the outermost value. Space, and comments in lenient mode, may follow it; a
// second value, as in "1 2", is an error.
void JsonReader::ReadEnd() {
    SkipSpace();
    if (_pos < _text.size()) Fail("Unexpected " + Describe(_text, _pos) + " after the value");
}

}  // namespace Platform::Json
