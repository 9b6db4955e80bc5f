/*
 * Checks the run-time loading of libmpv from both sides. A file that cannot serve makes
 * LoadMpvLibrary throw an InvalidOperationException that names the cause, and the table of such
 * files feeds one parameterised test. The last test takes the shared function table from Mpv() and
 * drives a real core with it, so it needs a usable libmpv on the machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/media/MpvLibrary.h"

using Platform::InvalidOperationException;
using namespace Platform::Media::Playback::Detail;

namespace {

struct BadLibrary {
    const char* name;
    const char* file;
    const char* cause;  // what the message must name
};

class MpvLibraryRefusalTest : public ::testing::TestWithParam<BadLibrary> {};

TEST_P(MpvLibraryRefusalTest, NamesWhyTheLibraryCannotServe) {
    const auto& c = GetParam();
    try {
        LoadMpvLibrary(c.file);
        FAIL() << c.name << ": loaded";
    } catch (const InvalidOperationException& e) {
        const std::string message = e.what();
        // rfind from position 0 can match only at the very start, so this is a starts-with check.
        EXPECT_EQ(message.rfind("The media player could not be loaded: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MpvLibraryRefusalTest,
                         ::testing::Values(BadLibrary{"absent", "libmpv-absent.so.9", "libmpv-absent.so.9"},
                                           // a real library, without the player's functions
                                           BadLibrary{"another", "libz.so.1", "has no mpv_client_api_version"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MpvLibraryTest, TheInstalledLibraryServesACoreThroughItsFunctions) {
    const auto& mpv = Mpv();
    // The major version sits above the low 16 bits: 2.1 is 0x20001 and shifts to 2. A differing
    // minor version passes.
    EXPECT_EQ(mpv.client_api_version() >> 16, MPV_CLIENT_API_VERSION >> 16);
    EXPECT_STRNE(mpv.error_string(MPV_ERROR_NOMEM), "");

    mpv_handle* core = mpv.create();
    ASSERT_NE(core, nullptr);
    // Set before initialize, so that start-up reads no configuration files and video goes to no
    // window.
    EXPECT_GE(mpv.set_option_string(core, "config", "no"), 0);
    EXPECT_GE(mpv.set_option_string(core, "vo", "null"), 0);
    ASSERT_GE(mpv.initialize(core), 0);
    int idle = 0;
    // MPV_FORMAT_FLAG writes a whole int, so the target must not be a bool.
    ASSERT_GE(mpv.get_property(core, "idle-active", MPV_FORMAT_FLAG, &idle), 0);
    EXPECT_EQ(idle, 1);  // nothing loaded yet
    mpv.terminate_destroy(core);
    EXPECT_EQ(&Mpv(), &mpv) << "loaded once";
}

}  // namespace
