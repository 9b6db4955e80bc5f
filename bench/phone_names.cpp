// Resolve over every row of the phone model tables, beside a bare lookup of the same keys in one hash map: the
// difference is what normalising the texts and building each result costs.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utility/device/PhoneModelTable.h"
#include "utility/device/PhoneNameResolver.h"

namespace {

namespace Detail = Halvo::Utils::Device::Detail;

// One table row as both benchmarks use it: the maker and the row's key are the input, and the
// row's canonicalModel is the answer both sides are checked against.
struct Query {
    std::string manufacturer;
    std::string model;
    std::string expected;
};

// Built on the first call and kept for the run, so the check and both timed loops walk the same
// rows in the same order, and building the list is never timed.
const std::vector<Query>& Queries() {
    static const std::vector<Query> queries = [] {
        std::vector<Query> all;
        const std::pair<const char*, std::span<const Detail::PhoneModelRow>> makers[] = {{"Huawei", Detail::huaweiRows},
                                                                                         {"LG", Detail::lgRows},
                                                                                         {"Samsung", Detail::samsungRows},
                                                                                         {"HTC", Detail::htcRows},
                                                                                         {"Nokia", Detail::nokiaRows}};
        for (const auto& [maker, rows] : makers) {
            for (const auto& row : rows) all.push_back({maker, row.key, row.canonicalModel});
        }
        return all;
    }();
    return queries;
}

// Both sides must give every row's name, and over the same rows, before anything is timed.
bool SameNames(benchmark::State& state) {
    const auto& queries = Queries();
    std::unordered_map<std::string, std::string> map;
    // emplace keeps the first entry for a repeated key, so two rows with the same maker and key
    // leave the map smaller than the list and the size comparison below fails.
    for (const auto& q : queries) map.emplace(q.manufacturer + "|" + q.model, q.expected);
    // Pins the total row count of the five tables: adding or removing a row makes both benchmarks
    // skip with an error until this number follows.
    bool same = queries.size() == 176 && map.size() == queries.size();
    for (const auto& q : queries) {
        if (!same) break;
        same = Halvo::Utils::Device::PhoneNameResolver::Resolve(q.manufacturer, q.model).CanonicalModel() == q.expected &&
               map.at(q.manufacturer + "|" + q.model) == q.expected;
    }
    if (!same) state.SkipWithError("the resolver and the map give different names");
    return same;
}

void BM_Resolve(benchmark::State& state) {
    if (!SameNames(state)) return;
    const auto& queries = Queries();
    for (auto _ : state) {
        for (const auto& q : queries) {
            auto result = Halvo::Utils::Device::PhoneNameResolver::Resolve(q.manufacturer, q.model);
            benchmark::DoNotOptimize(result);
        }
    }
    // An iteration is a pass over the whole list, so 1000 iterations count as 176,000 items and
    // the rate is per name.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
}
BENCHMARK(BM_Resolve);

void BM_BareMapLookup(benchmark::State& state) {
    if (!SameNames(state)) return;
    const auto& queries = Queries();
    std::unordered_map<std::string, std::string> map;
    for (const auto& q : queries) map.emplace(q.manufacturer + "|" + q.model, q.expected);
    std::vector<std::string> keys;
    // The keys are joined before the loop, so the timed part is hashing and comparing, without
    // string building.
    for (const auto& q : queries) keys.push_back(q.manufacturer + "|" + q.model);
    for (auto _ : state) {
        for (const auto& key : keys) {
            auto found = map.find(key);
            // Only the iterator is kept; the name it points to is not copied.
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
}
BENCHMARK(BM_BareMapLookup);

}  // namespace

BENCHMARK_MAIN();
