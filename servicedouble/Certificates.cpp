/*
 * Generates a self-signed test authority and a server certificate signed by it, entirely inside
 * the constructor. NewCertificate fills the fields both kinds share and leaves issuer, extensions
 * and signature to the constructor, which finishes the authority first because the server
 * certificate takes its issuer name and key identifier from it. OpenSSL failures become exceptions
 * through Fail and Check, so a constructed object holds two signed certificates. The PEM methods
 * serialise what is already there.
 */
#include "servicedouble/Certificates.h"

#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace ServiceDouble {
namespace {

// Takes the oldest entry off this thread's OpenSSL error queue; later entries stay queued.
[[noreturn]] void Fail(const std::string& what) {
    char detail[256] = {};
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    throw std::runtime_error("certificate generation: " + what + ": " + detail);
}

// Zero and negative results both count as failure. X509_sign returns the signature's size instead
// of 1, which this test also accepts.
void Check(int result, const char* what) {
    if (result <= 0) Fail(what);
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) Fail("EC key");
    return key;
}

// The length -1 makes OpenSSL measure the text itself; the following -1 and 0 append the entry as
// a new name component, so O comes before CN.
void SetName(X509_NAME* name, const std::string& commonName) {
    Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Quillora service double"),
                                     -1, -1, 0),
          "subject O");
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                     -1, 0),
          "subject CN");
}

// Extensions are added through their configuration texts; ctx ties SKI and AKI to the right certificates.
void AddExtension(X509* certificate, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    if (!extension) Fail(std::string("extension ") + value);
    // X509_add_ext stores a copy, so this extension is freed here, before Check can throw and leak
    // it.
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    Check(added, "add extension");
}

CertificatePtr NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName) {
    CertificatePtr certificate(X509_new());
    if (!certificate) Fail("X509_new");
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
    Check(X509_set_version(certificate.get(), 2), "version");

    // A random serial: a client that caches certificates must not mix up two runs.
    unsigned char serialBytes[16];
    Check(RAND_bytes(serialBytes, sizeof serialBytes), "serial");
    // Clearing the top bit keeps the DER integer within 16 bytes; a set bit would need a leading
    // zero byte.
    serialBytes[0] &= 0x7F;
    BIGNUM* serial = BN_bin2bn(serialBytes, sizeof serialBytes, nullptr);
    if (!serial) Fail("serial");
    // Writes into the certificate's own serial field, so the returned pointer is not ours to free.
    ASN1_INTEGER* serialInteger = BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate.get()));
    BN_free(serial);
    if (!serialInteger) Fail("serial");

    // Back-dated a day so that a client clock slightly behind still accepts it.
    if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600)) Fail("notBefore");
    if (!X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 30L * 24 * 3600)) Fail("notAfter");
    Check(X509_set_pubkey(certificate.get(), subjectKey), "public key");
    SetName(X509_get_subject_name(certificate.get()), commonName);
    return certificate;
}

std::string ToPem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) Fail("BIO_new");
    if (PEM_write_bio_X509(bio, certificate) <= 0) {
        BIO_free(bio);
        Fail("PEM");
    }
    // The pointer leads into the BIO's own memory, so the text must be copied before BIO_free.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

}  // namespace

Certificates::Certificates(const std::string& hostName) : _authorityKey(NewKey()), _serverKey(NewKey()) {
    _authorityCertificate = NewCertificate(_authorityKey.get(), "Quillora test CA");
    X509* ca = _authorityCertificate.get();
    // Issuer equal to subject makes this the self-signed root.
    Check(X509_set_issuer_name(ca, X509_get_subject_name(ca)), "CA issuer");
    X509V3_CTX caContext;
    X509V3_set_ctx_nodb(&caContext);
    X509V3_set_ctx(&caContext, ca, ca, nullptr, nullptr, 0);
    AddExtension(ca, &caContext, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, &caContext, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The subject key identifier must come before the authority one: "keyid:always" copies it from
    // the issuer, which here is this same certificate.
    AddExtension(ca, &caContext, NID_subject_key_identifier, "hash");
    AddExtension(ca, &caContext, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers every field and extension set above.
    Check(X509_sign(ca, _authorityKey.get(), EVP_sha256()), "CA signature");

    _serverCertificate = NewCertificate(_serverKey.get(), hostName);
    X509* server = _serverCertificate.get();
    Check(X509_set_issuer_name(server, X509_get_subject_name(ca)), "server issuer");
    X509V3_CTX serverContext;
    X509V3_set_ctx_nodb(&serverContext);
    // Issuer and subject now differ: "hash" is computed from the server's key, while
    // "keyid:always" takes the identifier already stored in the authority certificate.
    X509V3_set_ctx(&serverContext, ca, server, nullptr, nullptr, 0);
    AddExtension(server, &serverContext, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server, &serverContext, NID_key_usage, "critical,digitalSignature");
    AddExtension(server, &serverContext, NID_ext_key_usage, "serverAuth");
    AddExtension(server, &serverContext, NID_subject_key_identifier, "hash");
    AddExtension(server, &serverContext, NID_authority_key_identifier, "keyid:always");
    // TLS clients match the host against this name rather than the CN; quillora.test becomes
    // "DNS:quillora.test".
    const std::string altName = "DNS:" + hostName;
    AddExtension(server, &serverContext, NID_subject_alt_name, altName.c_str());
    Check(X509_sign(server, _authorityKey.get(), EVP_sha256()), "server signature");
}

std::string Certificates::AuthorityPem() const { return ToPem(_authorityCertificate.get()); }

std::string Certificates::ServerPem() const { return ToPem(_serverCertificate.get()); }

}  // namespace ServiceDouble
