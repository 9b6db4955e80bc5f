/*
 * Converts between text and bytes: checked UTF-8 to bytes, bytes to Base64, and hexadecimal digits
 * to bytes. Malformed text is refused with ArgumentException rather than repaired, and empty input
 * gives empty output.
 */
#include "platform/security/CryptographicBuffer.h"

#include <openssl/evp.h>

#include "platform/core/Exceptions.h"

namespace Platform::Security::Cryptography {

namespace {

bool IsWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t min = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // Must precede the loop below, which would otherwise read past the end of a truncated
        // sequence.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Catches what the lead byte alone lets through: E0 80 80 decodes to 0, below the
        // three-byte minimum; ED A0 80 is the surrogate 0xD800; F4 90 80 80 is 0x110000, beyond
        // the last code point.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> CryptographicBuffer::ConvertStringToBinary(std::string_view value, BinaryStringEncoding) {
    if (!IsWellFormedUtf8(value)) throw ArgumentException("The text is not well-formed UTF-8.", "value");
    return {value.begin(), value.end()};
}

std::string CryptographicBuffer::EncodeToBase64String(const std::vector<std::uint8_t>& buffer) {
    // Four characters for each started group of three bytes, so 4 bytes need 8. EVP_EncodeBlock
    // also writes a terminating NUL, which lands on the string's own terminator and is not in the
    // returned count.
    std::string out(4 * ((buffer.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), buffer.data(), static_cast<int>(buffer.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::vector<std::uint8_t> CryptographicBuffer::DecodeFromHexString(std::string_view value) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (value.size() % 2 != 0) throw ArgumentException("The text is not whole pairs of hexadecimal digits.", "value");
    std::vector<std::uint8_t> out;
    out.reserve(value.size() / 2);
    for (std::size_t i = 0; i < value.size(); i += 2) {
        const int high = digit(value[i]);
        const int low = digit(value[i + 1]);
        if (high < 0 || low < 0) throw ArgumentException("The text holds a character that is not a hexadecimal digit.", "value");
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

}  // namespace Platform::Security::Cryptography
