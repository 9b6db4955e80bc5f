/*
 * Computes MD5 digests in one call, from a stream, or block by block. Each route starts from a
 * fresh context, feeds bytes through HashCore, which buffers partial blocks and passes full ones
 * of 64 bytes to Transform, and closes with HashFinal, which pads, appends the length and resets
 * the context. The block-by-block route uses State to know whether a message is open, and Hash
 * refuses to answer until it is closed. Text is first repaired to valid UTF-8. Count, state and
 * buffer are members, so one object serves one message at a time.
 */
#include "utility/network/MD5.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace Halvo::Utils::Network {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// What the text encoder does to characters it cannot encode: each maximal ill-formed subpart, and each
// encoded surrogate (a lone surrogate carried over from UTF-16), becomes one U+FFFD.
std::string WellFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The second byte has a narrower range after some leads: this is what shuts out overlong
        // forms (E0, F0) and values above U+10FFFF (F4).
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            length = 3;  // 0xED with 0xA0..0xBF is a surrogate, sorted out below
        } else if (lead == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
        } else if (lead == 0xF4) {
            length = 4;
            high = 0x8F;
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF can never start a character, so each
            // is replaced on its own.
            out += ReplacementCharacter;
            ++i;
            continue;
        }
        // k counts the bytes that fit so far and starts at 1 for the lead. For E2 82 41 it stops
        // at 2: the broken pair becomes one U+FFFD and 41 is read afresh as a letter.
        std::size_t k = 1;
        for (; k < length && i + k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            const bool fits = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
            if (!fits) break;
        }
        // The test of k keeps the look at the second byte inside the text. ED A0 80 passes the
        // loop with k at 3 and becomes a single U+FFFD.
        const bool surrogate = lead == 0xED && k >= 2 && static_cast<unsigned char>(text[i + 1]) >= 0xA0;
        if (k == length && !surrogate) {
            out.append(text.substr(i, length));
        } else {
            out += ReplacementCharacter;
        }
        i += k;
    }
    return out;
}

}  // namespace

// One 0x80 byte followed by zeros; HashFinal takes between 1 and 64 bytes from the front.
const std::array<std::uint8_t, 64> MD5::PADDING = [] {
    std::array<std::uint8_t, 64> padding{};
    padding[0] = 0x80;
    return padding;
}();

MD5::MD5() : HashSizeValue(128) { Initialize(); }

std::unique_ptr<MD5> MD5::Create(const std::optional<std::string>& hashName) {
    // The match is exact, so "md5" is refused as well as a missing name, which the message shows
    // as empty quotes.
    if (hashName && *hashName == "MD5") return Create();
    throw Platform::NotSupportedException("The hash algorithm '" + hashName.value_or("") + "' is not supported.");
}

std::string MD5::GetMd5String(std::string_view source) {
    auto md5 = Create();
    const std::string bytes = WellFormedUtf8(source);
    const auto digest = md5->ComputeHash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (std::uint8_t b : digest) {
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

std::unique_ptr<MD5> MD5::Create() { return std::unique_ptr<MD5>(new MD5()); }

// Equivalent forms of the standard auxiliary functions that need fewer operations.
inline std::uint32_t MD5::F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t MD5::G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (z & (x ^ y)); }
inline std::uint32_t MD5::H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t MD5::I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

inline std::uint32_t MD5::ROTATE_LEFT(std::uint32_t x, int n) { return std::rotl(x, n & 31); }

// The message word and constant are added first: they do not depend on the previous step, so the
// processor can sum them while b is still being computed.
inline void MD5::FF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                    std::uint32_t ac) {
    a += x + ac;
    a += F(b, c, d);
    a = b + ROTATE_LEFT(a, s);
}

inline void MD5::GG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                    std::uint32_t ac) {
    a += x + ac;
    a += G(b, c, d);
    a = b + ROTATE_LEFT(a, s);
}

inline void MD5::HH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                    std::uint32_t ac) {
    a += x + ac;
    a += H(b, c, d);
    a = b + ROTATE_LEFT(a, s);
}

inline void MD5::II(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                    std::uint32_t ac) {
    a += x + ac;
    a += I(b, c, d);
    a = b + ROTATE_LEFT(a, s);
}

void MD5::Initialize() {
    // The block buffer needs no clearing: a zero count makes filling start at its front, and old
    // bytes are overwritten before a block is used.
    _count = {0, 0};
    _state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
}

