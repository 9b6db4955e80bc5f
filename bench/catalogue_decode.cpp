// A catalogue reply of 10,000 rooms decoded into VeylItem records: our record reader against
// nlohmann::json's parse plus a hand-written mapping of the same keys into the same records.

#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/viewmodels/VeylItem.h"
#include "platform/json/JsonSerializer.h"
#include "platform/json/JsonWriter.h"

using Platform::Json::JsonValue;
using Quillora::ViewModels::VeylItem;
using Rooms = std::optional<std::vector<std::shared_ptr<VeylItem>>>;

namespace {

// Builds the JSON text by plain appending. The generator has a fixed seed, so each run of one
// build decodes the same text. Every member ends with a comma, and the last comma is turned into
// the closing brace.
std::string MakeCatalogue(int rooms) {
    static const char* const names[] = {"Lucky 小雪", "Ahmad أحمد", "ダンス配信", "Night Owl 🦉", "Ngọc Ánh",
                                        "Chess Club", "Ирина",      "Mëtäl Fan",  "심야 방송",      "Plain Room"};
    static const char* const countries[] = {"TW", "JP", "KR", "VN", "ID", "US", "RU", "SA"};
    std::mt19937 random(20240601);
    std::string out = "[";
    for (int i = 0; i < rooms; ++i) {
        // Gives 0 to n-1, so n must be positive. Each call advances the generator, so adding or
        // moving a draw changes all values drawn after it.
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const std::string name = names[pick(10)];
        const std::string country = countries[pick(8)];
        const std::string id = std::to_string(10000000 + i);
        std::string room = "{";
        // The key is copied unescaped, so it must need no escaping. The value goes through
        // WriteString, which has to supply the quotes, since none are added here.
        const auto text = [&](const char* key, const std::string& value) {
            room += "\"";
            room += key;
            room += "\":";
            Platform::Json::WriteString(room, value);
            room += ",";
        };
        const auto number = [&](const char* key, long long value) {
            room += "\"";
            room += key;
            room += "\":" + std::to_string(value) + ",";
        };
        room += "\"is_ads\":false,";
        // Makes the field arrive in both kinds: room 3 gets the number 5000000003, which does not
        // fit 32 bits, and room 1 gets the string "r10000001".
        if (i % 3 == 0) {
            number("room_id", 5000000000LL + i);
        } else {
            text("room_id", "r" + id);
        }
        number("sid", pick(100000));
        number("owner", 100000 + i);
        text("room_name", name + " #" + std::to_string(i));
        number("user_count", pick(50000));
        // Must stay within 32 bits, because Integer throws beyond them; the last of 10,000 rooms
        // gets 1700009999, below the limit of 2147483647.
        number("time_stamp", 1700000000 + i);
        number("is_locked", pick(2));
        number("public_id", 900000 + i);
        number("room_flag", pick(8));
        // The compiler resolves this escape, so the dash itself reaches WriteString. In auth_info
        // below, the doubled backslash leaves a JSON escape in the text for the decoders to
        // resolve.
        text("room_topic", "Topic of " + name + " \u2014 come in!");
        text("veyl_id", id);
        text("country", country);
        text("country_name", country + " region");
        text("cover_l", "https://img.example.test/cover/l/" + id + ".jpg");
        // Rooms 0, 5, 10 and so on lack this key, so both decoders also have to deal with an
        // absent member.
        if (i % 5 != 0) text("cover_m", "https://img.example.test/cover/m/" + id + ".jpg");
        text("data1", "d1-" + id);
        // Nested objects are written by hand because the helpers would leave a comma before the
        // inner closing brace.
        room += "\"data4\":{\"st\":\"" + std::to_string(pick(4)) + "\",\"auth_type\":" + std::to_string(pick(3)) +
                ",\"auth_info\":\"verified \\u2713\"},";
        text("data5", "https://img.example.test/frame/" + std::to_string(pick(20)) + ".png");
        text("loc", country);
        text("nick_name", name);
        text("rectype", "hot");
        // Every seventh remark holds a line break and quotes, so the decoders meet values that
        // need escaping in JSON.
        text("room_remark", i % 7 == 0 ? "line one\nline \"two\"" : "");
        room += "\"data2\":{\"bigUrl\":\"https://img.example.test/big/" + id + ".jpg\",\"gender\":\"" + (pick(2) ? "f" : "m") +
                "\"},";
        text("roomtype", "live");
        text("cn", country);
        text("link", "https://live.example.test/" + id);
        text("ws", "wss://ws.example.test/" + id);
        // Overwrites the comma left by the last member. A member added at the end must leave a
        // comma too, or its last character is lost.
        room.back() = '}';
        if (i) out += ",";
        out += room;
    }
    out += "]";
    return out;
}

// Built on the first call and kept for the whole process. SameRecords makes that call before
// either timed loop, so building the text is not measured.
const std::string& Catalogue() {
    static const std::string text = MakeCatalogue(10000);
    return text;
}

// ---- the reference: nlohmann::json and a mapping by hand

using nlohmann::json;

// A number or boolean becomes its JSON text, so 7 gives "7" and true gives "true". Null gives no
// value, and an object or array throws.
std::optional<std::string> Text(const json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_number() || j.is_boolean()) return j.dump();
    if (j.is_null()) return std::nullopt;
    throw std::runtime_error("text");
}

