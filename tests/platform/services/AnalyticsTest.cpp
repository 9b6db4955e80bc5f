#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"
#include "platform/core/Exceptions.h"
#include "platform/net/NetworkSettings.h"
#include "platform/services/AnalyticsManager.h"
#include "platform/storage/ApplicationData.h"
#include "servicedouble/Server.h"
#include "tests/support/DoubleTest.h"
#include "tests/support/FormFields.h"

using namespace Platform;
using namespace Platform::Analytics;

namespace {

constexpr const char* CollectPath = "/collect";

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's thread is the UI thread, as the program's main thread is.
        Async::Dispatcher::UI().BindToCurrentThread();
        TestSupport::ReachDouble(server);
        root = std::filesystem::temp_directory_path() /
               ("quillora-analytics-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        Storage::ApplicationData::SetDataRoot(root);
        AnalyticsManager::Current().CollectEndpoint(ServiceDouble::Server::BaseAddress() + "collect");
        server.ClearRequests();
    }
    void TearDown() override {
        server.ResetControls();
        AnalyticsManager::Current().ReportUncaughtExceptions(false);
        Storage::ApplicationData::SetDataRoot({});
        std::filesystem::remove_all(root);
    }

    // The collect requests that have arrived, once there are `count` of them.
    std::vector<std::map<std::string, std::string>> Hits(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::map<std::string, std::string>> hits;
        while (std::chrono::steady_clock::now() < deadline) {
            hits.clear();
            for (const auto& request : server.Requests()) {
                if (request.path == CollectPath && request.method == "POST") hits.push_back(TestSupport::FormFields(request.body));
            }
            if (hits.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return hits;
    }

    std::shared_ptr<Tracker> MainTracker() {
        // The first tracker of the process also carries exception hits.
        static const auto tracker = AnalyticsManager::Current().CreateTracker("UA-12345-6");
        return tracker;
    }

    ServiceDouble::Server& server = TestSupport::Double();
    std::filesystem::path root;
};

TEST_F(AnalyticsTest, AScreenViewCarriesPropertyClientAndTheTrackersScreenName) {
    auto tracker = MainTracker();
    tracker->ScreenName("MainPage");
    tracker->Send(HitBuilder::CreateScreenView().Build());

    const auto hits = Hits(1);
    ASSERT_EQ(hits.size(), 1u);
    const auto& hit = hits[0];
    EXPECT_EQ(hit.at("v"), "1");
    EXPECT_EQ(hit.at("tid"), "UA-12345-6");
    EXPECT_EQ(hit.at("t"), "screenview");
    EXPECT_EQ(hit.at("cd"), "MainPage");
    EXPECT_EQ(hit.at("aip"), "1");
    EXPECT_FALSE(hit.at("an").empty());
    EXPECT_TRUE(std::regex_match(hit.at("cid"), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << hit.at("cid");
    // The identifier is the one kept in the local settings.
    const auto stored = Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup(AnalyticsManager::ClientIdKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::get<std::string>(*stored), hit.at("cid"));
}

TEST_F(AnalyticsTest, HitsArriveInTheOrderMadeWithOneClientIdentifier) {
    auto tracker = MainTracker();
    tracker->ScreenName("MainPage");
    tracker->Send(HitBuilder::CreateScreenView().Build());
    tracker->ScreenName("PlayPage");
    tracker->Send(HitBuilder::CreateScreenView().Build());
    tracker->Send(HitBuilder::CreateScreenView("Named").Build());  // a hit's own screen name wins

    const auto hits = Hits(3);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].at("cd"), "MainPage");
    EXPECT_EQ(hits[1].at("cd"), "PlayPage");
    EXPECT_EQ(hits[2].at("cd"), "Named");
    EXPECT_EQ(hits[0].at("cid"), hits[1].at("cid"));
    EXPECT_EQ(hits[1].at("cid"), hits[2].at("cid"));
}

TEST_F(AnalyticsTest, AClientIdentifierAlreadyInTheSettingsIsUsed) {
    Storage::ApplicationData::Current()->LocalSettings()->Values().Insert(AnalyticsManager::ClientIdKey,
                                                                         std::string("5d2b0c1e-0000-4000-8000-000000000001"));
    MainTracker()->Send(HitBuilder::CreateScreenView("MainPage").Build());
    const auto hits = Hits(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].at("cid"), "5d2b0c1e-0000-4000-8000-000000000001");
}

TEST_F(AnalyticsTest, AQueuedHitKeepsTheIdentifierOfTheSettingsCurrentWhenItWasMade) {
    // Replies come late, so the second hit is still queued when the data root moves (as tests move it
    // between launches); its sending must not read, or write into, the settings that are current then.
    server.SetFault(CollectPath, ServiceDouble::Fault{.delay = std::chrono::milliseconds(500)});
    MainTracker()->Send(HitBuilder::CreateScreenView("First").Build());
    MainTracker()->Send(HitBuilder::CreateScreenView("Second").Build());
    const auto stored = Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup(AnalyticsManager::ClientIdKey);
    Storage::ApplicationData::SetDataRoot(root / "moved");

    const auto hits = Hits(2);
    ASSERT_EQ(hits.size(), 2u);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(hits[0].at("cid"), std::get<std::string>(*stored));
    EXPECT_EQ(hits[1].at("cid"), std::get<std::string>(*stored));
    EXPECT_FALSE(Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup(AnalyticsManager::ClientIdKey).has_value());
}

TEST_F(AnalyticsTest, AnEmptyPropertyIdentifierSendsNothing) {
    auto off = AnalyticsManager::Current().CreateTracker("");
    off->ScreenName("MainPage");
    off->Send(HitBuilder::CreateScreenView().Build());
    // Hits go out in order, so once this one has arrived the one before it would have too.
    MainTracker()->Send(HitBuilder::CreateScreenView("Marker").Build());
    const auto hits = Hits(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].at("cd"), "Marker");
    EXPECT_EQ(hits[0].at("tid"), "UA-12345-6");
}

