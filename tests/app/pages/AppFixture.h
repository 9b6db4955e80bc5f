#pragma once

// A launched application against the service double: its own data folder, a recording desktop opener, the
// test ad source and a local collect endpoint, with helpers that pump the UI dispatcher until a condition.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/App.h"
#include "app/MainPage.h"
#include "app/Pages/PlayerPage.h"
#include "app/common/Configuration.h"
#include "platform/async/Dispatcher.h"
#include "platform/services/AdSource.h"
#include "platform/services/AnalyticsManager.h"
#include "platform/services/Launcher.h"
#include "platform/storage/ApplicationData.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "servicedouble/CoverPicture.h"
#include "tests/support/AppDouble.h"
#include "tests/support/FormFields.h"

namespace AppTests {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

inline constexpr const char* TrackerId = "UA-424242-1";
inline constexpr const char* ProductId = "9NQUILLORA01";

inline std::filesystem::path RepoRoot() { return QUILLORA_SOURCE_DIR; }

// The configuration every test runs with: the double, and identifiers of our own.
inline void UseTestConfiguration(const ServiceDouble::Server& server) {
    Quillora::Common::Configuration config;
    config.ServiceHost = std::string(ServiceDouble::HostName);
    config.CaFile = server.CaFilePath();
    config.ConnectTo = {server.HttpsConnectTo(), server.HttpConnectTo()};
    config.Tracker = TrackerId;
    config.ApplicationId = ProductId;
    config.AdUnitId = "banner-unit";
    config.InterstitialAdUnitId = "interstitial-unit";
    Quillora::Common::Configuration::SetCurrent(config);
}

// A fresh folder under the system's temporary folder.
inline std::filesystem::path MakeTemporaryFolder(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// An opener that appends each address it is given to a file, one a line.
inline std::filesystem::path WriteRecordingOpener(const std::filesystem::path& folder, const std::filesystem::path& record) {
    const auto script = folder / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Qt's image writers are set up at their first use and torn down at exit in reverse order; set up before the
// double (whose stop at exit must come after them), a cover picture still being served at exit finds them intact.
struct ImageWritersFirst {
    ImageWritersFirst() {
        static const bool done = [] {
            (void)ServiceDouble::CoverPictureReply("/cover/warm-up.jpg");
            (void)ServiceDouble::CoverPictureReply("/cover/warm-up.png");
            return true;
        }();
        (void)done;
    }
};

class AppTest : private ImageWritersFirst, public TestSupport::DoubleTest {
protected:
    void SetUp() override {
        DoubleTest::SetUp();
        UseTestConfiguration(server);
        Markup::AppPackage::Folder((RepoRoot() / "app").string());
        root = MakeTemporaryFolder("quillora-app");
        Platform::Storage::ApplicationData::SetDataRoot(root / "data");
        openerRecord = root / "opened.txt";
        Platform::System::Launcher::Opener(WriteRecordingOpener(root, openerRecord).string());
        ads = std::make_shared<Platform::Advertising::WinRT::UI::TestAdSource>();
        Platform::Advertising::WinRT::UI::AdSource::Current(ads);
        Platform::Analytics::AnalyticsManager::Current().CollectEndpoint(ServiceDouble::Server::BaseAddress() + "collect");
        Window::Current().SetSize({1280, 720});
        Window::Current().Content(nullptr);
    }

    void TearDown() override {
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(10));
        app.reset();
        Platform::Advertising::WinRT::UI::AdSource::Current(nullptr);
        Platform::System::Launcher::Opener(std::nullopt);
        Platform::Analytics::AnalyticsManager::Current().ReportUncaughtExceptions(false);
        Platform::Storage::ApplicationData::SetDataRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        DoubleTest::TearDown();
    }

    static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return Platform::Async::Dispatcher::UI().RunUntil(done, timeout);
    }

    // What the platform does at a launch: a new application object, then its launch notification.
    void Launch(bool prelaunch = false, std::string arguments = {}) {
        app.reset();
        app = std::make_unique<Quillora::App>();
        app->Launch(LaunchActivatedEventArgs(std::move(arguments), prelaunch));
    }

    std::shared_ptr<Frame> RootFrame() const { return std::dynamic_pointer_cast<Frame>(Window::Current().Content()); }

    template <class TPage>
    std::shared_ptr<TPage> Shown() const {
        const auto frame = RootFrame();
        return frame ? frame->Content().try_as<TPage>() : nullptr;
    }

    template <class T>
    static std::shared_ptr<T> Named(FrameworkElement& scope, const char* name) {
        auto found = scope.FindName(name).try_as<T>();
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The root element of a realised container of the grid, or null.
    static std::shared_ptr<FrameworkElement> TileAt(const GridView& grid, std::int32_t index) {
        const auto container = std::dynamic_pointer_cast<ContentControl>(grid.ContainerFromIndex(index));
        return container ? std::dynamic_pointer_cast<FrameworkElement>(container->ContentRoot()) : nullptr;
    }

    // Launches and waits for the main page's first rooms to be realised in the grid.
    std::shared_ptr<Quillora::MainPage> LaunchToFirstBatch() {
        Launch();
        const auto page = Shown<Quillora::MainPage>();
        if (!page) return nullptr;
        const auto grid = Named<GridView>(*page, "DataListGridView");
        EXPECT_TRUE(Pump([&] { return TileAt(*grid, 0) != nullptr && !Quillora::App::ViewModel()->IsLoading(); }));
        return page;
    }

    // The collect hits that have arrived, each as its decoded form fields.
    std::vector<std::map<std::string, std::string>> Hits() const;

    std::unique_ptr<Quillora::App> app;
    std::filesystem::path root;
    std::filesystem::path openerRecord;
    std::shared_ptr<Platform::Advertising::WinRT::UI::TestAdSource> ads;
};

inline std::vector<std::map<std::string, std::string>> AppTest::Hits() const {
    std::vector<std::map<std::string, std::string>> hits;
    for (const auto& request : server.Requests()) {
        if (request.path == "/collect" && request.method == "POST") hits.push_back(TestSupport::FormFields(request.body));
    }
    return hits;
}

}  // namespace AppTests