std::int32_t Integer(const json& j) {
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        // Checked before the cast, so 3000000000 throws instead of turning into -1294967296.
        if (v < INT32_MIN || v > INT32_MAX) throw std::runtime_error("range");
        return static_cast<std::int32_t>(v);
    }
    if (j.is_string()) return static_cast<std::int32_t>(std::stol(j.get<std::string>()));
    throw std::runtime_error("integer");
}

// Numbers are passed on as literals, so 5000000003 arrives as those digits and not as a converted
// double. Objects and arrays are written out and parsed again, which gives them the same value
// type.
std::optional<JsonValue> Untyped(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return std::nullopt;
    case json::value_t::string: return JsonValue::CreateStringValue(j.get<std::string>());
    case json::value_t::boolean: return JsonValue::CreateBooleanValue(j.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return JsonValue::CreateNumberFromLiteral(j.dump());
    default: return JsonValue::Parse(j.dump());
    }
}

// Walks the members that are present and compares each key down the chain. A missing key leaves
// its field as make_shared created it, and an unknown key is ignored.
std::shared_ptr<VeylItem> MapRoom(const json& j) {
    auto r = std::make_shared<VeylItem>();
    for (const auto& [key, v] : j.items()) {
        if (key == "is_ads") r->is_ads = v.get<bool>();
        else if (key == "room_id") r->room_id = Untyped(v);
        else if (key == "sid") r->sid = Integer(v);
        else if (key == "owner") r->owner = Integer(v);
        else if (key == "room_name") r->room_name = Text(v);
        else if (key == "user_count") r->user_count = Integer(v);
        else if (key == "time_stamp") r->time_stamp = Integer(v);
        else if (key == "is_locked") r->is_locked = Integer(v);
        else if (key == "public_id") r->public_id = Integer(v);
        else if (key == "room_flag") r->room_flag = Integer(v);
        else if (key == "room_topic") r->room_topic = Text(v);
        else if (key == "veyl_id") r->veyl_id = Text(v);
        else if (key == "country") r->country = Text(v);
        else if (key == "country_name") r->country_name = Text(v);
        else if (key == "cover_l") r->cover_l = Text(v);
        else if (key == "cover_m") r->cover_m = Text(v);
        else if (key == "data1") r->data1 = Text(v);
        else if (key == "data4") {
            auto d = std::make_shared<VeylItem::Data4>();
            // at() throws when the key is missing, so unlike the outer members, the inner ones of
            // data4 and data2 are all required.
            d->st = Text(v.at("st"));
            d->auth_type = Untyped(v.at("auth_type"));
            d->auth_info = Text(v.at("auth_info"));
            r->data4 = d;
        } else if (key == "data5") r->data5 = Text(v);
        else if (key == "loc") r->loc = Text(v);
        else if (key == "nick_name") r->nick_name = Text(v);
        else if (key == "rectype") r->rectype = Text(v);
        else if (key == "room_remark") r->room_remark = Text(v);
        else if (key == "data2") {
            auto d = std::make_shared<VeylItem::Data2>();
            d->bigUrl = Text(v.at("bigUrl"));
            d->gender = Text(v.at("gender"));
            r->data2 = d;
        } else if (key == "roomtype") r->roomtype = Text(v);
        else if (key == "cn") r->cn = Text(v);
        else if (key == "link") r->link = Text(v);
        else if (key == "ws") r->ws = Text(v);
    }
    return r;
}

// Parses the whole text into a document tree first and then copies it into records, so the
// measured time covers both passes. Malformed text throws from parse.
Rooms NlohmannDecode(const std::string& text) {
    const json doc = json::parse(text);
    Rooms rooms;
    // emplace() makes the optional hold a vector, so an empty array gives an empty list and not a
    // missing one. Reserving avoids regrowth while the rooms are added.
    rooms.emplace().reserve(doc.size());
    for (const auto& room : doc) rooms->push_back(MapRoom(room));
    return rooms;
}

Rooms OurDecode(const std::string& text) { return Platform::Json::DeserializeObject<Rooms>(text); }

// Both sides must produce the same records, or the comparison means nothing.
bool SameRecords(benchmark::State& state) {
    // Evaluated once per process, since the library may call a benchmark function several times
    // while it settles the iteration count. The verdict is shared by both benchmarks.
    static const bool same = [] {
        const auto ours = OurDecode(Catalogue());
        // The size is checked as well, because two decoders that both dropped rooms would still
        // agree with each other. The records themselves are compared through their serialized
        // text.
        return ours && ours->size() == 10000 &&
               Platform::Json::SerializeObject(ours) == Platform::Json::SerializeObject(NlohmannDecode(Catalogue()));
    }();
    if (!same) state.SkipWithError("the two decoders disagree");
    return same;
}

void BM_DeserializeObject(benchmark::State& state) {
    if (!SameRecords(state)) return;
    const auto& text = Catalogue();
    for (auto _ : state) {
        // The result dies at the end of each pass, so freeing the records is part of the measured
        // time, here and in the reference alike.
        auto rooms = OurDecode(text);
        benchmark::DoNotOptimize(rooms);
    }
    // Counts the input text once per iteration, so the reported rate is JSON bytes read per
    // second, not the size of the records.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rooms"] = 10000;
}

void BM_NlohmannParseAndMap(benchmark::State& state) {
    if (!SameRecords(state)) return;
    const auto& text = Catalogue();
    for (auto _ : state) {
        auto rooms = NlohmannDecode(text);
        benchmark::DoNotOptimize(rooms);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rooms"] = 10000;
}

}  // namespace

BENCHMARK(BM_DeserializeObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParseAndMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
