/*
 * Builds the program's settings from the command line, the environment and a config file, and
 * holds the one copy the process uses. Load gathers each source into a map under the same key
 * names, and FromSources merges the maps key by key and checks the host, port and connect-to
 * values. Nothing is shared until SetCurrent installs the result and hands the network values on,
 * so a value rejected while loading leaves the current configuration as it was. The table kKeys
 * drives every step, from recognising a name to storing its value.
 */
#include "app/common/Configuration.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/net/NetworkSettings.h"

namespace Quillora::Common {

namespace {

// Ties a setting's name to the string field that receives it; a null text marks a setting that
// FromSources parses by itself.
struct Key {
    const char* name;  // in the config file and on the command line; the environment has QUILLORA_ + upper case
    std::string Configuration::*text;
};

// A new plain text setting needs only a row here and its field. A row with nullptr also needs its
// own branch in FromSources, where the last branch takes whatever is not connect-to as the room
// page port.
const Key kKeys[] = {
    {"service-host", &Configuration::ServiceHost},
    {"tracker", &Configuration::Tracker},
    {"application-id", &Configuration::ApplicationId},
    {"ad-unit-id", &Configuration::AdUnitId},
    {"interstitial-ad-unit-id", &Configuration::InterstitialAdUnitId},
    {"collect-endpoint", &Configuration::CollectEndpoint},
    {"ca-file", &Configuration::CaFile},
    {"connect-to", nullptr},
    {"room-page-port", nullptr},
};

std::string EnvironmentName(const std::string& key) {
    std::string name = "QUILLORA_";
    // "service-host" becomes "QUILLORA_SERVICE_HOST". The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    for (char c : key) name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool IsKnown(const std::string& key) {
    for (const auto& k : kKeys) {
        if (key == k.name) return true;
    }
    return false;
}

std::string Trim(const std::string& text) {
    // Carriage returns count as blanks, so a file with Windows line ends reads the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A decimal port from 1 to 65535, nothing around it; -1 otherwise.
int ParsePort(const std::string& text) {
    // Five digits are enough for 65535 and keep stoi from overflowing: "99999" still converts and
    // then fails the range check, while "100000" stops here.
    if (text.empty() || text.size() > 5) return -1;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    }
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535 ? port : -1;
}

// Letters, digits, hyphens and dots only: the characters of a DNS name or an IPv4 address.
bool HasOnlyHostCharacters(std::string_view name) {
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
    }
    return true;
}

// One field of a connect-to entry: a host name or address, an IPv6 address in brackets, or nothing.
bool IsConnectToHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        // Checks the characters only, not the structure of the IPv6 address.
        return !host.empty() && host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
    }
    return HasOnlyHostCharacters(host);
}

// HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT, where any field may be empty (the transport's own form); an entry
// of another form would make every transfer fail.
bool IsConnectToEntry(std::string_view entry) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = at;
        // A bracketed field is skipped up to its "]" before the next colon is sought:
        // "[::1]:443:[::2]:8443" splits into "[::1]", "443", "[::2]" and "8443".
        if (at < entry.size() && entry[at] == '[') {
            at = entry.find(']', at);  // an IPv6 address holds colons of its own
            if (at == std::string_view::npos) return false;
        }
        at = entry.find(':', at);
        fields.push_back(entry.substr(start, (at == std::string_view::npos ? entry.size() : at) - start));
        if (at == std::string_view::npos) break;
        ++at;
    }
    if (fields.size() != 4) return false;
    // An empty port is allowed, so ":::" with its four empty fields passes, while "a:80:b" has
    // already failed with three.
    for (const auto port : {fields[1], fields[3]}) {
        if (!port.empty() && ParsePort(std::string(port)) < 0) return false;
    }
    return IsConnectToHost(fields[0]) && IsConnectToHost(fields[2]);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The bound includes size(), so empty text makes one pass and yields an empty list; "a, ,b"
    // gives "a" and "b", since blank items are dropped.
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        auto item = Trim(text.substr(start, end - start));
        if (!item.empty()) items.push_back(item);
        start = end + 1;
    }
    return items;
}

std::map<std::string, std::string> ReadFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    // A file that cannot be opened counts as having no settings, not as an error.
    if (!in) return values;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        // A line without "=" gets an empty key, which no row of kKeys matches, so it throws below
        // and eq is a real position afterwards.
        const auto key = eq == std::string::npos ? std::string{} : Trim(line.substr(0, eq));
        if (!IsKnown(key)) {
            throw Platform::FormatException(path + ":" + std::to_string(number) + ": not a known \"key = value\" line: " + line);
        }
        // Only the first "=" separates, so a value may contain more of them; a key given twice
        // keeps its last value.
        values[key] = Trim(line.substr(eq + 1));
    }
    return values;
}

std::string ConfigFilePath() {
    // A variable that is set but empty counts as unset. With neither variable usable the path is
    // empty, and Load then reads no file.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/quillora/quillora.conf";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/quillora/quillora.conf";
    return {};
}

std::mutex g_mutex;
Configuration g_current;

}  // namespace

