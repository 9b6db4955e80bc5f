#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/json/JsonValue.h"
#include "servicedouble/Server.h"
#include "tests/support/ServiceDouble.h"

namespace ServiceDouble::Testing {

// A TLS client that reaches the double under `host` and trusts only `caFile`.
std::unique_ptr<httplib::SSLClient> HttpsClient(const Server& server, const std::string& host, const std::string& caFile);
std::unique_ptr<httplib::SSLClient> HttpsClient(const Server& server);
std::unique_ptr<httplib::Client> HttpClient(const Server& server);

// Everything the server sends for one plain-HTTP GET, up to the closing of the connection.
std::string RawHttpGet(int port, std::string_view target);

// Strict JSON, so that a reply the real client could only read leniently fails here.
Platform::Json::JsonValue ParseStrict(std::string_view text);

std::string CatalogueBody(std::string_view ignoreUids, std::string_view tabType);

class DoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.ResetControls();
        server.ClearRequests();
    }
    void TearDown() override { server.ResetControls(); }

    Server& server = TestSupport::Double();
};

}  // namespace ServiceDouble::Testing
