#pragma once

// One service double per test program, reached under its real host name through the transport settings,
// and a way to wait for a task on the UI dispatcher the way the application would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/common/Configuration.h"
#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"
#include "servicedouble/Server.h"
#include "tests/support/Await.h"

namespace TestSupport {

// Points the process's configuration at the double; tests that change the configuration call it again.
inline void UseDouble(const ServiceDouble::Server& server) {
    Quillora::Common::Configuration config;
    config.ServiceHost = std::string(ServiceDouble::HostName);
    config.CaFile = server.CaFilePath();
    config.ConnectTo = {server.HttpsConnectTo(), server.HttpConnectTo()};
    Quillora::Common::Configuration::SetCurrent(config);
}

inline ServiceDouble::Server& Double() {
    static ServiceDouble::Server* server = [] {
        auto* s = new ServiceDouble::Server();  // lives for the whole test program; clients may still be connected
        s->Start();
        // Stopped at exit before the TLS library's own clean-up, which was set up earlier and so runs later;
        // its serving threads must not outlive it.
        std::atexit([] { Double().Stop(); });
        UseDouble(*s);
        return s;
    }();
    return *server;
}

// Resets the double's controls and request log around each test.
class DoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        UseDouble(server);
        server.ResetControls();
        server.ClearRequests();
    }
    void TearDown() override { server.ResetControls(); }

    ServiceDouble::Server& server = Double();
};

}  // namespace TestSupport