Async::FireAndForget FailLater() {
    co_await Async::CompletedTask();
    throw InvalidOperationException("secret /home/somebody/file.txt");
}

TEST_F(AnalyticsTest, AnErrorEscapingAFireAndForgetOperationIsReportedByItsTypeOnly) {
    MainTracker();
    FailLater();  // switched off: nothing sent
    AnalyticsManager::Current().ReportUncaughtExceptions(true);
    FailLater();
    MainTracker()->Send(HitBuilder::CreateScreenView("Marker").Build());

    const auto hits = Hits(2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].at("t"), "exception");
    EXPECT_EQ(hits[0].at("tid"), "UA-12345-6");
    EXPECT_EQ(hits[0].at("exd"), "Platform::InvalidOperationException");
    EXPECT_EQ(hits[0].at("exf"), "0");
    EXPECT_EQ(hits[1].at("cd"), "Marker");
}

TEST_F(AnalyticsTest, NoHitCarriesMoreThanTheProtocolFieldsItNeeds) {
    AnalyticsManager::Current().ReportUncaughtExceptions(true);
    MainTracker()->ScreenName("MainPage");
    MainTracker()->Send(HitBuilder::CreateScreenView().Build());
    FailLater();
    const std::set<std::string> allowed{"v", "tid", "cid", "t", "ds", "aip", "an", "cd", "exd", "exf"};
    const auto hits = Hits(2);
    ASSERT_EQ(hits.size(), 2u);
    for (const auto& hit : hits) {
        for (const auto& [key, value] : hit) {
            EXPECT_TRUE(allowed.contains(key)) << key;
            EXPECT_EQ(value.find("somebody"), std::string::npos) << key;
        }
    }
}

TEST_F(AnalyticsTest, TheErrorThatEndsTheProcessIsReportedAsFatalBeforeItEnds) {
    // The child is a fresh run of this program with a double of its own; it sends to this one instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body too: it must not replace the parent's values with its own.
    setenv("QUILLORA_TEST_PARENT_CA", server.CaFilePath().c_str(), 0);
    setenv("QUILLORA_TEST_PARENT_CONNECT", server.HttpsConnectTo().c_str(), 0);
    EXPECT_DEATH(
        {
            Net::NetworkSettings::CaFile(std::string(std::getenv("QUILLORA_TEST_PARENT_CA")));
            Net::NetworkSettings::ConnectTo({std::getenv("QUILLORA_TEST_PARENT_CONNECT")});
            MainTracker();
            AnalyticsManager::Current().ReportUncaughtExceptions(true);
            try {
                throw std::out_of_range("index");
            } catch (...) {
                std::terminate();
            }
        },
        "");
    unsetenv("QUILLORA_TEST_PARENT_CA");
    unsetenv("QUILLORA_TEST_PARENT_CONNECT");
    const auto hits = Hits(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].at("t"), "exception");
    EXPECT_EQ(hits[0].at("exd"), "std::out_of_range");
    EXPECT_EQ(hits[0].at("exf"), "1");
}

}  // namespace
