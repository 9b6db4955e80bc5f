// The library's MD5 against OpenSSL's, on the same 1 MB of data in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "utility/network/MD5.h"

namespace {

const std::vector<std::uint8_t>& Megabyte() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> bytes(1 << 20);
        std::mt19937 random(1321);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    }();
    return data;
}

void BM_ComputeHash(benchmark::State& state) {
    const auto& data = Megabyte();
    Halvo::Utils::Network::Md5CryptoServiceProvider md5;
    for (auto _ : state) {
        auto digest = md5.ComputeHash(data);
        benchmark::DoNotOptimize(digest.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ComputeHash);

void BM_OpenSslMd5(benchmark::State& state) {
    const auto& data = Megabyte();
    // Fetched once, as a program that hashes repeatedly would.
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!md || !context) throw std::runtime_error("OpenSSL offers no MD5");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, data.data(), data.size());
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_OpenSslMd5);

}  // namespace

BENCHMARK_MAIN();
