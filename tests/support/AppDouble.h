#pragma once

// For the application's tests: the shared double as the configured service host.

#include <string>

#include "app/common/Configuration.h"
#include "servicedouble/Server.h"
#include "tests/support/DoubleTest.h"

namespace TestSupport {

// Points the process's configuration at the double; tests that change the configuration call it again.
inline void UseDouble(const ServiceDouble::Server& server) {
    Quillora::Common::Configuration config;
    config.ServiceHost = std::string(ServiceDouble::HostName);
    config.CaFile = server.CaFilePath();
    config.ConnectTo = {server.HttpsConnectTo(), server.HttpConnectTo()};
    Quillora::Common::Configuration::SetCurrent(config);
}

class AppDoubleTest : public DoubleTest {
protected:
    void SetUp() override {
        DoubleTest::SetUp();
        UseDouble(server);
    }
};

}  // namespace TestSupport
