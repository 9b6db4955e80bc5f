/*
 * Times two pieces of text work beside plain references: cutting a configuration object out of a 2
 * MB page, with and without decoding it, and joining 5,000 ids into a form body. Before its timed
 * loop, each benchmark runs a check that the measured code and its references give the same text,
 * and skips itself with an error when they do not. The page is built once and shared, and the ids
 * come from a fixed seed, so the compared runs work on equal input.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <string.h>

#include "app/common/UIHelper.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PlayerItem.h"
#include "platform/json/JsonSerializer.h"

namespace {

// The marker takes in the opening brace, so a cut starts just after it and has to be given its
// braces back before decoding.
constexpr std::string_view Marker = "var CONFIG = {";

// A 2 MB room page: markup and scripts, with the configuration object near the end.
const std::string& RoomPage() {
    static const std::string page = [] {
        std::string text = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>room</title></head><body>\n";
        // The filler holds near misses on purpose: "var CONFIG'" matches the marker's first ten
        // characters, and its closing braces would end a cut too early if the end were searched
        // for from the top of the page.
        const std::string filler =
            "<div class=\"item\" data-v=\"var\"><a href=\"/room/v123\">vivid video {live}</a></div>\n"
            "<script>var items = window.items || {}; items.v = {value: 'var CONFIG'};</script>\n";
        while (text.size() < 2 * 1024 * 1024 - 1024) text += filler;
        // The filler stops less than one copy past 2 MB minus 1 KB, so a scan crosses nearly the
        // whole page before it meets this object. No value in it may contain a closing brace,
        // since the cut ends at the first one.
        text +=
            "<script type=\"text/javascript\">\n    var CONFIG = {\n        ignoreUids: '', uid: '123456', roomid: '98765',"
            " nickName: 'Nick', veylID: 'abc123', videoSrc: 'http://quillora.test/hls/abc123/index.m3u8',"
            " data5: 'http://quillora.test/cover/5.jpg', veylRoomChatValueUrl: 'http://quillora.test/chat/abc123',"
            " roomStatus: '1', countryCode: 'TW', sharerCode: 's1', wsUrl: 'wss://quillora.test/ws', cover: 'c.jpg'\n    };\n"
            "</script>\n";
        while (text.size() < 2 * 1024 * 1024) text += "<p>footer</p>\n";
        return text;
    }();
    return page;
}

// Must stay one character long: MemmemCut looks for End[0] only, while the other cuts search for
// the whole string.
constexpr std::string_view End = "}";

// The reference cut: glibc's memmem for the marker, memchr for the end.
std::string MemmemCut(std::string_view page) {
    const void* found = ::memmem(page.data(), page.size(), Marker.data(), Marker.size());
    if (!found) return {};
    const char* from = static_cast<const char*>(found) + Marker.size();
    const char* last = page.data() + page.size();
    // With no closing brace the cut runs to the end of the page, and StringViewCut follows the
    // same rule; a missing marker gives an empty string in both.
    const void* stop = std::memchr(from, End[0], static_cast<std::size_t>(last - from));
    return std::string(from, stop ? static_cast<const char*>(stop) : last);
}

std::string StringViewCut(std::string_view page) {
    const auto found = page.find(Marker);
    if (found == std::string_view::npos) return {};
    const auto from = found + Marker.size();
    const auto stop = page.find(End, from);
    // The start is never past the page's size, because the marker was found whole before it, so
    // substr cannot throw.
    return std::string(page.substr(from, stop == std::string_view::npos ? std::string_view::npos : stop - from));
}

// All three cuts must be the same text, and it must decode to the room's stream address.
bool SameCuts(benchmark::State& state) {
    const auto& page = RoomPage();
    const auto cut = Quillora::Common::UIHelper::GetTxtBtwn(page, Marker, End, 0);
    // The keys are unquoted and the strings single-quoted, so this also needs a deserializer that
    // accepts more than strict JSON.
    const auto item = Platform::Json::DeserializeObject<std::shared_ptr<Quillora::ViewModels::PlayerItem>>("{" + cut + "}");
    // The empty test comes first because three cuts that all failed would be equal too. The null
    // test on the item has to precede the read of its address.
    if (cut.empty() || cut != MemmemCut(page) || cut != StringViewCut(page) || !item ||
        item->videoSrc != "http://quillora.test/hls/abc123/index.m3u8") {
        state.SkipWithError("the cuts of the room page differ");
        return false;
    }
    return true;
}

void BM_GetTxtBtwnAndDecode(benchmark::State& state) {
    if (!SameCuts(state)) return;
    const auto& page = RoomPage();
    for (auto _ : state) {
        const auto cut = Quillora::Common::UIHelper::GetTxtBtwn(page, Marker, End, 0);
        auto item = Platform::Json::DeserializeObject<std::shared_ptr<Quillora::ViewModels::PlayerItem>>("{" + cut + "}");
        benchmark::DoNotOptimize(item);
    }
    // Counts the whole page per iteration, although the scan stops at the object's closing brace;
    // the four page benchmarks count alike, so their rates compare.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GetTxtBtwnAndDecode);

void BM_GetTxtBtwn(benchmark::State& state) {
    if (!SameCuts(state)) return;
    const auto& page = RoomPage();
    for (auto _ : state) benchmark::DoNotOptimize(Quillora::Common::UIHelper::GetTxtBtwn(page, Marker, End, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GetTxtBtwn);

// The references: the same cut by two plain scans of the same page.
void BM_Reference_StringViewFindCut(benchmark::State& state) {
    if (!SameCuts(state)) return;
    // The view refers to the static page, so it stays valid throughout the loop.
    const std::string_view page = RoomPage();
    for (auto _ : state) benchmark::DoNotOptimize(StringViewCut(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Reference_StringViewFindCut);

void BM_Reference_MemmemCut(benchmark::State& state) {
    if (!SameCuts(state)) return;
    const std::string_view page = RoomPage();
    for (auto _ : state) benchmark::DoNotOptimize(MemmemCut(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Reference_MemmemCut);

std::vector<std::string> IgnoreUids(std::int64_t count) {
    // The fixed seed gives both form body benchmarks the same ids. The distribution's default
    // range starts at 0, so no id has a minus sign.
    std::mt19937 generator(7);
    std::uniform_int_distribution<std::int32_t> owner;
    std::vector<std::string> ignoreUids;
    for (std::int64_t i = 0; i < count; ++i) ignoreUids.push_back(std::to_string(owner(generator)));
    return ignoreUids;
}

// The floor: the same body copied into a buffer sized once.
std::string CopiedFormBody(const std::vector<std::string>& ignoreUids, std::string_view tabType) {
    constexpr std::string_view head = "ignoreUids=";
    constexpr std::string_view middle = "&tabType=";
    // One separator fewer than there are ids, with the empty list handled apart because 0 - 1
    // would wrap. For "12", "345" and "ALL" it is 11 + 9 + 3 + 1 + 5 = 29, the length of
    // "ignoreUids=12.345&tabType=ALL".
    std::size_t size = head.size() + middle.size() + tabType.size() + (ignoreUids.empty() ? 0 : ignoreUids.size() - 1);
    for (const auto& uid : ignoreUids) size += uid.size();
    // The size must be exact: the writes below go through a bare pointer without a bounds check,
    // and any surplus would stay in the body as zero bytes.
    std::string body(size, '\0');
    char* out = body.data();
    const auto put = [&out](std::string_view text) { out = std::copy(text.begin(), text.end(), out); };
    put(head);
    for (std::size_t i = 0; i < ignoreUids.size(); ++i) {
        if (i > 0) *out++ = '.';
        put(ignoreUids[i]);
    }
    put(middle);
    put(tabType);
    return body;
}

// Needs at least two ids, since it reads the first and expects a separator right after it.
bool SameBodies(benchmark::State& state, const std::vector<std::string>& ignoreUids) {
    const auto ours = Quillora::ViewModels::MainViewModel::FormBody(ignoreUids, std::string("ALL"));
    if (ours != CopiedFormBody(ignoreUids, "ALL") || !ours.starts_with("ignoreUids=" + ignoreUids.front() + ".")) {
        state.SkipWithError("the form bodies differ");
        return false;
    }
    return true;
}

void BM_LoadMoreFormBody(benchmark::State& state) {
    const auto ignoreUids = IgnoreUids(state.range(0));
    if (!SameBodies(state, ignoreUids)) return;
    const std::optional<std::string> tabType = "ALL";
    for (auto _ : state) {
        auto body = Quillora::ViewModels::MainViewModel::FormBody(ignoreUids, tabType);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_LoadMoreFormBody)->Arg(5000);

void BM_Reference_CopiedFormBody(benchmark::State& state) {
    const auto ignoreUids = IgnoreUids(state.range(0));
    if (!SameBodies(state, ignoreUids)) return;
    for (auto _ : state) benchmark::DoNotOptimize(CopiedFormBody(ignoreUids, "ALL"));
}
BENCHMARK(BM_Reference_CopiedFormBody)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
