/*
 * Sends analytics hits to a local double of the collect service and checks the form fields that
 * arrive. Send() only queues a hit, so the tests wait in CollectHits() until enough requests have
 * come in. The manager, the main tracker, the double and the data root are shared by the process,
 * so the fixtures point them at the test's own folder and address and undo the settings
 * afterwards. The death test spans two processes: environment variables lead the child to the
 * parent's double and folder, and the parent checks what the child sent.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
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

// The collect requests that have arrived, once there are `count` of them.
std::vector<std::map<std::string, std::string>> CollectHits(ServiceDouble::Server& server, std::size_t count) {
    // When time runs out the hits found so far are returned without a failure, so callers assert
    // the size before they index.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::map<std::string, std::string>> hits;
    while (std::chrono::steady_clock::now() < deadline) {
        // Every pass reads the double's whole list again; without this a hit would be counted once
        // per pass.
        hits.clear();
        for (const auto& request : server.Requests()) {
            if (request.path == CollectPath && request.method == "POST") hits.push_back(TestSupport::FormFields(request.body));
        }
        // More than `count` may be returned, so an exact size check also catches a surplus hit
        // that has already arrived.
        if (hits.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return hits;
}

std::shared_ptr<Tracker> MainTracker() {
    // The first tracker of the process also carries exception hits.
    static const auto tracker = AnalyticsManager::Current().CreateTracker("UA-12345-6");
    // The same tracker serves the whole process, so a screen name set in one test is still there
    // in the next. Tests that depend on the name set it or pass one with the hit.
    return tracker;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's thread is the UI thread, as the program's main thread is.
        Async::Dispatcher::UI().BindToCurrentThread();
        TestSupport::ReachDouble(server);
        // The process id and the test's name keep runs at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("quillora-analytics-" + std::to_string(getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left this folder behind, and a client
        // identifier in it would be picked up.
        std::filesystem::remove_all(root);
        Storage::ApplicationData::SetDataRoot(root);
        AnalyticsManager::Current().CollectEndpoint(ServiceDouble::Server::BaseAddress() + "collect");
        // The double outlives the test, so requests from earlier tests would otherwise be counted
        // here.
        server.ClearRequests();
    }
    void TearDown() override {
        // Lifts any fault a test has set, such as a delayed reply, before the next test uses the
        // double.
        server.ResetControls();
        AnalyticsManager::Current().ReportUncaughtExceptions(false);
        // The data root moves away before its folder is deleted.
        Storage::ApplicationData::SetDataRoot({});
        std::filesystem::remove_all(root);
    }

    std::vector<std::map<std::string, std::string>> Hits(std::size_t count) { return CollectHits(server, count); }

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
    // A random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(
        std::regex_match(hit.at("cid"), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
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
    // The tracker's name had already changed to "PlayPage" when the hits were collected, so each
    // hit must take its name at Send() and not when it goes out.
    EXPECT_EQ(hits[0].at("cd"), "MainPage");
    EXPECT_EQ(hits[1].at("cd"), "PlayPage");
    EXPECT_EQ(hits[2].at("cd"), "Named");
    EXPECT_EQ(hits[0].at("cid"), hits[1].at("cid"));
    EXPECT_EQ(hits[1].at("cid"), hits[2].at("cid"));
}

TEST_F(AnalyticsTest, AClientIdentifierAlreadyInTheSettingsIsUsed) {
    // Stored before the first hit under this data root, so the manager finds an identifier and has
    // no need to make one.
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
    // Has to be read before the root moves, since Current() then leads to the other settings. It
    // also shows that Send() has stored the identifier by the time it returns.
    const auto stored = Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup(AnalyticsManager::ClientIdKey);
    Storage::ApplicationData::SetDataRoot(root / "moved");

    const auto hits = Hits(2);
    ASSERT_EQ(hits.size(), 2u);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(hits[0].at("cid"), std::get<std::string>(*stored));
    EXPECT_EQ(hits[1].at("cid"), std::get<std::string>(*stored));
    // Nothing was made under the new root, so a late sending that wrote an identifier there would
    // show up here.
    EXPECT_FALSE(
        Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup(AnalyticsManager::ClientIdKey).has_value());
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
    // Makes this a coroutine. Without it the throw would be an ordinary exception reaching the
    // caller; this way nobody awaits the result and the error counts as uncaught.
    co_await Async::CompletedTask();
    // The message holds a path with a name in it, so the tests can tell whether any of it gets
    // into a hit.
    throw InvalidOperationException("secret /home/somebody/file.txt");
}

TEST_F(AnalyticsTest, AnErrorEscapingAFireAndForgetOperationIsReportedByItsTypeOnly) {
    // Exception hits travel on the first tracker, so it has to exist before anything fails.
    MainTracker();
    FailLater();  // switched off: nothing sent
    AnalyticsManager::Current().ReportUncaughtExceptions(true);
    FailLater();
    MainTracker()->Send(HitBuilder::CreateScreenView("Marker").Build());

    const auto hits = Hits(2);
    // Had the failure before the switch been sent, it would have arrived ahead of these and made
    // three.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].at("t"), "exception");
    EXPECT_EQ(hits[0].at("tid"), "UA-12345-6");
    EXPECT_EQ(hits[0].at("exd"), "Platform::InvalidOperationException");
    // "0" because the program carries on after this error; the death test expects "1".
    EXPECT_EQ(hits[0].at("exf"), "0");
    EXPECT_EQ(hits[1].at("cd"), "Marker");
}

TEST_F(AnalyticsTest, NoHitCarriesMoreThanTheProtocolFieldsItNeeds) {
    AnalyticsManager::Current().ReportUncaughtExceptions(true);
    MainTracker()->ScreenName("MainPage");
    MainTracker()->Send(HitBuilder::CreateScreenView().Build());
    FailLater();
    // A field added to the hits has to be added here too, or this test fails.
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

// The death test's child is a fresh run of this program from the test's start, and it dies leaving nothing
// it made behind only if it makes nothing: it sends to the parent's double and keeps its settings in the
// parent's folder, both named in its environment.
class AnalyticsDeathTest : public ::testing::Test {
protected:
    static constexpr const char* ParentCa = "QUILLORA_TEST_PARENT_CA";
    static constexpr const char* ParentConnect = "QUILLORA_TEST_PARENT_CONNECT";
    static constexpr const char* ParentRoot = "QUILLORA_TEST_PARENT_ROOT";

    void SetUp() override {
        // In this style the child runs the program again and reaches the statement through
        // SetUp(), so SetUp() has to work in both processes.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Async::Dispatcher::UI().BindToCurrentThread();
        // Only the parent finds this variable unset: it sets it below and the child inherits it.
        if (!std::getenv(ParentRoot)) {
            server = &TestSupport::Double();
            server->ClearRequests();
            // mkdtemp replaces the X's in place, so it needs a writable string, and the text is
            // the folder's real name only after the call.
            std::string pattern = (std::filesystem::temp_directory_path() / "quillora-analytics-XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            root = pattern;
            ::setenv(ParentCa, server->CaFilePath().c_str(), 1);
            ::setenv(ParentConnect, server->HttpsConnectTo().c_str(), 1);
            ::setenv(ParentRoot, root.c_str(), 1);
            pattern = (std::filesystem::temp_directory_path() / "quillora-analytics-child-XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            childTemporary = pattern;
            // Copied into a string before setenv replaces the variable, as the pointer from getenv
            // may not survive that.
            if (const char* previous = std::getenv("TMPDIR")) previousTemporary = previous;
            ::setenv("TMPDIR", childTemporary.c_str(), 1);
        }
        // From here on both processes do the same. The variables are set by now, either just above
        // or by the parent.
        Net::NetworkSettings::CaFile(std::string(std::getenv(ParentCa)));
        Net::NetworkSettings::ConnectTo({std::getenv(ParentConnect)});
        Storage::ApplicationData::SetDataRoot(std::getenv(ParentRoot));
        AnalyticsManager::Current().CollectEndpoint(ServiceDouble::Server::BaseAddress() + "collect");
    }
    // The parent's only: the child does not come back from the statement.
    void TearDown() override {
        AnalyticsManager::Current().ReportUncaughtExceptions(false);
        Storage::ApplicationData::SetDataRoot({});
        // Left in place, these would make a later fixture in this process take itself for the
        // child.
        for (const char* name : {ParentCa, ParentConnect, ParentRoot}) ::unsetenv(name);
        if (previousTemporary) {
            ::setenv("TMPDIR", previousTemporary->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        // Takes any deletion error, so that cleaning up does not throw.
        std::error_code ignored;
        for (const auto& folder : {root, childTemporary}) {
            // A path is still empty if SetUp() stopped at a failed assertion.
            if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
        }
    }

    // Stays null in the child, which makes no double of its own.
    ServiceDouble::Server* server = nullptr;
    std::filesystem::path root;
    std::filesystem::path childTemporary;
    std::optional<std::string> previousTemporary;
};

TEST_F(AnalyticsDeathTest, TheErrorThatEndsTheProcessIsReportedAsFatalBeforeItEnds) {
    // Only the child runs this block. The parent waits for its death, so the hit must have been
    // sent before the process ended.
    EXPECT_DEATH(
        {
            MainTracker();
            AnalyticsManager::Current().ReportUncaughtExceptions(true);
            try {
                throw std::out_of_range("index");
            } catch (...) {
                // Called inside the handler, while the exception is still current, so the
                // terminate handler can find out its type.
                std::terminate();
            }
        },
        "");
    ASSERT_NE(server, nullptr);
    const auto hits = CollectHits(*server, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].at("t"), "exception");
    EXPECT_EQ(hits[0].at("exd"), "std::out_of_range");
    EXPECT_EQ(hits[0].at("exf"), "1");
    // The child's temporary directory is a folder of the parent's: whatever it made there, it left behind.
    EXPECT_TRUE(std::filesystem::is_empty(childTemporary));
}

}  // namespace
