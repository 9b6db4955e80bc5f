// Decoding an 8 MB UTF-8 reply as text, beside the bare floor (Qt's UTF-8 validator and a copy of the bytes) and
// beside iconv converting UTF-8 to UTF-8, the way replies were read before; and reading it end to end through the
// content's task (Get, and an await inside a coroutine) beside the bare decode. Every result is compared before
// anything is timed.
#include <benchmark/benchmark.h>

#include <QByteArrayView>

#include <string>

#include "platform/net/HttpContent.h"
#include "platform/net/TextEncoding.h"

namespace {

// A catalogue-like reply: mostly ASCII keys and addresses, names in several scripts.
const std::string& Reply() {
    static const std::string text = [] {
        static const char* const names[] = {"Lucky 小雪", "Ahmad أحمد", "ダンス配信", "Night Owl 🦉",
                                            "Ngọc Ánh",   "Ирина",      "Plain Room"};
        std::string out = "[";
        for (int i = 0; out.size() < 8 * 1024 * 1024 - 512; ++i) {
            const std::string id = std::to_string(10000000 + i);
            if (i) out += ",";
            out += "{\"room_id\":\"r" + id + "\",\"room_name\":\"" + names[i % 7] + " #" + id +
                   "\",\"cover_l\":\"https://img.example.test/cover/l/" + id +
                   ".jpg\",\"country\":\"TW\",\"user_count\":" + std::to_string(i % 5000) + "}";
        }
        return out + "]";
    }();
    return text;
}

// The conversion as it was: the library's own iconv path, from UTF-8 to UTF-8. ISO-IR-193 is glibc's other name
// for UTF-8; the decoder keeps only "utf-8" and "utf8" as they came, so this name goes through iconv.
std::string IconvUtf8(const std::string& input) { return Platform::Net::Detail::DecodeToUtf8(input, "ISO-IR-193"); }

std::string Floor(const std::string& input) {
    if (!QByteArrayView(input).isValidUtf8()) return {};
    return input;
}

struct Content : Platform::Net::ByteArrayContent {
    Content() : ByteArrayContent(Reply()) {
        Headers().TryAddWithoutValidation("Content-Type", "application/json; charset=utf-8");
    }
};

// How a caller reads a reply's text: awaited, handed on by co_return, then taken by the caller.
Platform::Async::Task<std::string> ReadThroughAwait(const Content& content) { co_return co_await content.ReadAsStringAsync(); }

bool SameResults(benchmark::State& state, const Content& content) {
    const auto ours = content.ReadAsStringAsync().Get();
    if (ours != Reply() || ReadThroughAwait(content).Get() != Reply() || Floor(Reply()) != Reply() ||
        IconvUtf8(Reply()) != Reply()) {
        state.SkipWithError("the three readings of the reply differ");
        return false;
    }
    return true;
}

// The decoding itself: the floor of the two readings through the content's task below.
void BM_DecodeUtf8Reply(benchmark::State& state) {
    if (!SameResults(state, Content())) return;
    for (auto _ : state) benchmark::DoNotOptimize(Platform::Net::Detail::DecodeToUtf8(Reply(), "utf-8"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_DecodeUtf8Reply)->Unit(benchmark::kMillisecond);

void BM_ReadAsStringAsyncGet(benchmark::State& state) {
    const Content content;
    if (!SameResults(state, content)) return;
    for (auto _ : state) benchmark::DoNotOptimize(content.ReadAsStringAsync().Get());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_ReadAsStringAsyncGet)->Unit(benchmark::kMillisecond);

void BM_ReadAsStringAsyncAwait(benchmark::State& state) {
    const Content content;
    if (!SameResults(state, content)) return;
    for (auto _ : state) benchmark::DoNotOptimize(ReadThroughAwait(content).Get());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_ReadAsStringAsyncAwait)->Unit(benchmark::kMillisecond);

void BM_Reference_ValidateAndKeep(benchmark::State& state) {
    if (!SameResults(state, Content())) return;
    for (auto _ : state) benchmark::DoNotOptimize(Floor(Reply()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_Reference_ValidateAndKeep)->Unit(benchmark::kMillisecond);

void BM_Reference_IconvUtf8ToUtf8(benchmark::State& state) {
    if (!SameResults(state, Content())) return;
    for (auto _ : state) benchmark::DoNotOptimize(IconvUtf8(Reply()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_Reference_IconvUtf8ToUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
