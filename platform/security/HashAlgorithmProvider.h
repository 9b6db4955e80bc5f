#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Security::Cryptography::Core {

// A hash algorithm of OpenSSL, opened by the platform's name for it.
class HashAlgorithmProvider {
public:
    // ArgumentException for an algorithm name this platform does not offer.
    static HashAlgorithmProvider OpenAlgorithm(std::string_view algorithm);

    const std::string& AlgorithmName() const { return _name; }
    std::uint32_t HashLength() const;
    std::vector<std::uint8_t> HashData(const std::vector<std::uint8_t>& data) const;

private:
    explicit HashAlgorithmProvider(std::string name) : _name(std::move(name)) {}
    std::string _name;
};

}  // namespace Platform::Security::Cryptography::Core