void MD5::HashCore(std::span<const std::uint8_t> input, int offset, int count) {
    // Checked before anything is counted, so that a bad range leaves the context as it was.
    if (offset < 0) throw Platform::ArgumentOutOfRangeException("offset");
    if (count < 0) throw Platform::ArgumentOutOfRangeException("count");
    // Compared by subtraction after the offset is known to fit, so that offset plus count is never
    // formed and cannot overflow.
    if (static_cast<std::size_t>(offset) > input.size() ||
        input.size() - static_cast<std::size_t>(offset) < static_cast<std::size_t>(count)) {
        throw Platform::ArgumentException("Offset and count do not describe a range of the buffer.");
    }

    const auto length = static_cast<std::uint32_t>(count);
    // The count is kept in bits, low word first; divided by 8 and taken modulo 64 it tells how
    // many bytes wait in the buffer.
    std::uint32_t index = (_count[0] >> 3) & 0x3F;
    _count[0] += length << 3;
    if (_count[0] < (length << 3)) ++_count[1];
    // Adds the bits that the shift by 3 pushed out: 536870912 bytes add 0 to the low word and 1
    // here.
    _count[1] += length >> 29;

    const std::uint8_t* data = input.data() + offset;
    const std::uint32_t partLen = 64 - index;
    std::uint32_t i = 0;
    // With 10 bytes waiting and 100 arriving, partLen is 54: the buffer is completed and hashed,
    // no whole block remains among the other 46, and those go to the front of the buffer.
    if (length >= partLen) {
        std::memcpy(_buffer.data() + index, data, partLen);
        Transform(_buffer.data(), 0);
        for (i = partLen; i + 63 < length; i += 64) Transform(data, i);
        index = 0;
    }
    // The test also keeps memcpy from being called for empty input, whose pointer may be null.
    if (length > i) std::memcpy(_buffer.data() + index, data + i, length - i);
}

