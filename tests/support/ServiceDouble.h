#pragma once

// One service double for the whole test program: generating its data and keys once keeps the suite quick.

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "servicedouble/Server.h"

namespace TestSupport {

namespace Detail {
inline ServiceDouble::Server*& SharedDouble() {
    static ServiceDouble::Server* server = nullptr;
    return server;
}
}  // namespace Detail

// Ends the shared double if it runs: its serving threads end and its certificate folder goes. Runs after the
// last test, before any static object goes (a serving thread may use the server library's own), and again at
// exit; a program that leaves without its exit handlers calls it first.
inline void EndDouble() { delete std::exchange(Detail::SharedDouble(), nullptr); }

namespace Detail {
class EndDoubleAfterTheLastTest : public ::testing::Environment {
public:
    void TearDown() override { EndDouble(); }
};
inline const auto* const endDoubleAfterTheLastTest = ::testing::AddGlobalTestEnvironment(new EndDoubleAfterTheLastTest);
}  // namespace Detail

inline ServiceDouble::Server& Double() {
    static const bool started = [] {
        // Not a static object: statics of the libraries it uses go at exit, and it must go before them.
        auto* server = new ServiceDouble::Server();
        server->Start();
        Detail::SharedDouble() = server;
        // Registered after the TLS library's own clean-up, so run before it.
        std::atexit(EndDouble);
        return true;
    }();
    (void)started;
    return *Detail::SharedDouble();
}

}  // namespace TestSupport
