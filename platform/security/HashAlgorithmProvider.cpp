/*
 * Computes digests through OpenSSL's EVP interface. A provider holds just the algorithm's name,
 * which OpenAlgorithm checks before it constructs one; the other methods look the digest up again
 * by that name.
 */
#include "platform/security/HashAlgorithmProvider.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/core/Exceptions.h"

namespace Platform::Security::Cryptography::Core {

namespace {

// The match is exact and case-sensitive. Null means the name is not offered, which OpenAlgorithm
// turns into an exception.
const EVP_MD* Digest(std::string_view name) {
    if (name == "SHA1") return EVP_sha1();
    return nullptr;
}

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

HashAlgorithmProvider HashAlgorithmProvider::OpenAlgorithm(std::string_view algorithm) {
    if (!Digest(algorithm))
        throw ArgumentException("The hash algorithm \"" + std::string(algorithm) + "\" is not offered.", "algorithm");
    return HashAlgorithmProvider(std::string(algorithm));
}

std::uint32_t HashAlgorithmProvider::HashLength() const { return static_cast<std::uint32_t>(EVP_MD_get_size(Digest(_name))); }

std::vector<std::uint8_t> HashAlgorithmProvider::HashData(const std::vector<std::uint8_t>& data) const {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Sized for the largest digest OpenSSL can produce, then cut to the length reported by the
    // final call, 20 bytes for SHA1.
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), Digest(_name), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        throw InvalidOperationException("The hash could not be computed.");
    }
    digest.resize(length);
    return digest;
}

}  // namespace Platform::Security::Cryptography::Core