std::vector<std::uint8_t> MD5::HashFinal() {
    std::array<std::uint8_t, 8> bits{};
    // Saved before the padding goes in, because HashCore would count the padding as message bits.
    Encode(bits.data(), 0, _count.data(), 0, 8);

    const std::uint32_t index = (_count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving 8 for the length. 3 waiting bytes take 53; 60 leave no
    // room, so 60 more run into the next block; exactly 56 take a full 64.
    const std::uint32_t padLen = index < 56 ? 56 - index : 120 - index;
    HashCore(PADDING, 0, static_cast<int>(padLen));
    HashCore(bits, 0, 8);

    std::vector<std::uint8_t> digest(16);
    Encode(digest.data(), 0, _state.data(), 0, 16);

    _state = {};
    _count = {};
    Initialize();
    return digest;
}

void MD5::Transform(const std::uint8_t* block, std::size_t offset) {
    std::uint32_t x[16];
    Decode(x, 0, block, offset, 64);

    std::uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];

    // Round one takes the words in order. Each step changes one variable and the roles shift by
    // one, so after four steps they line up again.
    FF(a, b, c, d, x[0], S11, 0xd76aa478);
    FF(d, a, b, c, x[1], S12, 0xe8c7b756);
    FF(c, d, a, b, x[2], S13, 0x242070db);
    FF(b, c, d, a, x[3], S14, 0xc1bdceee);
    FF(a, b, c, d, x[4], S11, 0xf57c0faf);
    FF(d, a, b, c, x[5], S12, 0x4787c62a);
    FF(c, d, a, b, x[6], S13, 0xa8304613);
    FF(b, c, d, a, x[7], S14, 0xfd469501);
    FF(a, b, c, d, x[8], S11, 0x698098d8);
    FF(d, a, b, c, x[9], S12, 0x8b44f7af);
    FF(c, d, a, b, x[10], S13, 0xffff5bb1);
    FF(b, c, d, a, x[11], S14, 0x895cd7be);
    FF(a, b, c, d, x[12], S11, 0x6b901122);
    FF(d, a, b, c, x[13], S12, 0xfd987193);
    FF(c, d, a, b, x[14], S13, 0xa679438e);
    FF(b, c, d, a, x[15], S14, 0x49b40821);

    // Round two starts at word 1 and steps by 5 modulo 16.
    GG(a, b, c, d, x[1], S21, 0xf61e2562);
    GG(d, a, b, c, x[6], S22, 0xc040b340);
    GG(c, d, a, b, x[11], S23, 0x265e5a51);
    GG(b, c, d, a, x[0], S24, 0xe9b6c7aa);
    GG(a, b, c, d, x[5], S21, 0xd62f105d);
    GG(d, a, b, c, x[10], S22, 0x02441453);
    GG(c, d, a, b, x[15], S23, 0xd8a1e681);
    GG(b, c, d, a, x[4], S24, 0xe7d3fbc8);
    GG(a, b, c, d, x[9], S21, 0x21e1cde6);
    GG(d, a, b, c, x[14], S22, 0xc33707d6);
    GG(c, d, a, b, x[3], S23, 0xf4d50d87);
    GG(b, c, d, a, x[8], S24, 0x455a14ed);
    GG(a, b, c, d, x[13], S21, 0xa9e3e905);
    GG(d, a, b, c, x[2], S22, 0xfcefa3f8);
    GG(c, d, a, b, x[7], S23, 0x676f02d9);
    GG(b, c, d, a, x[12], S24, 0x8d2a4c8a);

    // Round three starts at word 5 and steps by 3 modulo 16.
    HH(a, b, c, d, x[5], S31, 0xfffa3942);
    HH(d, a, b, c, x[8], S32, 0x8771f681);
    HH(c, d, a, b, x[11], S33, 0x6d9d6122);
    HH(b, c, d, a, x[14], S34, 0xfde5380c);
    HH(a, b, c, d, x[1], S31, 0xa4beea44);
    HH(d, a, b, c, x[4], S32, 0x4bdecfa9);
    HH(c, d, a, b, x[7], S33, 0xf6bb4b60);
    HH(b, c, d, a, x[10], S34, 0xbebfbc70);
    HH(a, b, c, d, x[13], S31, 0x289b7ec6);
    HH(d, a, b, c, x[0], S32, 0xeaa127fa);
    HH(c, d, a, b, x[3], S33, 0xd4ef3085);
    HH(b, c, d, a, x[6], S34, 0x04881d05);
    HH(a, b, c, d, x[9], S31, 0xd9d4d039);
    HH(d, a, b, c, x[12], S32, 0xe6db99e5);
    HH(c, d, a, b, x[15], S33, 0x1fa27cf8);
    HH(b, c, d, a, x[2], S34, 0xc4ac5665);

    // Round four starts at word 0 and steps by 7 modulo 16.
    II(a, b, c, d, x[0], S41, 0xf4292244);
    II(d, a, b, c, x[7], S42, 0x432aff97);
    II(c, d, a, b, x[14], S43, 0xab9423a7);
    II(b, c, d, a, x[5], S44, 0xfc93a039);
    II(a, b, c, d, x[12], S41, 0x655b59c3);
    II(d, a, b, c, x[3], S42, 0x8f0ccc92);
    II(c, d, a, b, x[10], S43, 0xffeff47d);
    II(b, c, d, a, x[1], S44, 0x85845dd1);
    II(a, b, c, d, x[8], S41, 0x6fa87e4f);
    II(d, a, b, c, x[15], S42, 0xfe2ce6e0);
    II(c, d, a, b, x[6], S43, 0xa3014314);
    II(b, c, d, a, x[13], S44, 0x4e0811a1);
    II(a, b, c, d, x[4], S41, 0xf7537e82);
    II(d, a, b, c, x[11], S42, 0xbd3af235);
    II(c, d, a, b, x[2], S43, 0x2ad7d2bb);
    II(b, c, d, a, x[9], S44, 0xeb86d391);

    // Added to the previous state, not stored over it: this chains each block to those before it.
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;

    // The message words do not outlive the step that used them.
    std::fill(std::begin(x), std::end(x), 0u);
}

// The output offset and count are in bytes, the input offset in words. The low byte goes first, so
// 0x67452301 is written as 01 23 45 67.
void MD5::Encode(std::uint8_t* output, std::size_t outputOffset, const std::uint32_t* input, std::size_t inputOffset,
                 std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(output + outputOffset, input + inputOffset, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            output[outputOffset + i] = static_cast<std::uint8_t>(input[inputOffset + i / 4] >> (8 * (i % 4)));
        }
    }
}

