/*
 * Checks Base64 encoding, UTF-8 conversion and SHA-1 against known vectors. The SHA-1 rows go
 * through the whole path: text to bytes, bytes to digest, digest to Base64. They therefore rely on
 * the encoder that the Base64 rows test alone.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/security/CryptographicBuffer.h"
#include "platform/security/HashAlgorithmProvider.h"

using namespace Platform::Security::Cryptography;

namespace {

// Copies char by char without checking the encoding, so a row may hold bytes that are not UTF-8.
// FB FF BF splits into the six-bit values 62, 63, 62, 63, which gives "+/+/".
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct Base64Case {
    std::string input;
    std::string expected;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesWithPadding) {
    EXPECT_EQ(CryptographicBuffer::EncodeToBase64String(Bytes(GetParam().input)), GetParam().expected);
}

// RFC 4648's test vectors, plus bytes that use "+" and "/".
INSTANTIATE_TEST_SUITE_P(RFC4648, Base64Test,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                           Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                                           Base64Case{"\xFB\xFF\xBF", "+/+/"}));

struct Sha1Case {
    std::string input;
    std::string base64;
};

class Sha1Test : public ::testing::TestWithParam<Sha1Case> {};

TEST_P(Sha1Test, HashesTheUtf8Bytes) {
    const auto provider = Core::HashAlgorithmProvider::OpenAlgorithm("SHA1");
    const auto digest =
        provider.HashData(CryptographicBuffer::ConvertStringToBinary(GetParam().input, BinaryStringEncoding::Utf8));
    // The announced length has to match the digest really returned, 20 bytes for SHA-1.
    EXPECT_EQ(digest.size(), provider.HashLength());
    EXPECT_EQ(CryptographicBuffer::EncodeToBase64String(digest), GetParam().base64);
}

// FIPS 180 examples, and "é" (C3 A9) as openssl dgst -sha1 gives it.
INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha1Test,
    ::testing::Values(Sha1Case{"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="}, Sha1Case{"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
                      Sha1Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "hJg+RBw70m66rkqh+VEp5eVGcPE="},
                      Sha1Case{"é", "vxW+cXrBsIC08cRWaSgliR/1Bz0="}));

TEST(CryptographyTest, RefusesWhatItCannotDo) {
    // Names are matched by case: "SHA1" opens, "sha1" does not.
    EXPECT_THROW(Core::HashAlgorithmProvider::OpenAlgorithm("sha1"), Platform::ArgumentException);
    EXPECT_THROW(Core::HashAlgorithmProvider::OpenAlgorithm("MD5"), Platform::ArgumentException);
    // C3 lacks its second byte, C0 80 is an overlong NUL, ED A0 80 encodes a surrogate, and FF
    // never occurs in UTF-8.
    for (const char* text : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "a\xFF"}) {
        EXPECT_THROW(CryptographicBuffer::ConvertStringToBinary(text, BinaryStringEncoding::Utf8), Platform::ArgumentException)
            << text;
    }
    // A character beyond U+FFFF is accepted as one sequence of four bytes.
    EXPECT_EQ(CryptographicBuffer::ConvertStringToBinary("😀", BinaryStringEncoding::Utf8).size(), 4u);
}

}  // namespace
