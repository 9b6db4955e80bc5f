#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Halvo::Utils::Network {

// The block-transform shape a hash object stands in for: feed ranges, finish with a last range.
// A buffer is passed by pointer so that a missing buffer can be reported as such.
class ICryptoTransform {
public:
    virtual ~ICryptoTransform() = default;

    virtual int InputBlockSize() const = 0;
    virtual int OutputBlockSize() const = 0;
    virtual bool CanTransformMultipleBlocks() const = 0;
    virtual bool CanReuseTransform() const = 0;

    virtual int TransformBlock(const std::vector<std::uint8_t>* inputBuffer, int inputOffset, int inputCount,
                               std::vector<std::uint8_t>* outputBuffer, int outputOffset) = 0;
    virtual std::vector<std::uint8_t> TransformFinalBlock(const std::vector<std::uint8_t>* inputBuffer, int inputOffset,
                                                          int inputCount) = 0;

    virtual void Dispose() = 0;
};

// Standard MD5, with no deviation. One object digests message after message; it is not safe
// for use from several threads at once.
class MD5 : public ICryptoTransform {
public:
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    // The 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes of source. Ill-formed UTF-8
    // (a lone surrogate's bytes included) is hashed as U+FFFD.
    static std::string GetMd5String(std::string_view source);

    virtual void Initialize();

    bool CanReuseTransform() const override { return true; }
    bool CanTransformMultipleBlocks() const override { return true; }
    // A copy of the last digest; InvalidOperationException while a block-by-block transform is open or
    // before any digest was produced.
    virtual std::vector<std::uint8_t> Hash() const;
    virtual int HashSize() const { return HashSizeValue; }
    int InputBlockSize() const override { return 1; }
    int OutputBlockSize() const override { return 1; }

    void Clear() {}

    // These restart the digest: input fed through TransformBlock before is dropped.
    std::vector<std::uint8_t> ComputeHash(std::span<const std::uint8_t> buffer);
    std::vector<std::uint8_t> ComputeHash(std::span<const std::uint8_t> buffer, int offset, int count);
    // Reads from the stream's current position to its end; the stream is neither rewound nor closed.
    std::vector<std::uint8_t> ComputeHash(std::istream& inputStream);

    int TransformBlock(const std::vector<std::uint8_t>* inputBuffer, int inputOffset, int inputCount,
                       std::vector<std::uint8_t>* outputBuffer, int outputOffset) override;
    std::vector<std::uint8_t> TransformFinalBlock(const std::vector<std::uint8_t>* inputBuffer, int inputOffset,
                                                  int inputCount) override;

    void Dispose() override {}

protected:
    MD5();

    virtual void HashCore(std::span<const std::uint8_t> input, int offset, int count);
    virtual std::vector<std::uint8_t> HashFinal();
    virtual void Dispose(bool disposing);

    std::optional<std::vector<std::uint8_t>> HashValue;
    std::int32_t State = 0;
    std::int32_t HashSizeValue = 0;

private:
    friend struct MD5TestAccess;

    static constexpr std::uint8_t S11 = 7, S12 = 12, S13 = 17, S14 = 22;
    static constexpr std::uint8_t S21 = 5, S22 = 9, S23 = 14, S24 = 20;
    static constexpr std::uint8_t S31 = 4, S32 = 11, S33 = 16, S34 = 23;
    static constexpr std::uint8_t S41 = 6, S42 = 10, S43 = 15, S44 = 21;
    static const std::array<std::uint8_t, 64> PADDING;

    static std::unique_ptr<MD5> Create(const std::optional<std::string>& hashName);
    static std::unique_ptr<MD5> Create();

    static std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t ROTATE_LEFT(std::uint32_t x, int n);
    static void FF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                   std::uint32_t ac);
    static void GG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                   std::uint32_t ac);
    static void HH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                   std::uint32_t ac);
    static void II(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, std::uint8_t s,
                   std::uint32_t ac);

    void Transform(const std::uint8_t* block, std::size_t offset);
    // Offsets count elements of their own array (bytes or words); count counts bytes.
    static void Encode(std::uint8_t* output, std::size_t outputOffset, const std::uint32_t* input, std::size_t inputOffset,
                       std::size_t count);
    static void Decode(std::uint32_t* output, std::size_t outputOffset, const std::uint8_t* input, std::size_t inputOffset,
                       std::size_t count);

    // Underscored so that the parameters named count and buffer do not shadow them.
    std::array<std::uint32_t, 4> _state{};
    std::array<std::uint32_t, 2> _count{};  // message length in bits, low word first
    std::array<std::uint8_t, 64> _buffer{};
};

class Md5CryptoServiceProvider : public MD5 {
public:
    Md5CryptoServiceProvider() = default;
};

}  // namespace Halvo::Utils::Network
