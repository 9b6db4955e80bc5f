#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace ServiceDouble {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

// A throw-away certificate authority and one server certificate it signed for a host name.
// Keys are EC P-256: generating them takes well under a millisecond, so every start can have its own.
class Certificates {
public:
    // Throws std::runtime_error when OpenSSL fails.
    explicit Certificates(const std::string& hostName);

    X509* ServerCertificate() const noexcept { return _serverCertificate.get(); }
    EVP_PKEY* ServerKey() const noexcept { return _serverKey.get(); }
    X509* AuthorityCertificate() const noexcept { return _authorityCertificate.get(); }

    std::string AuthorityPem() const;
    std::string ServerPem() const;

private:
    KeyPtr _authorityKey;
    CertificatePtr _authorityCertificate;
    KeyPtr _serverKey;
    CertificatePtr _serverCertificate;
};

}  // namespace ServiceDouble