bool Configuration::IsValidHost(const std::string& host) {
    // A DNS name or IPv4 address with an optional port: nothing that could add a user, a path or a query
    // to the addresses built from it.
    if (host.empty() || host.size() > 253 + 6) return false;
    // Splits at the last colon: "example.com:8443" gives the name "example.com" and port 8443. A
    // bare IPv6 address such as "::1" leaves ":" as its name and is refused by the character
    // check.
    auto colon = host.rfind(':');
    std::string name = host.substr(0, colon);
    if (colon != std::string::npos && ParsePort(host.substr(colon + 1)) < 0) return false;
    if (name.empty() || name.front() == '.' || name.back() == '.' || name.front() == '-') return false;
    return HasOnlyHostCharacters(name) && name.find("..") == std::string::npos;
}

Configuration Configuration::FromSources(const std::map<std::string, std::string>& file,
                                         const std::map<std::string, std::string>& environment,
                                         const std::map<std::string, std::string>& commandLine) {
    Configuration config;
    for (const auto& key : kKeys) {
        const std::string* value = nullptr;
        // The first source that has the key wins, even with an empty value, so an empty
        // environment variable still hides the file's entry.
        for (const auto* source : {&commandLine, &environment, &file}) {
            if (auto it = source->find(key.name); it != source->end()) {
                value = &it->second;
                break;
            }
        }
        // No source names the key, so the field keeps the default from its declaration.
        if (!value) continue;
        if (key.text) {
            // Reads as config.*(key.text): the row's member pointer selects which string of config
            // is assigned.
            config.*key.text = *value;
        } else if (key.name == std::string_view("connect-to")) {
            config.ConnectTo = SplitList(*value);
            for (const auto& entry : config.ConnectTo) {
                if (!IsConnectToEntry(entry)) {
                    throw Platform::ArgumentException("connect-to: \"" + entry + "\" is not a host:port:address:port entry.",
                                                      "connect-to");
                }
            }
        } else {
            config.RoomPagePort = ParsePort(Trim(*value));
            if (config.RoomPagePort < 0) {
                throw Platform::ArgumentException("room-page-port: \"" + *value + "\" is not a port number from 1 to 65535.",
                                                  "room-page-port");
            }
        }
    }
    // An empty host passes here, so loading works without one; RequireServiceHost is the separate
    // check for callers that need it.
    if (!config.ServiceHost.empty() && !IsValidHost(config.ServiceHost)) {
        throw Platform::ArgumentException(
            "service-host: \"" + config.ServiceHost + "\" is not a host name or address with an optional port.", "service-host");
    }
    return config;
}

// Without a colon rfind gives npos, and substr then returns the whole text.
std::string Configuration::ServiceHostName() const { return ServiceHost.substr(0, ServiceHost.rfind(':')); }

void Configuration::RequireServiceHost() const {
    if (ServiceHost.empty()) {
        throw Platform::ArgumentException(
            "service-host: no service host is configured; give --service-host=HOST, QUILLORA_SERVICE_HOST or "
            "\"service-host = HOST\" in the config file.",
            "service-host");
    }
}

Configuration Configuration::Load(int argc, const char* const* argv, std::vector<std::string>* rest) {
    std::map<std::string, std::string> commandLine;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            // For "--service-host=example.com" eq is 14, so the key is the 12 characters from
            // position 2.
            auto eq = arg.find('=');
            auto key = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (IsKnown(key)) {
                if (eq != std::string::npos) {
                    commandLine[key] = arg.substr(eq + 1);
                } else if (i + 1 < argc) {
                    // The next argument is taken as the value whatever it looks like, even when it
                    // begins with "--".
                    commandLine[key] = argv[++i];
                } else {
                    throw Platform::ArgumentException("--" + key + ": the option needs a value.", key);
                }
                continue;
            }
        }
        // Without a rest list every leftover argument is an error, plain words included; with one,
        // leftovers are appended in their order.
        if (!rest) throw Platform::ArgumentException("unknown option: " + arg, "argv");
        rest->push_back(arg);
    }
    std::map<std::string, std::string> environment;
    for (const auto& key : kKeys) {
        if (const char* value = std::getenv(EnvironmentName(key.name).c_str())) environment[key.name] = value;
    }
    auto path = ConfigFilePath();
    return FromSources(path.empty() ? std::map<std::string, std::string>{} : ReadFile(path), environment, commandLine);
}

const Configuration& Configuration::Current() {
    std::lock_guard lock(g_mutex);
    return g_current;
}

void Configuration::SetCurrent(Configuration configuration) {
    std::lock_guard lock(g_mutex);
    // The parameter is moved from here, so the network settings below are read from g_current.
    g_current = std::move(configuration);
    // The configuration already holds the environment's values, so it replaces the transport's own reading.
    Platform::Net::NetworkSettings::CaFile(g_current.CaFile.empty() ? std::nullopt : std::optional(g_current.CaFile));
    Platform::Net::NetworkSettings::ConnectTo(g_current.ConnectTo);
}

}  // namespace Quillora::Common
