/*
 * Tests an MD5 implementation against published digests and against OpenSSL, which serves as an
 * independent reference. Input goes in as a string, a byte range, a stream, or a series of
 * TransformBlock calls closed by TransformFinalBlock, after which Hash gives the digest. One
 * object carries the running state between those calls, so many tests check what an error, a
 * ComputeHash or a disposal in the middle does to it. Random data comes from fixed seeds, which
 * makes a failure repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "utility/network/MD5.h"

using Bytes = std::vector<std::uint8_t>;
using Halvo::Utils::Network::ICryptoTransform;
using Halvo::Utils::Network::MD5;
using Halvo::Utils::Network::Md5CryptoServiceProvider;

namespace Halvo::Utils::Network {
// Reaches the private factories.
struct MD5TestAccess {
    // An empty optional stands for a null name.
    static std::unique_ptr<MD5> Create(const std::optional<std::string>& name) { return MD5::Create(name); }
};
}  // namespace Halvo::Utils::Network

namespace {

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Takes a pointer and a length so that a part of a buffer can be hashed without a copy. A failure
// of OpenSSL itself throws, so it cannot pass for a wrong digest.
Bytes OpenSslMd5(const std::uint8_t* data, std::size_t size) {
    Bytes digest(16);
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) != 1 || length != 16) {
        throw std::runtime_error("OpenSSL MD5 failed");
    }
    return digest;
}
Bytes OpenSslMd5(const Bytes& data) { return OpenSslMd5(data.data(), data.size()); }

// The high half of each byte comes first, so 0xD4 becomes d4. The digits are lower case, like
// those of GetMd5String, because the tests compare the texts directly.
std::string Hex(const Bytes& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

// Keeps the low eight bits of each number drawn, one draw a byte, so the size also decides where
// the generator stands for the caller's next draw.
Bytes RandomBytes(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// RFC 1321's test suite.
struct DigestCase {
    std::string text;
    std::string digest;
};

class RfcSuiteTest : public ::testing::TestWithParam<DigestCase> {};

// Hash is read after ComputeHash to show that the digest stays available. The stream is then
// hashed by the same object, which has to start a new message without being told.
TEST_P(RfcSuiteTest, EveryEntryPointYieldsTheRfcDigest) {
    const auto& [text, digest] = GetParam();
    EXPECT_EQ(MD5::GetMd5String(text), digest);

    Md5CryptoServiceProvider md5;
    EXPECT_EQ(Hex(md5.ComputeHash(BytesOf(text))), digest);
    EXPECT_EQ(Hex(md5.Hash()), digest);

    std::istringstream stream(text);
    EXPECT_EQ(Hex(md5.ComputeHash(stream)), digest);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc1321, RfcSuiteTest,
    ::testing::Values(DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"}, DigestCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
                      DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      DigestCase{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                      DigestCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                 "d174ab98d277d9f5a5611c2c9f419d9f"},
                      DigestCase{"1234567890123456789012345678901234567890123456789012345678901234567890123456"
                                 "7890",
                                 "57edf4a22be3c955ac49da2e2107b67a"}));

// Lengths around the padding boundaries: 55 pads within its block, 56 to 64 need a second one.
class PaddingBoundaryTest : public ::testing::TestWithParam<std::size_t> {};

// The length doubles as the seed, so each case always gets the same bytes.
TEST_P(PaddingBoundaryTest, MatchesOpenSsl) {
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    const Bytes data = RandomBytes(random, GetParam());
    Md5CryptoServiceProvider md5;
    EXPECT_EQ(md5.ComputeHash(data), OpenSslMd5(data));
}

// Padding needs one byte plus eight for the length: 55 + 9 = 64 fills one block exactly, and 119 +
// 9 = 128 does so for two, while 56 and 120 spill into another.
INSTANTIATE_TEST_SUITE_P(Lengths, PaddingBoundaryTest,
                         ::testing::Values(1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 4095, 4096, 4097));

TEST(MD5Test, RandomMessagesMatchOpenSslWholeAndInRandomPieces) {
    std::mt19937 random(20240601);
    Md5CryptoServiceProvider md5;  // one object for every message: it must reset itself after each
    ICryptoTransform& transform = md5;
    for (int round = 0; round < 300; ++round) {
        // Every tenth message can reach 19999 bytes, the others 299. A size of 0 is possible too;
        // the loop below then does nothing and the final call alone has to give the digest of the
        // empty message.
        const std::size_t size = random() % (round % 10 == 0 ? 20000 : 300);
        const Bytes data = RandomBytes(random, size);
        const Bytes expected = OpenSslMd5(data);
        ASSERT_EQ(md5.ComputeHash(data), expected) << "size " << size;

        // Random splits, empty pieces included, fed through the block interface.
        std::size_t at = 0;
        Bytes output(size);
        while (at < size) {
            // A quarter of the draws force an empty piece. The others range from 0 to all that is
            // left, because of the + 1, so at never passes size and the loop ends exactly there.
            const std::size_t piece = random() % 4 == 0 ? 0 : random() % (size - at + 1);
            const int fed =
                transform.TransformBlock(&data, static_cast<int>(at), static_cast<int>(piece), &output, static_cast<int>(at));
            ASSERT_EQ(fed, static_cast<int>(piece));
            at += piece;
        }
        EXPECT_EQ(output, data) << "every piece is copied to the output";
        // An offset equal to the size is valid with a count of 0. All data was already fed, so
        // this call only pads and closes the message.
        const Bytes last = transform.TransformFinalBlock(&data, static_cast<int>(size), 0);
        EXPECT_TRUE(last.empty());
        ASSERT_EQ(md5.Hash(), expected) << "size " << size;

        // A sub-range of a larger buffer.
        if (size > 2) {
            // With more than two bytes, size / 2 is at least 1, which avoids a modulo by zero. The
            // offset stays in the first half and the count below what remains, so the range always
            // fits.
            const int offset = static_cast<int>(random() % (size / 2));
            const int count = static_cast<int>(random() % (size - offset));
            ASSERT_EQ(md5.ComputeHash(data, offset, count), OpenSslMd5(data.data() + offset, count));
        }
    }
}

TEST(MD5Test, StreamIsReadFromItsCurrentPositionToItsEnd) {
    std::mt19937 random(7);
    const Bytes data = RandomBytes(random, 3 * 4096 + 17);  // several scratch-buffer reads, the last one short
    std::istringstream stream(std::string(data.begin(), data.end()));
    // Of the 12305 bytes, 100 are skipped and 12205 hashed: in steps of 4096 that is two full
    // reads and one of 4013.
    stream.seekg(100);
    Md5CryptoServiceProvider md5;
    EXPECT_EQ(md5.ComputeHash(stream), OpenSslMd5(data.data() + 100, data.size() - 100));
    EXPECT_TRUE(stream.eof()) << "the stream is left where reading ended";
}

TEST(MD5Test, BitCountCarriesIntoTheHighWordPastFourGigabits) {
    // 513 MiB is more than 2^32 bits; a lost carry would change the appended length.
    std::mt19937 random(99);
    Bytes chunk = RandomBytes(random, 1 << 20);
    Md5CryptoServiceProvider md5;
    EVP_MD_CTX* reference = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestInit_ex(reference, EVP_md5(), nullptr), 1);
    // 513 MiB are 4303355904 bits, 8388608 more than 2^32, so the high word of the length must
    // become 1. Feeding one chunk repeatedly reaches that size with only 1 MiB in memory.
    for (int i = 0; i < 513; ++i) {
        // Passing the input as output at the same offset skips the copy, so the chunk stays
        // unchanged for the reference below.
        md5.TransformBlock(&chunk, 0, static_cast<int>(chunk.size()), &chunk, 0);
        EVP_DigestUpdate(reference, chunk.data(), chunk.size());
    }
    md5.TransformFinalBlock(&chunk, 0, 3);
    EVP_DigestUpdate(reference, chunk.data(), 3);
    Bytes expected(16);
    unsigned int length = 0;
    EVP_DigestFinal_ex(reference, expected.data(), &length);
    EVP_MD_CTX_free(reference);
    EXPECT_EQ(md5.Hash(), expected);
}

TEST(MD5Test, FinalBlockOfNothingAfterNoBlocksIsTheEmptyMessage) {
    Md5CryptoServiceProvider md5;
    const Bytes input = BytesOf("ignored");
    // The offset lies inside the buffer but the count is 0, so none of the text may reach the
    // digest.
    const Bytes last = md5.TransformFinalBlock(&input, 3, 0);
    EXPECT_TRUE(last.empty());
    EXPECT_EQ(Hex(md5.Hash()), "d41d8cd98f00b204e9800998ecf8427e");
}

// The second number is a count and not an end: offset 2 with 5 bytes covers the digits 2 to 6. The
// final range is both hashed and returned.
TEST(MD5Test, FinalBlockYieldsACopyOfItsRange) {
    Md5CryptoServiceProvider md5;
    const Bytes input = BytesOf("0123456789");
    EXPECT_EQ(md5.TransformFinalBlock(&input, 2, 5), BytesOf("23456"));
    EXPECT_EQ(md5.Hash(), OpenSslMd5(BytesOf("23456")));
}

// The digest is readable only after the final call. Each block keeps the transform open, and a
// read that fails in between does not disturb the bytes already fed.
TEST(MD5Test, HashFailsWhileABlockTransformIsOpenAndBeforeAnyDigest) {
    Md5CryptoServiceProvider md5;
    EXPECT_THROW(md5.Hash(), Platform::InvalidOperationException) << "no digest yet";

    Bytes input = BytesOf("abcdef");
    md5.TransformBlock(&input, 0, 3, &input, 0);
    EXPECT_THROW(md5.Hash(), Platform::InvalidOperationException);
    md5.TransformBlock(&input, 3, 2, &input, 3);
    EXPECT_THROW(md5.Hash(), Platform::InvalidOperationException);
    md5.TransformFinalBlock(&input, 5, 1);
    EXPECT_EQ(md5.Hash(), OpenSslMd5(input));
}

TEST(MD5Test, BlockCopiesItsRangeToTheOutputUnlessItIsThatSameRange) {
    Md5CryptoServiceProvider md5;
    Bytes input = BytesOf("abcdef");
    // The filler value shows that bytes outside the target range, positions 4 to 6, are left
    // alone.
    Bytes output(8, 0xEE);
    md5.TransformBlock(&input, 1, 3, &output, 4);
    EXPECT_EQ(output, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 'b', 'c', 'd', 0xEE}));

    // The same buffer at the same offset is not copied onto itself; at another offset it is.
    md5.TransformBlock(&input, 0, 2, &input, 0);
    // Copies ab over ef, so the input becomes abcdab. The three calls fed bcd, ab and ab in turn,
    // which is the message bcdabab expected below.
    md5.TransformBlock(&input, 0, 2, &input, 4);
    EXPECT_EQ(input, BytesOf("abcdab"));
    md5.TransformFinalBlock(&input, 0, 0);
    EXPECT_EQ(md5.Hash(), OpenSslMd5(BytesOf("bcdabab")));
}

// The digest is that of abc, so the three bytes were counted although the call threw. A caller
// that repeats the block after this error would hash it twice.
TEST(MD5Test, MissingOutputBufferFailsAfterTheInputWasHashed) {
    Md5CryptoServiceProvider md5;
    const Bytes input = BytesOf("abc");
    try {
        md5.TransformBlock(&input, 0, 3, nullptr, 0);
        FAIL() << "a null output buffer cannot take the copy";
    } catch (const Platform::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "outputBuffer");
    }
    md5.TransformFinalBlock(&input, 0, 0);
    EXPECT_EQ(Hex(md5.Hash()), "900150983cd24fb0d6963f7d28e17f72");
}

// Validation of the block operations, in its order of checks.
enum class Failure { NullArgument, OutOfRange, Argument };
// Each row names the one check that must fire, so a row with several bad values fixes which check
// comes first.
struct ValidationCase {
    const char* name;
    bool nullInput;
    int inputOffset;
    int inputCount;
    Failure failure;
    std::string text;  // the parameter name, or the message of a plain argument error
};

class BlockValidationTest : public ::testing::TestWithParam<ValidationCase> {
protected:
    // The general ArgumentException handler stands last, so it takes only what the two narrower
    // ones let through. It compares the message, because the plain error carries the name
    // inputCount as its text and not as a parameter name.
    void ExpectFailure(const std::function<void()>& call) {
        const auto& c = GetParam();
        try {
            call();
            FAIL() << "accepted";
        } catch (const Platform::ArgumentNullException& e) {
            EXPECT_EQ(c.failure, Failure::NullArgument);
            EXPECT_EQ(e.ParamName(), c.text);
        } catch (const Platform::ArgumentOutOfRangeException& e) {
            EXPECT_EQ(c.failure, Failure::OutOfRange);
            EXPECT_EQ(e.ParamName(), c.text);
        } catch (const Platform::ArgumentException& e) {
            EXPECT_EQ(c.failure, Failure::Argument);
            EXPECT_STREQ(e.what(), c.text.c_str());
        }
    }
};

// Four bytes are fed first, then both block calls are refused, then the other six follow. The
// digest of all ten shows that a rejected call neither adds bytes nor closes the transform.
TEST_P(BlockValidationTest, RejectsAndLosesNothing) {
    const auto& c = GetParam();
    Md5CryptoServiceProvider md5;
    Bytes input = BytesOf("0123456789");
    const Bytes* argument = c.nullInput ? nullptr : &input;
    md5.TransformBlock(&input, 0, 4, &input, 0);
    ExpectFailure([&] { md5.TransformBlock(argument, c.inputOffset, c.inputCount, &input, 0); });
    ExpectFailure([&] { md5.TransformFinalBlock(argument, c.inputOffset, c.inputCount); });
    md5.TransformFinalBlock(&input, 4, 6);
    EXPECT_EQ(md5.Hash(), OpenSslMd5(input)) << "the open transform goes on as if nothing was offered";
}

// The checks run in the order null buffer, negative offset, count that is negative or above the
// buffer size, and range past the end. With ten bytes, a count of 11 is therefore a plain argument
// error, while 8 + 3 = 11 blames the offset. Offset 11 fails even with a count of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockValidationTest,
    ::testing::Values(ValidationCase{"NullBeforeAnythingElse", true, -1, -1, Failure::NullArgument, "inputBuffer"},
                      ValidationCase{"NegativeOffset", false, -1, 2, Failure::OutOfRange, "inputOffset"},
                      ValidationCase{"NegativeOffsetBeforeBadCount", false, -1, 11, Failure::OutOfRange, "inputOffset"},
                      ValidationCase{"NegativeCount", false, 0, -1, Failure::Argument, "inputCount"},
                      ValidationCase{"CountBeyondTheBuffer", false, 0, 11, Failure::Argument, "inputCount"},
                      ValidationCase{"RangePastTheEnd", false, 8, 3, Failure::OutOfRange, "inputOffset"},
                      ValidationCase{"OffsetPastTheEnd", false, 11, 0, Failure::OutOfRange, "inputOffset"}),
    [](const auto& test) { return std::string(test.param.name); });

// Negative values are out of range, while a range that passes the end, 5 + 6 or 11 + 0 in ten
// bytes, is an argument error. The last call covers 5 + 5, which ends exactly at the buffer's end
// and must still work after four failures.
TEST(MD5Test, BadRangeForComputeHashFailsAndTheObjectStaysUsable) {
    Md5CryptoServiceProvider md5;
    const Bytes input = BytesOf("0123456789");
    EXPECT_THROW(md5.ComputeHash(input, 5, 6), Platform::ArgumentException);
    EXPECT_THROW(md5.ComputeHash(input, -1, 2), Platform::ArgumentOutOfRangeException);
    EXPECT_THROW(md5.ComputeHash(input, 11, 0), Platform::ArgumentException);
    EXPECT_THROW(md5.ComputeHash(input, 2, -1), Platform::ArgumentOutOfRangeException);
    EXPECT_EQ(md5.ComputeHash(input, 5, 5), OpenSslMd5(BytesOf("56789")));
}

// ComputeHash restarts the message but not the open flag. Its result is therefore only available
// as the return value, Hash keeps failing, and the final call covers just the four bytes of last.
TEST(MD5Test, ComputeHashDuringAnOpenTransformDropsItsInputButLeavesItOpen) {
    Md5CryptoServiceProvider md5;
    Bytes first = BytesOf("first part");
    const Bytes other = BytesOf("other message");
    md5.TransformBlock(&first, 0, static_cast<int>(first.size()), &first, 0);
    EXPECT_EQ(md5.ComputeHash(other), OpenSslMd5(other));
    EXPECT_THROW(md5.Hash(), Platform::InvalidOperationException) << "the block transform is still open";
    const Bytes last = BytesOf("last");
    md5.TransformFinalBlock(&last, 0, 4);
    EXPECT_EQ(md5.Hash(), OpenSslMd5(last)) << "what was fed before ComputeHash is gone";
}

// Both calls come between two pieces of one message, and the digest still covers all ten bytes:
// neither resets the state nor makes the object unusable.
TEST(MD5Test, DisposeAndClearLeaveAnOpenTransformAsItWas) {
    Md5CryptoServiceProvider md5;
    Bytes input = BytesOf("disposable");
    md5.TransformBlock(&input, 0, 4, &input, 0);
    md5.Dispose();
    md5.Clear();
    md5.TransformFinalBlock(&input, 4, 6);
    EXPECT_EQ(md5.Hash(), OpenSslMd5(input));
}

// Reaches the protected disposal, the way a subclass would.
class DisposingMd5 : public Md5CryptoServiceProvider {
public:
    using MD5::Dispose;
    // Redeclared in the public part so that a test can call it. The using line above keeps the
    // overload without an argument from being hidden by this one.
    void Dispose(bool disposing) override { MD5::Dispose(disposing); }
};

// The first four bytes, rest, are fed before the disposal and arted after it. With false the
// digest covers arted alone, with true the whole word.
TEST(MD5Test, DisposingFalseRestartsTheMessageAndTrueDoesNothing) {
    Bytes input = BytesOf("restarted");
    for (bool disposing : {false, true}) {
        DisposingMd5 md5;
        md5.TransformBlock(&input, 0, 4, &input, 0);
        md5.Dispose(disposing);
        md5.TransformFinalBlock(&input, 4, 5);
        EXPECT_EQ(md5.Hash(), disposing ? OpenSslMd5(input) : OpenSslMd5(input.data() + 4, 5)) << disposing;
    }
}

// Neither another case, nor a trailing blank, nor another algorithm, nor a missing name falls back
// to a default; each of them is refused with the same exception.
TEST(MD5Test, CreateAcceptsOnlyTheExactName) {
    using Halvo::Utils::Network::MD5TestAccess;
    auto md5 = MD5TestAccess::Create(std::string("MD5"));
    ASSERT_NE(md5, nullptr);
    EXPECT_EQ(Hex(md5->ComputeHash(BytesOf("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    for (const auto& name : {std::optional<std::string>("md5"), std::optional<std::string>("MD5 "),
                             std::optional<std::string>("SHA1"), std::optional<std::string>()}) {
        EXPECT_THROW(MD5TestAccess::Create(name), Platform::NotSupportedException) << name.value_or("(null)");
    }
}

// Texts are hashed as UTF-8; what cannot be encoded is hashed as U+FFFD.
struct TextCase {
    const char* name;
    std::string text;
    Bytes bytes;
};

class Md5StringTest : public ::testing::TestWithParam<TextCase> {};

// The expected value is computed from the bytes the text should turn into, so a wrong replacement
// shows up as a different digest. The pattern also pins the length to 32 digits, leading zeros
// included.
TEST_P(Md5StringTest, HashesTheUtf8BytesInLowerCaseHex) {
    const auto& c = GetParam();
    const std::string text = MD5::GetMd5String(c.text);
    EXPECT_EQ(text, Hex(OpenSslMd5(c.bytes)));
    EXPECT_THAT(text, ::testing::MatchesRegex("[0-9a-f]{32}"));
}

// The three bytes U+FFFD has in UTF-8.
const Bytes Fffd{0xEF, 0xBF, 0xBD};
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An encoded surrogate is replaced as a whole, so a, ED A0 80, z is hashed as 61 EF BF BD 7A. A
// sequence cut off after a valid start also gives one replacement. Bytes that cannot start or
// continue a character count singly: F4 does not allow 90 after it, so F4 90 80 80 gives four.
INSTANTIATE_TEST_SUITE_P(Texts, Md5StringTest,
                         ::testing::Values(TextCase{"Ascii", "Quillora", BytesOf("Quillora")},
                                           TextCase{"TwoThreeAndFourByteCharacters", "é中😀", BytesOf("é中😀")},
                                           TextCase{"LoneHighSurrogate", "a\xED\xA0\x80z",
                                                    Concat({BytesOf("a"), Fffd, BytesOf("z")})},
                                           TextCase{"LoneLowSurrogate", "\xED\xBF\xBF", Fffd},
                                           TextCase{"TruncatedSequence", "a\xE4\xB8", Concat({BytesOf("a"), Fffd})},
                                           TextCase{"StrayContinuationBytes", "\x80\x80", Concat({Fffd, Fffd})},
                                           TextCase{"OverlongAndOutOfRangeLeads", "\xC0\xAF\xF5", Concat({Fffd, Fffd, Fffd})},
                                           TextCase{"BeyondU10FFFF", "\xF4\x90\x80\x80", Concat({Fffd, Fffd, Fffd, Fffd})}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
