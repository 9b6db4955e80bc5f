// The service double as a program for the demo: serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include <pthread.h>

#include "servicedouble/Server.h"

namespace {

// Runs the service double from the command line until a stop signal arrives. The arguments are
// read into Options first, and a bad one ends the program with a failure code before a server
// exists. SIGINT and SIGTERM are then blocked, the server is started, and its ports and CA file
// path are printed so that a client can be pointed at it. After that main sleeps in sigwait, and
// the signal leads to Stop. An exception from the server becomes one line on stderr and a failure
// code.
void Usage(std::ostream& out) {
    out << "usage: quillora-servicedouble [--https-port N] [--http-port N] [--ca-dir DIR] [--picture-bombs]\n"
           "  ports default to any free port; the CA file goes to a temporary directory unless --ca-dir is given\n"
           "  --picture-bombs serves every cover as a small PNG that decodes to 5000 x 5000 pixels\n";
}

// Writes port on success and leaves it as it was on failure. Text without digits or beyond the
// range of int makes stoi throw, which counts as a plain refusal. Text after the digits is caught
// by the length: "80x" uses 2 of 3 characters. 0 is accepted.
bool ParsePort(std::string_view text, int& port) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(std::string(text), &used);
        if (used != text.size() || value < 0 || value > 65535) return false;
        port = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ServiceDouble::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return EXIT_SUCCESS;
        }
        if (arg == "--picture-bombs") {
            options.pictureBombs = true;
            continue;
        }
        // An option that stands last has no value to read, so it is refused together with the
        // unknown ones.
        const bool takesValue = arg == "--https-port" || arg == "--http-port" || arg == "--ca-dir";
        if (!takesValue || i + 1 >= argc) {
            std::cerr << "quillora-servicedouble: unknown option or missing value: " << arg << "\n";
            Usage(std::cerr);
            return EXIT_FAILURE;
        }
        // Stepping i here keeps the loop from reading the value as the next option.
        const std::string_view value = argv[++i];
        // The port branch picks the field by option name and passes it by reference, so ParsePort
        // fills options directly.
        if (arg == "--ca-dir") {
            options.caDirectory = std::string(value);
        } else if (!ParsePort(value, arg == "--https-port" ? options.httpsPort : options.httpPort)) {
            std::cerr << "quillora-servicedouble: not a port number: " << value << "\n";
            return EXIT_FAILURE;
        }
    }

    // Blocked before any thread starts, so that every server thread inherits the mask and sigwait gets them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        ServiceDouble::Server server(options);
        server.Start();
        const std::string host(ServiceDouble::HostName);
        std::cout << "Quillora service double\n"
                  << "  https://" << host << "/  on 127.0.0.1:" << server.HttpsPort() << "\n"
                  << "  http://" << host << "/   on 127.0.0.1:" << server.HttpPort() << "\n"
                  << "  CA file:    " << server.CaFilePath() << "\n"
                  << "  connect-to: " << server.HttpsConnectTo() << "\n"
                  << "  connect-to: " << server.HttpConnectTo() << "\n"
                  << "  connect-to: " << host << ":" << server.HttpPort() << ":127.0.0.1:" << server.HttpPort() << "\n"
                  << "  room-page-port: " << server.HttpPort() << "\n"
                  << "  try: curl --cacert " << server.CaFilePath() << " --connect-to " << server.HttpsConnectTo() << " https://"
                  << host << ServiceDouble::RegionListPath << "\n"
                  << "Press Ctrl+C to stop." << std::endl;
        int received = 0;
        // A signal that came during startup is still pending, because it was blocked, and is taken
        // here at once.
        sigwait(&signals, &received);
        std::cout << "stopping" << std::endl;
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << "quillora-servicedouble: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
