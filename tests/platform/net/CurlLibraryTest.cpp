/*
 * Checks the run-time loading of libcurl and what the HTTP client does without it. Files that
 * cannot serve must be refused by LoadCurlLibrary with a message naming the cause, and the
 * installed library must work through the shared table that Curl() returns. The last test runs in
 * a child process, since it points the loader at an absent file and redirects standard error, and
 * reports its outcome through the exit code.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestException.h"
#include "tests/support/Await.h"
#include "tests/support/LocalServer.h"

namespace {

using namespace std::chrono_literals;
using namespace Platform::Net::Detail;
using Platform::InvalidOperationException;

struct BadLibrary {
    const char* name;
    const char* file;
    const char* cause;  // what the message must name
};

class CurlLibraryRefusalTest : public ::testing::TestWithParam<BadLibrary> {};

TEST_P(CurlLibraryRefusalTest, NamesWhyTheLibraryCannotServe) {
    const auto& c = GetParam();
    try {
        LoadCurlLibrary(c.file);
        FAIL() << c.name << ": loaded";
    } catch (const InvalidOperationException& e) {
        const std::string message = e.what();
        // A match at position 0 is the only one possible here, so the message must begin with this
        // text.
        EXPECT_EQ(message.rfind("The network library could not be loaded: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CurlLibraryRefusalTest,
                         ::testing::Values(BadLibrary{"absent", "libcurl-absent.so.9", "libcurl-absent.so.9"},
                                           // a real library, without libcurl's functions
                                           BadLibrary{"another", "libz.so.1", "has no curl_version_info"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CurlLibraryTest, TheInstalledLibraryServesThroughItsFunctions) {
    const auto& curl = Curl();
    const auto* version = curl.version_info(CURLVERSION_NOW);
    ASSERT_NE(version, nullptr);
    // The number holds one byte each for major, minor and patch: 0x075500 is 7.85.0, the release
    // that brought CURLOPT_PROTOCOLS_STR, used below.
    EXPECT_GE(version->version_num, 0x075500u);
    CURL* easy = curl.easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"), CURLE_OK);
    curl.easy_cleanup(easy);
    EXPECT_STRNE(curl.easy_strerror(CURLE_COULDNT_CONNECT), "");
    EXPECT_EQ(&Curl(), &curl) << "loaded once";
}

// In a process of its own, whose libcurl cannot be loaded: every request fails at once naming the cause, which
// also reaches standard error once; the client keeps answering.
TEST(CurlLibraryTest, WithoutItsLibraryEveryRequestFailsNamingTheCause) {
    // The threadsafe style starts the test program afresh for the child, so a libcurl already
    // loaded by earlier tests is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 means that all expectations held, 1 that a message or the report differed, and 2
    // that standard error could not be redirected. Only 0 passes.
    EXPECT_EXIT(
        {
            // Standard error into a file, to count the reports.
            std::FILE* errors = std::tmpfile();
            const int kept = ::dup(STDERR_FILENO);
            if (!errors || kept < 0 || ::dup2(::fileno(errors), STDERR_FILENO) < 0) std::_Exit(2);
            UseCurlLibraryFile("libcurl-absent.so.9");
            TestSupport::LocalServer server;
            Platform::Net::HttpClient client;
            std::string messages[2];
            for (auto& message : messages) {
                // Two requests are made to show that the second fails with the same text. A
                // request that succeeds leaves its message empty, which fails the check below. The
                // file holds that text and one line break only if the cause was reported once for
                // both.
                try {
                    TestSupport::Await(client.GetStringAsync(server.Url("/status/200")), 10s);
                } catch (const Platform::Net::HttpRequestException& e) {
                    message = e.what();
                }
            }
            std::fflush(stderr);
            ::dup2(kept, STDERR_FILENO);
            std::string written;
            std::rewind(errors);
            for (int c; (c = std::fgetc(errors)) != EOF;) written.push_back(static_cast<char>(c));
            const bool named = messages[0].rfind("The network library could not be loaded: ", 0) == 0 &&
                               messages[0].find("libcurl-absent.so.9") != std::string::npos;
            if (!named || messages[1] != messages[0] || written != messages[0] + "\n") {
                // Standard error is restored by now, so this reaches the test's output and not the
                // temporary file.
                std::fprintf(stderr, "first: %s, second: %s, standard error: %s\n", messages[0].c_str(), messages[1].c_str(),
                             written.c_str());
                // Ends the child at once, without running static destructors or exit handlers.
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
