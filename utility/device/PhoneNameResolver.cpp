/*
 * Turns a reported manufacturer and model into a canonical phone name through one lookup table per
 * maker. Resolve picks the maker, the maker's method reduces the model text to a table key, and
 * Lookup merges the row found with the reported values. The reported texts are kept unchanged in
 * the result; only the key is normalised. A model without a row still gives a usable result, with
 * the reported model as its canonical one.
 */
#include "utility/device/PhoneNameResolver.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/core/Exceptions.h"
#include "platform/globalization/TextCasing.h"
#include "utility/device/PhoneModelTable.h"

namespace Halvo::Utils::Device {

namespace {

using LookupTable = std::unordered_map<std::string, CanonicalPhoneName>;

// Turns the static rows into a hash table. A null comment or manufacturer in a row stays unset in
// the value, which Lookup relies on when it decides whether the row names a maker.
LookupTable Build(std::span<const Detail::PhoneModelRow> rows) {
    LookupTable table;
    table.reserve(rows.size());
    for (const auto& row : rows) {
        CanonicalPhoneName value;
        value.CanonicalModel(row.canonicalModel);
        if (row.comments) value.Comments(row.comments);
        if (row.canonicalManufacturer) value.CanonicalManufacturer(row.canonicalManufacturer);
        // emplace does not overwrite, so the first of several rows with the same key wins.
        table.emplace(row.key, std::move(value));
    }
    return table;
}

// All five tables are built together, so the first lookup for one maker pays for the others as
// well.
struct Tables {
    LookupTable huaweiLookupTable = Build(Detail::huaweiRows);
    LookupTable lgLookupTable = Build(Detail::lgRows);
    LookupTable samsungLookupTable = Build(Detail::samsungRows);
    LookupTable htcLookupTable = Build(Detail::htcRows);
    LookupTable nokiaLookupTable = Build(Detail::nokiaRows);
};

// Built on first use; the language makes a caller that arrives meanwhile wait for it.
const Tables& LookupTables() {
    static const Tables tables;
    return tables;
}

// Trimming and culture-independent upper case make the keys comparable, so the prefixes and table
// keys have to be in upper case too.
std::string Normalise(std::string_view text) {
    return Platform::Globalization::ToUpperInvariant(Platform::Globalization::TrimWhiteSpace(text));
}

// Folds model variants onto one key: "HUAWEI W1-U00" becomes "HUAWEI W1". The first matching
// prefix wins, so a longer prefix must precede a shorter one that it starts with. A text that
// matches none is the key as a whole.
std::string PrefixKey(std::string normalised, std::initializer_list<std::string_view> prefixes) {
    for (const auto prefix : prefixes) {
        if (normalised.starts_with(prefix)) return std::string(prefix);
    }
    return normalised;
}

// The first "RM-" with at least one digit behind it, and that run of digits; empty when there is none.
std::string NokiaRmKey(const std::string& normalised) {
    // The search resumes one character further on, so an "RM-" without digits is skipped: "RM-X
    // RM-885_1" gives "RM-885".
    for (std::size_t at = normalised.find("RM-"); at != std::string::npos; at = normalised.find("RM-", at + 1)) {
        std::size_t end = at + 3;
        while (end < normalised.size() && normalised[end] >= '0' && normalised[end] <= '9') ++end;
        if (end > at + 3) return normalised.substr(at, end - at);
    }
    return {};
}

// Fills in the fallback values first and lets a row override them, so a miss needs no branch of
// its own. IsResolved is set only on a hit.
CanonicalPhoneName Lookup(const std::string& manufacturer, const std::string& model, const char* maker, const std::string& key,
                          const LookupTable& table, bool rowMayNameMaker) {
    CanonicalPhoneName result;
    result.ReportedManufacturer(manufacturer);
    result.ReportedModel(model);
    result.CanonicalManufacturer(std::string(maker));
    result.CanonicalModel(model);
    const auto found = table.find(key);
    if (found != table.end()) {
        result.CanonicalModel(found->second.CanonicalModel());
        result.Comments(found->second.Comments());
        result.IsResolved(true);
        const auto& rowMaker = found->second.CanonicalManufacturer();
        // Only the Nokia lookup allows this, since it serves two makers: a row can replace the
        // default "NOKIA", while a row without a maker keeps it.
        if (rowMayNameMaker && rowMaker && !rowMaker->empty()) result.CanonicalManufacturer(rowMaker);
    }
    return result;
}

}  // namespace

CanonicalPhoneName PhoneNameResolver::Resolve(const std::optional<std::string>& manufacturer,
                                              const std::optional<std::string>& model) {
    if (!manufacturer) throw Platform::ArgumentNullException("manufacturer");
    const std::string maker = Normalise(*manufacturer);
    // These names must stay in step with the dispatch below, where whatever is not matched by name
    // goes to ResolveNokia.
    const bool known =
        maker == "NOKIA" || maker == "MICROSOFT" || maker == "HTC" || maker == "SAMSUNG" || maker == "LG" || maker == "HUAWEI";
    // Leaves before the model is tested for null, and hands both texts back as canonical without
    // trimming or changing case.
    if (!known) {
        CanonicalPhoneName result;
        result.ReportedManufacturer(manufacturer);
        result.CanonicalManufacturer(manufacturer);
        result.ReportedModel(model);
        result.CanonicalModel(model);
        return result;
    }
    if (!model) throw Platform::ArgumentNullException("model");
    if (maker == "HTC") return ResolveHtc(*manufacturer, *model);
    if (maker == "SAMSUNG") return ResolveSamsung(*manufacturer, *model);
    if (maker == "LG") return ResolveLg(*manufacturer, *model);
    if (maker == "HUAWEI") return ResolveHuawei(*manufacturer, *model);
    return ResolveNokia(*manufacturer, *model);
}

CanonicalPhoneName PhoneNameResolver::ResolveNokia(const std::string& manufacturer, const std::string& model) {
    const auto normalised = Normalise(model);
    // Only a model that begins with "RM-" is cut down: "rm-885_nam_100" looks up "RM-885". Other
    // names are looked up whole, and "RM-" without digits looks up the empty key.
    const auto key = normalised.starts_with("RM-") ? NokiaRmKey(normalised) : normalised;
    return Lookup(manufacturer, model, "NOKIA", key, LookupTables().nokiaLookupTable, true);
}

CanonicalPhoneName PhoneNameResolver::ResolveHtc(const std::string& manufacturer, const std::string& model) {
    const auto key = PrefixKey(Normalise(model), {"A620", "C625", "C620"});
    return Lookup(manufacturer, model, "HTC", key, LookupTables().htcLookupTable, false);
}

CanonicalPhoneName PhoneNameResolver::ResolveSamsung(const std::string& manufacturer, const std::string& model) {
    const auto key = PrefixKey(Normalise(model), {"GT-S7530", "SGH-I917"});
    return Lookup(manufacturer, model, "SAMSUNG", key, LookupTables().samsungLookupTable, false);
}

CanonicalPhoneName PhoneNameResolver::ResolveLg(const std::string& manufacturer, const std::string& model) {
    const auto key = PrefixKey(Normalise(model), {"LG-C900", "LG-E900"});
    return Lookup(manufacturer, model, "LG", key, LookupTables().lgLookupTable, false);
}

CanonicalPhoneName PhoneNameResolver::ResolveHuawei(const std::string& manufacturer, const std::string& model) {
    const auto key = PrefixKey(Normalise(model), {"HUAWEI H883G", "HUAWEI W1", "HUAWEI W2"});
    return Lookup(manufacturer, model, "HUAWEI", key, LookupTables().huaweiLookupTable, false);
}

}  // namespace Halvo::Utils::Device
