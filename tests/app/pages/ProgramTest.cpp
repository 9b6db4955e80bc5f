#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/app/pages/AppFixture.h"
#include "tests/support/ChildProcess.h"

namespace AppTests {
namespace {

// The quillora program as a child process against the double, in a data folder of the test's.
class ProgramTest : private ImageWritersFirst, public TestSupport::AppDoubleTest {
protected:
    void SetUp() override {
        AppDoubleTest::SetUp();
        root = MakeTemporaryFolder("quillora-program");
        record = root / "opened.txt";
        opener = WriteRecordingOpener(root, record);
    }
    void TearDown() override {
        TestSupport::KillChild(child);
        Platform::Storage::ApplicationData::SetDataRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        AppDoubleTest::TearDown();
    }

    void Start() {
        std::vector<std::string> arguments = {QUILLORA_PROGRAM,
                                              "--headless",
                                              "--service-host=" + std::string(ServiceDouble::HostName),
                                              "--ca-file=" + server.CaFilePath(),
                                              "--connect-to=" + server.HttpsConnectTo() + "," + server.HttpConnectTo(),
                                              std::string("--application-id=") + ProductId};
        std::vector<std::string> environment = {"QUILLORA_DATA_ROOT=" + (root / "data").string(),
                                                "QUILLORA_OPENER=" + opener.string(), "QUILLORA_TRACKER="};
        ASSERT_EQ(TestSupport::SpawnChild(child, QUILLORA_PROGRAM, arguments,
                                          TestSupport::ChildEnvironment(environment, {"QUILLORA_"})),
                  0);
    }

    // The review counter as the program left it on disk, if any.
    std::optional<std::int32_t> Counter() {
        Platform::Storage::ApplicationData::SetDataRoot(root / "data");  // a fresh read of the settings file
        const auto value = Platform::Storage::ApplicationData::Current()->LocalSettings()->Values().Lookup("open");
        if (!value) return std::nullopt;
        return std::get<std::int32_t>(*value);
    }

    static bool WaitFor(const std::function<bool()>& done) { return TestSupport::WaitFor(done); }

    bool CatalogueRequested() const {
        for (const auto& request : server.Requests()) {
            if (request.path == ServiceDouble::ShowbizPath) return true;
        }
        return false;
    }

    std::filesystem::path root, record, opener;
    pid_t child = -1;
};

TEST_F(ProgramTest, RunsHeadlessAgainstTheServiceAndItsSettingsSurviveAKill) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return Counter() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return CatalogueRequested(); }));  // the view model's first load, from the page's bindings
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = -1;
    EXPECT_EQ(Counter(), 1);

    server.ClearRequests();
    Start();
    ASSERT_TRUE(WaitFor([&] { return Counter() == 2 && ReadLines(record).size() == 1; }));
    EXPECT_EQ(ReadLines(record).front(), std::string("ms-windows-store://review/?ProductId=") + ProductId);
    ASSERT_TRUE(WaitFor([&] { return CatalogueRequested(); }));

    ::kill(child, SIGTERM);  // a polite stop ends it cleanly
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    child = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The media engine and the libraries it brings are mapped when a room opens, not for the first screen.
TEST_F(ProgramTest, TheFirstScreenMapsNoMediaLibrary) {
    Start();
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& request : server.Requests()) {
            if (ServiceDouble::IsCoverPath(request.path)) return true;  // tiles of the first batch are realised
        }
        return false;
    }));
    std::ifstream maps("/proc/" + std::to_string(child) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    ASSERT_NE(mapped.find("/libcurl.so"), std::string::npos) << "the program's maps were not read";
    for (const char* library : {"/libmpv.so", "/libavcodec.so", "/libavformat.so"}) {
        EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is mapped";
    }
}

}  // namespace
}  // namespace AppTests
