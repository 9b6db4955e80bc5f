#pragma once

// The shared service double, reached under its real host name through the transport's settings the way the
// program reaches it, with its controls and request log reset around each test.

#include <gtest/gtest.h>

#include "platform/async/Dispatcher.h"
#include "platform/net/NetworkSettings.h"
#include "servicedouble/Server.h"
#include "tests/support/Await.h"
#include "tests/support/ServiceDouble.h"

namespace TestSupport {

inline void ReachDouble(const ServiceDouble::Server& server) {
    Platform::Net::NetworkSettings::CaFile(server.CaFilePath());
    Platform::Net::NetworkSettings::ConnectTo({server.HttpsConnectTo(), server.HttpConnectTo()});
}

class DoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        ReachDouble(server);
        server.ResetControls();
        server.ClearRequests();
        // A test that waits on the request log sleeps in the dispatcher until a request comes.
        server.RequestRecorded([] { Platform::Async::Dispatcher::UI().Wake(); });
    }
    void TearDown() override { server.ResetControls(); }

    ServiceDouble::Server& server = Double();
};

}  // namespace TestSupport
