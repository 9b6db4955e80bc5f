// The library's MD5 against OpenSSL's, on the same 1 MB of data in the same run; both digests are compared
// before anything is timed.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "utility/network/MD5.h"

namespace {

// Filled on the first call and kept for the whole run, so both benchmarks hash the same 1,048,576
// bytes. The fixed seed makes them the same in each run too.
const std::vector<std::uint8_t>& Megabyte() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> bytes(1 << 20);
        std::mt19937 random(1321);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    }();
    return data;
}

// OpenSSL's digest, or empty when it offers no MD5.
std::vector<std::uint8_t> OpenSslDigest(const std::vector<std::uint8_t>& data) {
    // The fetched digest is owned here and released below on both outcomes; EVP_MD_free accepts
    // null.
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A null digest stops the test before EVP_Digest is called, and length is used only when the
    // call reports 1.
    const bool done = md && EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr) == 1;
    EVP_MD_free(md);
    return done ? std::vector<std::uint8_t>(digest, digest + length) : std::vector<std::uint8_t>{};
}

bool SameDigests(benchmark::State& state) {
    const auto& data = Megabyte();
    const auto theirs = OpenSslDigest(data);
    // An MD5 digest is 16 bytes, so the empty result of a failed OpenSSL call is caught by the
    // size test, before our own hash is computed.
    if (theirs.size() != 16 || Halvo::Utils::Network::Md5CryptoServiceProvider().ComputeHash(data) != theirs) {
        state.SkipWithError("the two digests differ");
        return false;
    }
    return true;
}

void BM_ComputeHash(benchmark::State& state) {
    if (!SameDigests(state)) return;
    const auto& data = Megabyte();
    // One provider serves all iterations, so its construction stays outside the timing.
    Halvo::Utils::Network::Md5CryptoServiceProvider md5;
    for (auto _ : state) {
        auto digest = md5.ComputeHash(data);
        benchmark::DoNotOptimize(digest.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ComputeHash);

void BM_OpenSslMd5(benchmark::State& state) {
    if (!SameDigests(state)) return;
    const auto& data = Megabyte();
    // Fetched once, as a program that hashes repeatedly would.
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Either one may have failed. Both free functions accept null, so a single path releases
    // whichever was made.
    if (!md || !context) {
        EVP_MD_CTX_free(context);
        EVP_MD_free(md);
        state.SkipWithError("OpenSSL offers no MD5");
        return;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // A finished context takes no more data until it is initialised again, so each pass needs
        // all three calls in this order. Only the context's allocation is shared between passes.
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, data.data(), data.size());
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    // Iterations times the buffer size, as in the other benchmark, so that the two report
    // comparable bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_OpenSslMd5);

}  // namespace

BENCHMARK_MAIN();