// The reverse of Encode: the output offset is in words, and count must be a multiple of 4. Bytes
// 61 62 63 80 become 0x80636261.
void MD5::Decode(std::uint32_t* output, std::size_t outputOffset, const std::uint8_t* input, std::size_t inputOffset,
                 std::size_t count) {
    std::memcpy(output + outputOffset, input + inputOffset, count);
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < count / 4; ++i) output[outputOffset + i] = __builtin_bswap32(output[outputOffset + i]);
    }
}

std::vector<std::uint8_t> MD5::Hash() const {
    // State is 1 from the first TransformBlock until TransformFinalBlock, while the digest is
    // unfinished.
    if (State != 0) throw Platform::InvalidOperationException("Hash must be finalized before the hash value is retrieved.");
    if (!HashValue) throw Platform::InvalidOperationException("No hash value has been computed yet.");
    return *HashValue;
}

std::vector<std::uint8_t> MD5::ComputeHash(std::span<const std::uint8_t> buffer) {
    return ComputeHash(buffer, 0, static_cast<int>(buffer.size()));
}

std::vector<std::uint8_t> MD5::ComputeHash(std::span<const std::uint8_t> buffer, int offset, int count) {
    Initialize();
    HashCore(buffer, offset, count);
    HashValue = HashFinal();
    return *HashValue;
}

std::vector<std::uint8_t> MD5::ComputeHash(std::istream& inputStream) {
    Initialize();
    std::array<char, 4096> scratch;
    for (;;) {
        inputStream.read(scratch.data(), scratch.size());
        // gcount decides, not the stream's state, because a short last read sets the fail bit and
        // still delivers bytes: 5000 bytes arrive as 4096, then 904, then 0.
        const auto read = static_cast<int>(inputStream.gcount());
        if (read <= 0) break;
        HashCore(std::span(reinterpret_cast<const std::uint8_t*>(scratch.data()), scratch.size()), 0, read);
    }
    HashValue = HashFinal();
    return *HashValue;
}

namespace {

void ValidateInput(const std::vector<std::uint8_t>* inputBuffer, int inputOffset, int inputCount) {
    if (!inputBuffer) throw Platform::ArgumentNullException("inputBuffer");
    if (inputOffset < 0) throw Platform::ArgumentOutOfRangeException("inputOffset");
    const auto length = static_cast<long long>(inputBuffer->size());
    if (inputCount < 0 || inputCount > length) throw Platform::ArgumentException("inputCount");
    // Runs last, since the subtraction needs a count already known to lie between 0 and the
    // length.
    if (length - inputCount < inputOffset) throw Platform::ArgumentOutOfRangeException("inputOffset");
}

}  // namespace

int MD5::TransformBlock(const std::vector<std::uint8_t>* inputBuffer, int inputOffset, int inputCount,
                        std::vector<std::uint8_t>* outputBuffer, int outputOffset) {
    ValidateInput(inputBuffer, inputOffset, inputCount);
    if (State == 0) {
        Initialize();
        State = 1;
    }
    HashCore(*inputBuffer, inputOffset, inputCount);
    // The same buffer at the same offset already holds the result, so the copy is skipped.
    if (outputBuffer != inputBuffer || outputOffset != inputOffset) {
        // The output is checked only here, as the copy needs it: the input has been hashed already.
        if (!outputBuffer) throw Platform::ArgumentNullException("outputBuffer");
        if (outputOffset < 0) throw Platform::ArgumentOutOfRangeException("outputOffset");
        if (static_cast<long long>(outputBuffer->size()) - outputOffset < inputCount) {
            throw Platform::ArgumentException("The output buffer is too small for the input range.");
        }
        std::copy_n(inputBuffer->begin() + inputOffset, inputCount, outputBuffer->begin() + outputOffset);
    }
    return inputCount;
}

std::vector<std::uint8_t> MD5::TransformFinalBlock(const std::vector<std::uint8_t>* inputBuffer, int inputOffset,
                                                   int inputCount) {
    ValidateInput(inputBuffer, inputOffset, inputCount);
    if (State == 0) Initialize();
    HashCore(*inputBuffer, inputOffset, inputCount);
    HashValue = HashFinal();
    // The caller gets the input bytes back; the digest is read through Hash.
    std::vector<std::uint8_t> copy(inputBuffer->begin() + inputOffset, inputBuffer->begin() + inputOffset + inputCount);
    // Closes the message, which opens Hash and makes the next TransformBlock start a new one.
    State = 0;
    return copy;
}

void MD5::Dispose(bool disposing) {
    if (!disposing) Initialize();
}

}  // namespace Halvo::Utils::Network
