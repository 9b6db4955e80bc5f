/*
 * Keeps the process-wide network settings in one structure whose mutex guards every read and
 * write. Getters return copies, so a caller keeps its value when another thread changes the
 * setting. The CA file and the connect-to list fall back to environment values that are read once
 * and cached, while the time-outs start from constants. Setters that validate do so before they
 * lock or store anything.
 */
#include "platform/net/NetworkSettings.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"

namespace Platform::Net {

namespace {

// The two Set flags tell "never set" from "set to nothing": CaFile(nullopt) or an empty ConnectTo
// list still overrides the environment.
struct Settings {
    std::mutex mutex;
    bool caFileSet = false;
    std::optional<std::string> caFile;
    bool connectToSet = false;
    std::vector<std::string> connectTo;
    std::optional<std::string> defaultUserAgent;
    std::chrono::milliseconds connectTimeout = NetworkSettings::DefaultConnectTimeout;
    std::chrono::milliseconds idleTimeout = NetworkSettings::DefaultIdleTimeout;
    std::chrono::milliseconds webRequestTimeout = NetworkSettings::DefaultWebRequestTimeout;
};

void RequirePositive(std::chrono::milliseconds value) {
    if (value.count() <= 0) throw ArgumentOutOfRangeException("value");
}

// Built on first use, with initialization that the language makes thread-safe, so static
// initializers in other source files can call in too.
Settings& State() {
    static Settings settings;
    return settings;
}

// The pointer to member lets this one locked read serve all three time-outs.
std::chrono::milliseconds ReadTimeout(std::chrono::milliseconds Settings::*timeout) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.*timeout;
}

void WriteTimeout(std::chrono::milliseconds Settings::*timeout, std::chrono::milliseconds value) {
    // Throws before the lock and the assignment, so a refused value leaves the old one in place.
    RequirePositive(value);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.*timeout = value;
}

// Trims spaces and drops empty items: "a, ,b" gives "a" and "b".
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = text.find(',');
        auto item = text.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) items.emplace_back(item);
        // This must come before the removal below: npos + 1 wraps to 0, so nothing would be
        // removed and the loop would not end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// Later changes to the variable go unnoticed, even after Reset. An empty variable counts as unset.
const std::optional<std::string>& EnvironmentCaFile() {
    static const std::optional<std::string> value = []() -> std::optional<std::string> {
        const char* text = std::getenv("QUILLORA_CA_FILE");
        if (!text || !*text) return std::nullopt;
        return std::string(text);
    }();
    return value;
}

const std::vector<std::string>& EnvironmentConnectTo() {
    static const std::vector<std::string> value = [] {
        const char* text = std::getenv("QUILLORA_CONNECT_TO");
        return text ? SplitList(text) : std::vector<std::string>();
    }();
    return value;
}

}  // namespace

std::optional<std::string> NetworkSettings::CaFile() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The copy for the caller is made before the guard releases the mutex.
    return state.caFileSet ? state.caFile : EnvironmentCaFile();
}

void NetworkSettings::CaFile(std::optional<std::string> path) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.caFileSet = true;
    state.caFile = std::move(path);
}

std::vector<std::string> NetworkSettings::ConnectTo() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.connectToSet ? state.connectTo : EnvironmentConnectTo();
}

void NetworkSettings::ConnectTo(std::vector<std::string> entries) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.connectToSet = true;
    state.connectTo = std::move(entries);
}

std::optional<std::string> NetworkSettings::DefaultUserAgent() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // No flag is needed as for the CA file, because nullopt itself stands for the platform's
    // value.
    return state.defaultUserAgent ? state.defaultUserAgent : PlatformUserAgent();
}

// The two literals are joined at compile time, so QUILLORA_VERSION must be a macro for a string
// literal.
std::string NetworkSettings::PlatformUserAgent() { return "Quillora/" QUILLORA_VERSION; }

std::chrono::milliseconds NetworkSettings::ConnectTimeout() { return ReadTimeout(&Settings::connectTimeout); }

void NetworkSettings::ConnectTimeout(std::chrono::milliseconds value) { WriteTimeout(&Settings::connectTimeout, value); }

std::chrono::milliseconds NetworkSettings::IdleTimeout() { return ReadTimeout(&Settings::idleTimeout); }

void NetworkSettings::IdleTimeout(std::chrono::milliseconds value) { WriteTimeout(&Settings::idleTimeout, value); }

std::chrono::milliseconds NetworkSettings::WebRequestTimeout() { return ReadTimeout(&Settings::webRequestTimeout); }

void NetworkSettings::WebRequestTimeout(std::chrono::milliseconds value) { WriteTimeout(&Settings::webRequestTimeout, value); }

void NetworkSettings::DefaultUserAgent(std::optional<std::string> value) {
    // nullopt skips the checks, since there is no text to test.
    if (value && !(Detail::IsValidFieldValue(*value) && Detail::IsValidUserAgent(*value))) {
        throw FormatException("The format of value '" + *value + "' is invalid.");
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.defaultUserAgent = std::move(value);
}

// Holds the lock throughout, so a concurrent setter takes effect wholly before or after the reset.
// Clearing the flags is what brings the cached environment values back.
void NetworkSettings::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.caFileSet = false;
    state.caFile.reset();
    state.connectToSet = false;
    state.connectTo.clear();
    state.defaultUserAgent.reset();
    state.connectTimeout = DefaultConnectTimeout;
    state.idleTimeout = DefaultIdleTimeout;
    state.webRequestTimeout = DefaultWebRequestTimeout;
}

}  // namespace Platform::Net
