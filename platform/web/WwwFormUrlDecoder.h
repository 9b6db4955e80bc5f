#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Lives beside the web stack because only URL handling uses it.
namespace Platform::Foundation {

class WwwFormUrlDecoderEntry {
public:
    WwwFormUrlDecoderEntry(std::string name, std::string value) : _name(std::move(name)), _value(std::move(value)) {}
    const std::string& Name() const { return _name; }
    const std::string& Value() const { return _value; }

private:
    std::string _name;
    std::string _value;
};

// Splits a query ("?a=1&b=x+y", the "?" optional) into its name/value entries in order, decoding "+" as a
// space and "%XX" as a byte. An entry without "=" has an empty value; empty entries ("a=1&&b=2") are skipped.
// Decoded bytes that are not UTF-8 become U+FFFD.
class WwwFormUrlDecoder {
public:
    // ArgumentException when a "%" is not followed by two hexadecimal digits.
    explicit WwwFormUrlDecoder(std::string_view query);

    // The value of the first entry whose name equals name exactly; ArgumentException when there is none.
    const std::string& GetFirstValueByName(std::string_view name) const;

    std::size_t Size() const { return _entries.size(); }
    // ArgumentOutOfRangeException past the end.
    const WwwFormUrlDecoderEntry& GetAt(std::size_t index) const;
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<WwwFormUrlDecoderEntry> _entries;
};

}  // namespace Platform::Foundation
