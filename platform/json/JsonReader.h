#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/json/JsonValue.h"

namespace Platform::Json {

struct JsonReaderOptions {
    // Besides strict JSON, accept what a script's object literal may hold: property names without
    // quotes (letters, digits, "$" and "_", not starting with a digit), texts in single quotes,
    // "//" and "/* */" comments, a comma after the last member or element, raw control characters in texts.
    bool Lenient = true;
    // Objects and arrays nested deeper than this are an error. Reading recurses once per level,
    // so the limit is also what keeps a hostile input from exhausting the stack.
    int MaxDepth = 128;
    // Record members take keys that differ from their names only in ASCII letter case.
    bool IgnoreMemberNameCase = true;
};

// The one error of reading: bad syntax, too deep a nesting, or a value that does not fit its target.
class JsonReaderException : public Exception {
public:
    JsonReaderException(const std::string& message, std::size_t position) : Exception(message), _position(position) {}
    // Byte offset into the text where the problem was found.
    std::size_t Position() const noexcept { return _position; }

private:
    std::size_t _position;
};

// A pull reader over one JSON text. It never copies the text; it must outlive the reader.
//
//   reader.BeginObject();
//   std::string_view key;
//   while (reader.NextMember(key)) { ...read or Skip() the value... }
//
// A string_view that a read returns stays valid until the next read.
class JsonReader {
public:
    explicit JsonReader(std::string_view text, JsonReaderOptions options = {});

    // The kind of the next value, without consuming it; fails at the end of the text or on a
    // character that starts no value.
    JsonValueType PeekType();

    void ReadNull();
    bool ReadBoolean();
    // The number's literal as written.
    std::string_view ReadNumber();
    // The string's value with escapes decoded, as UTF-8.
    std::string_view ReadString();

    void BeginObject();
    // Reads the next member's name and its colon; false (having consumed the closing brace) at the end.
    bool NextMember(std::string_view& key);
    void BeginArray();
    // True when another element follows; false (having consumed the closing bracket) at the end.
    bool NextElement();

    // Consumes the next value, nested ones included.
    void Skip();
    // Reads the next value into the value model.
    JsonValue ReadValue();
    // Fails unless only white space (and, when lenient, comments) remain.
    void ReadEnd();

    // Byte offset of the next unread character (after PeekType: the start of the next value).
    std::size_t Position() const noexcept { return _pos; }
    const JsonReaderOptions& Options() const noexcept { return _options; }
    [[noreturn]] void Fail(const std::string& message) const { FailAt(_pos, message); }
    [[noreturn]] void FailAt(std::size_t position, const std::string& message) const;

private:
    void SkipSpace();
    void Enter();
    std::string_view ReadQuoted();
    std::string_view ReadIdentifier();
    void DecodeEscape();
    void ExpectWord(std::string_view word);

    std::string_view _text;
    std::size_t _pos = 0;
    JsonReaderOptions _options;
    int _depth = 0;
    // True right after "{" or "[": the next member or element needs no comma before it.
    bool _afterOpen = false;
    std::string _scratch;
};

}  // namespace Platform::Json
