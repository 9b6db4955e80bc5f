#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quillora::Common {

// The values that are compiled in with run-time overrides: the command line wins over the environment,
// which wins over the config file ($XDG_CONFIG_HOME/quillora/quillora.conf, "key = value" lines).
struct Configuration {
    std::string ServiceHost;  // host[:port]; no public default
    int RoomPagePort = 80;    // room pages go over plain HTTP, never to the TLS port that ServiceHost may name
    std::string Tracker;
    std::string ApplicationId;
    std::string AdUnitId;
    std::string InterstitialAdUnitId;
    std::string CollectEndpoint;  // where analytics hits go; empty keeps the analytics service's own
    // For tests and unusual networks: handed to the HTTP facility.
    std::string CaFile;
    std::vector<std::string> ConnectTo;

    // Reads the three sources; an unknown option, a malformed line or a malformed value is an error that names
    // the option. Returns the unparsed command-line arguments in `rest` when given.
    static Configuration Load(int argc, const char* const* argv, std::vector<std::string>* rest = nullptr);
    static Configuration FromSources(const std::map<std::string, std::string>& file,
                                     const std::map<std::string, std::string>& environment,
                                     const std::map<std::string, std::string>& commandLine);

    static const Configuration& Current();
    // Installs the configuration for the process and passes the network settings on to the HTTP facility.
    static void SetCurrent(Configuration configuration);

    // The host of ServiceHost without its port.
    std::string ServiceHostName() const;
    // The program has nothing to show without a service host: an error naming the option when there is none.
    void RequireServiceHost() const;

    static bool IsValidHost(const std::string& host);
};

}  // namespace Quillora::Common
