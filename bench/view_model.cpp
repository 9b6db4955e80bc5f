#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/common/UIHelper.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PlayerItem.h"
#include "platform/json/JsonSerializer.h"

namespace {

constexpr std::string_view Marker = "var CONFIG = {";

// A 2 MB room page: markup and scripts, with the configuration object near the end.
const std::string& RoomPage() {
    static const std::string page = [] {
        std::string text = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>room</title></head><body>\n";
        const std::string filler =
            "<div class=\"item\" data-v=\"var\"><a href=\"/room/v123\">vivid video {live}</a></div>\n"
            "<script>var items = window.items || {}; items.v = {value: 'var CONFIG'};</script>\n";
        while (text.size() < 2 * 1024 * 1024 - 1024) text += filler;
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

void BM_GetTxtBtwnAndDecode(benchmark::State& state) {
    const auto& page = RoomPage();
    for (auto _ : state) {
        const auto cut = Quillora::Common::UIHelper::GetTxtBtwn(page, Marker, "}", 0);
        auto item = Platform::Json::DeserializeObject<std::shared_ptr<Quillora::ViewModels::PlayerItem>>("{" + cut + "}");
        benchmark::DoNotOptimize(item);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GetTxtBtwnAndDecode);

// The reference: one plain scan of the same page for the marker.
void BM_StringViewFindScan(benchmark::State& state) {
    const std::string_view page = RoomPage();
    for (auto _ : state) {
        auto position = page.find(Marker);
        benchmark::DoNotOptimize(position);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_StringViewFindScan);

void BM_LoadMoreFormBody(benchmark::State& state) {
    std::mt19937 generator(7);
    std::uniform_int_distribution<std::int32_t> owner;
    std::vector<std::string> ignoreUids;
    for (int i = 0; i < state.range(0); ++i) ignoreUids.push_back(std::to_string(owner(generator)));
    const std::optional<std::string> tabType = "ALL";
    for (auto _ : state) {
        auto body = Quillora::ViewModels::MainViewModel::FormBody(ignoreUids, tabType);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_LoadMoreFormBody)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
