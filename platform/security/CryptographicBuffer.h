#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Security::Cryptography {

enum class BinaryStringEncoding { Utf8 };

class CryptographicBuffer {
public:
    // ArgumentException when value is not well-formed UTF-8.
    static std::vector<std::uint8_t> ConvertStringToBinary(std::string_view value, BinaryStringEncoding encoding);
    // Standard Base64 with "=" padding and no line breaks.
    static std::string EncodeToBase64String(const std::vector<std::uint8_t>& buffer);
    // One byte per pair of hexadecimal digits (either case), the first pair first. ArgumentException for an odd
    // count or a character that is not a hexadecimal digit.
    static std::vector<std::uint8_t> DecodeFromHexString(std::string_view value);
    static std::vector<std::uint8_t> CopyToByteArray(const std::vector<std::uint8_t>& buffer) { return buffer; }
};

}  // namespace Platform::Security::Cryptography
