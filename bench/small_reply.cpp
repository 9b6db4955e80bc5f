// One small reply from the service double over HTTPS on a kept-alive connection: our HTTP client beside a bare
// libcurl handle fetching the same address in the same run, both checked to get the same body before timing.
// libcurl's time to the first byte is reported beside its whole time.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/ServiceDouble.h"
#include "platform/net/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Created on first use and never deleted, so the double outlives every client and handle made in
// this run, and both benchmarks talk to the same one.
Bench::DoubleSetting& Shared() {
    static auto* setting = new Bench::DoubleSetting(Bench::Segments::NotNeeded);
    return *setting;
}

std::string Address() { return ServiceDouble::Server::BaseAddress() + std::string(ServiceDouble::GameCategoryPath).substr(1); }

// Holds one easy handle for its whole life, which lets libcurl reuse the connection from one Get
// to the next. The handle keeps pointers to _connectTo and _body, so the object must stay where it
// was built; deleting the copies also rules out moves.
class Curl {
public:
    Curl() : _easy(curl_easy_init()) {
        auto& setting = Shared();
        // Appending returns the head of the list, which is null before the first entry, so it is
        // assigned back each time.
        for (const auto& entry : setting.ConnectTo()) _connectTo = curl_slist_append(_connectTo, entry.c_str());
        _address = Address();
        curl_easy_setopt(_easy, CURLOPT_URL, _address.c_str());
        curl_easy_setopt(_easy, CURLOPT_CONNECT_TO, _connectTo);
        // libcurl copies string options, so the path need not outlive this call; the connect-to
        // list above is not copied.
        curl_easy_setopt(_easy, CURLOPT_CAINFO, setting.server.CaFilePath().c_str());
        curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Curl::Write);
        curl_easy_setopt(_easy, CURLOPT_WRITEDATA, &_body);
    }
    ~Curl() {
        // The handle goes first because it still refers to the list.
        curl_easy_cleanup(_easy);
        curl_slist_free_all(_connectTo);
    }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    // The body, or empty when the transfer failed.
    std::string Get() {
        // Write appends, so without this a reply would follow the previous one.
        _body.clear();
        if (curl_easy_perform(_easy) != CURLE_OK) return {};
        return _body;
    }
    // Describes the latest transfer on the handle, so read it before the next Get.
    double FirstByteSeconds() const {
        double seconds = 0;
        curl_easy_getinfo(_easy, CURLINFO_STARTTRANSFER_TIME, &seconds);
        return seconds;
    }

private:
    // May run several times for one reply. Returning any count other than the one received makes
    // libcurl abort the transfer.
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* body) {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    }

    CURL* _easy;
    curl_slist* _connectTo = nullptr;
    std::string _address;
    std::string _body;
};

// Runs the UI dispatcher until the task completes. A timeout after 30 seconds and a thrown
// exception both come back as an empty string, which callers treat as failure.
std::string OurGet(Platform::Net::HttpClient& client) {
    try {
        const auto task = client.GetStringAsync(Address());
        if (!Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(30))) return {};
        return task.Get();
    } catch (const std::exception&) {
        return {};
    }
}

bool SameBodies(benchmark::State& state, Platform::Net::HttpClient& client, Curl& curl) {
    const auto ours = OurGet(client);
    // Two failed requests would both be empty and compare equal, hence the separate test for
    // empty.
    if (ours.empty() || ours != curl.Get()) {
        state.SkipWithError("our client and libcurl got different replies");
        return false;
    }
    return true;
}

void BM_SmallReplyByOurClient(benchmark::State& state) {
    Shared();
    Platform::Net::HttpClient client;
    Curl curl;
    if (!SameBodies(state, client, curl)) return;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto body = OurGet(client);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (body.empty()) {
            state.SkipWithError("the request failed");
            break;
        }
    }
}
BENCHMARK(BM_SmallReplyByOurClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_Reference_SmallReplyByLibcurl(benchmark::State& state) {
    Shared();
    Platform::Net::HttpClient client;
    Curl curl;
    if (!SameBodies(state, client, curl)) return;
    double firstByte = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto body = curl.Get();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Added after the iteration's time is set, so reading it is not timed.
        firstByte += curl.FirstByteSeconds();
        if (body.empty()) {
            state.SkipWithError("the request failed");
            break;
        }
    }
    // The mean in milliseconds: 0.05 s summed over 20 iterations gives 0.05 * 1000 / 20 = 2.5.
    state.counters["first_byte_ms"] = benchmark::Counter(firstByte * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Reference_SmallReplyByLibcurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
