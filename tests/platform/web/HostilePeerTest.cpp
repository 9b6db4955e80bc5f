#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/TransferEngine.h"
#include "platform/web/HttpClient.h"
#include "servicedouble/Server.h"
#include "tests/support/Await.h"

// Both HTTP stacks against a double that misbehaves on purpose: each misdeed ends in the stack's own
// failure, within its bound.

using namespace Platform;
using namespace std::chrono_literals;
using ServiceDouble::BodyFault;
using ServiceDouble::Fault;
using TestSupport::Await;

namespace {

ServiceDouble::Server& Double() {
    static ServiceDouble::Server* server = [] {
        auto* s = new ServiceDouble::Server();  // lives for the whole program: transfers may still be connected
        s->Start();
        std::atexit([] { Double().Stop(); });
        return s;
    }();
    return *server;
}

enum class Stack { Net, Web };

std::string Name(Stack stack) { return stack == Stack::Net ? "Net" : "Web"; }

// How one GET ended: the body's size, or the error's kind and text.
struct Ending {
    bool ok = false;
    std::size_t bytes = 0;
    std::string error;
};

Ending Get(Stack stack, const std::string& url, std::optional<std::uint64_t> limit = std::nullopt) {
    Ending ending;
    try {
        if (stack == Stack::Net) {
            Net::HttpClient client;
            auto request = std::make_shared<Net::HttpRequestMessage>(Net::HttpMethod::Get(), Net::Uri(url));
            request->MaxResponseContentBufferSize(limit);
            const auto response = Await(client.SendAsync(request), 30s);
            ending.bytes = response->Content()->Bytes().size();
        } else {
            Web::Http::HttpClient client;
            auto request = std::make_shared<Web::Http::HttpRequestMessage>(Web::Http::HttpMethod::Get(), Net::Uri(url));
            request->MaxResponseContentBufferSize(limit);
            const auto response = Await(client.SendRequestAsync(request), 30s);
            ending.bytes = response->Content()->Bytes().size();
        }
        ending.ok = true;
    } catch (const Net::HttpRequestException& e) {
        ending.error = e.what();
    }
    return ending;
}

class HostilePeerTest : public ::testing::TestWithParam<Stack> {
protected:
    void SetUp() override {
        Net::NetworkSettings::CaFile(server.CaFilePath());
        Net::NetworkSettings::ConnectTo({server.HttpsConnectTo(), server.HttpConnectTo()});
        server.ResetControls();
    }
    void TearDown() override {
        server.ResetControls();
        Net::NetworkSettings::Reset();
    }

    static std::string Url(std::string_view path) { return ServiceDouble::Server::BaseAddress() + std::string(path.substr(1)); }

    ServiceDouble::Server& server = Double();
    const std::string regions = Url(ServiceDouble::RegionListPath);
};

TEST_P(HostilePeerTest, AReplyIsKeptUpToItsLimitExactly) {
    const auto whole = Get(GetParam(), regions);
    ASSERT_TRUE(whole.ok) << whole.error;
    ASSERT_GT(whole.bytes, 1u);

    EXPECT_TRUE(Get(GetParam(), regions, whole.bytes).ok);
    const auto over = Get(GetParam(), regions, whole.bytes - 1);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, Net::MaxResponseBytesMessage(whole.bytes - 1));
}

TEST_P(HostilePeerTest, AHugeOrEndlessBodyIsAbortedAtTheDefaultLimit) {
    for (const auto body : {BodyFault::Huge, BodyFault::Endless}) {
        server.SetFault(std::string(ServiceDouble::RegionListPath), Fault{.body = body});
        const auto ending = Get(GetParam(), regions);
        EXPECT_FALSE(ending.ok);
        EXPECT_EQ(ending.error, Net::MaxResponseBytesMessage(Net::DefaultResponseLimit));
    }
}

TEST_P(HostilePeerTest, AnEndlessBodyWithoutLengthIsAbortedAtASmallLimit) {
    // No length to refuse up front: the count of bytes as they arrive ends it.
    server.SetFault(std::string(ServiceDouble::RegionListPath), Fault{.body = BodyFault::Endless});
    const auto ending = Get(GetParam(), regions, 100'000);
    EXPECT_FALSE(ending.ok);
    EXPECT_EQ(ending.error, Net::MaxResponseBytesMessage(100'000));
}

INSTANTIATE_TEST_SUITE_P(BothStacks, HostilePeerTest, ::testing::Values(Stack::Net, Stack::Web),
                         [](const ::testing::TestParamInfo<Stack>& param) { return Name(param.param); });

TEST(ResponseLimitTest, ZeroIsRefusedBeforeAnyRequest) {
    Net::HttpClient net;
    EXPECT_THROW(net.MaxResponseContentBufferSize(0), ArgumentOutOfRangeException);
    EXPECT_EQ(net.MaxResponseContentBufferSize(), Net::DefaultResponseLimit);
    auto netRequest = std::make_shared<Net::HttpRequestMessage>(Net::HttpMethod::Get(), Net::Uri("http://127.0.0.1:1/"));
    netRequest->MaxResponseContentBufferSize(0);
    EXPECT_THROW(Await(net.SendAsync(netRequest)), ArgumentOutOfRangeException);

    Web::Http::HttpClient web;
    EXPECT_THROW(web.MaxResponseContentBufferSize(0), ArgumentOutOfRangeException);
    EXPECT_EQ(web.MaxResponseContentBufferSize(), Net::DefaultResponseLimit);
    auto webRequest = std::make_shared<Web::Http::HttpRequestMessage>(Web::Http::HttpMethod::Get(), Net::Uri("http://127.0.0.1:1/"));
    webRequest->MaxResponseContentBufferSize(0);
    EXPECT_THROW(Await(web.SendRequestAsync(webRequest)), ArgumentOutOfRangeException);
}

}  // namespace
