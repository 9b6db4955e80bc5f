/*
 * Checks that HTTPS requests verify both the signer and the host name of the server's certificate.
 * Each test builds its own small CA, a server certificate signed by it and a second, unrelated CA,
 * and writes both CA certificates to PEM files because the settings take a path. The connect-to
 * map leads quillora.test to a local server while the URL keeps its name, so verification works on
 * the name as for a real host. The refusal tests also require an empty server log: the failure
 * must come before any request is sent.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/NetworkSettings.h"
#include "tests/support/LocalServer.h"

using namespace Platform::Net;
using namespace std::chrono_literals;

namespace {

using TestSupport::LocalServer;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Building an extension from text needs the subject and the issuer in the context, since the key
// identifiers are computed from their keys. A failed assertion leaves only this helper, not the
// caller.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr);
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for key, signed by issuerKey (itself when issuer is null).
Cert MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa) {
    Cert cert(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    static long serial = 1;
    // The static counter gives each certificate of the process its own serial number; the first
    // one gets 2.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    // Starting an hour in the past leaves room for small clock differences; the end is a day
    // ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // When self-signed, the certificate is its own issuer, so its subject name must already be
    // filled in before it is copied as the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // The host name is checked against this entry, so quillora.test is the one name that the
        // server can be reached under.
        AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:quillora.test");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // Must come before the authority identifier: a self-signed certificate is its own issuer, and
    // "keyid:always" fails if the issuer has no subject key identifier to copy.
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    // Signed last, because the signature covers everything set above.
    X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

// The process id in the name keeps test processes that run side by side from overwriting each
// other's files. The caller removes the file.
std::string WritePem(X509* cert, const std::string& name) {
    const auto path = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".pem")).string();
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, cert);
    std::fclose(file);
    return path;
}

// An HTTPS server for "quillora.test" on an ephemeral port, reached through the connect-to map.
class TlsTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so each key must be declared
    // before its certificate, and the CA before the server certificate that it signs.
    TlsTest()
        : caKey(EVP_EC_gen("P-256")),
          ca(MakeCertificate(caKey.get(), "Quillora Test CA", nullptr, nullptr, true)),
          serverKey(EVP_EC_gen("P-256")),
          serverCert(MakeCertificate(serverKey.get(), "quillora.test", ca.get(), caKey.get(), false)),
          otherKey(EVP_EC_gen("P-256")),
          otherCa(MakeCertificate(otherKey.get(), "Some Other CA", nullptr, nullptr, true)),
          caFile(WritePem(ca.get(), "quillora-net-ca")),
          otherCaFile(WritePem(otherCa.get(), "quillora-net-other-ca")),
          server(std::make_unique<httplib::SSLServer>(serverCert.get(), serverKey.get())) {
        // An entry reads host:port:target:port, so port 443 of quillora.test leads to whatever
        // port the server was given.
        NetworkSettings::ConnectTo({"quillora.test:443:127.0.0.1:" + std::to_string(server.Port())});
    }

    ~TlsTest() override {
        // The settings outlive the fixture, so a CA path or map left behind would affect later
        // tests.
        NetworkSettings::Reset();
        std::filesystem::remove(caFile);
        std::filesystem::remove(otherCaFile);
    }

    // The limit turns a handshake that hangs into a failed test. Get() on the finished task
    // rethrows the request's own exception.
    std::shared_ptr<HttpResponseMessage> Get(const std::string& url) {
        auto task = client.GetAsync(url);
        if (!task.WaitFor(20s)) throw std::runtime_error("the task did not end");
        return task.Get();
    }

    Key caKey;
    Cert ca;
    Key serverKey;
    Cert serverCert;
    Key otherKey;
    Cert otherCa;
    std::string caFile;
    std::string otherCaFile;
    LocalServer server;
    HttpClient client;
};

TEST_F(TlsTest, VerifiesTheServiceHostThroughTheConnectToMap) {
    NetworkSettings::CaFile(caFile);
    const auto response = Get("https://quillora.test/status/200");
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(response->Content()->Bytes(), "status 200");
    // The map changes only where the connection goes; the request still names the service host,
    // not 127.0.0.1.
    EXPECT_EQ(response->RequestMessage()->RequestUri()->Host(), "quillora.test");
}

TEST_F(TlsTest, RefusesAServerThatTheCaDidNotSign) {
    // A well-formed CA, but not the one that signed the server's certificate, so only the chain
    // check can fail.
    NetworkSettings::CaFile(otherCaFile);
    try {
        Get("https://quillora.test/status/200");
        FAIL() << "no error";
    } catch (const HttpRequestException& e) {
        EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(server.Log().empty());
}

TEST_F(TlsTest, RefusesAHostNameTheCertificateDoesNotName) {
    NetworkSettings::CaFile(caFile);
    // Replaces the map from the constructor. The right CA is set and the server is the same, which
    // leaves the host name as the only thing that does not match.
    NetworkSettings::ConnectTo({"other.test:443:127.0.0.1:" + std::to_string(server.Port())});
    EXPECT_THROW(Get("https://other.test/status/200"), HttpRequestException);
    EXPECT_TRUE(server.Log().empty());
}

}  // namespace
