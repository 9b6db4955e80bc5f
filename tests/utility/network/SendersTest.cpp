/*
 * Runs the two HTTP sender classes against a local server and a service double, and pins down
 * where they differ in reporting failure. The main table crosses each sender with each situation:
 * the sender is looked up by name, its task is pumped to the end, and the result is compared with
 * either an expected record or an expected exception. HttpRequestSender keeps an error status and
 * its body and marks failed exchanges with -1, while APIHelper turns both into 400. The remaining
 * tests look at the bodies sent, text decoding, cancelled tokens and null requests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/NetworkSettings.h"
#include "servicedouble/Server.h"
#include "tests/support/Await.h"
#include "tests/support/DoubleTest.h"
#include "tests/support/LocalServer.h"
#include "utility/network/APIHelper.h"
#include "utility/network/HttpRequestSender.h"

using namespace Platform;
using Halvo::Utils::Network::HttpRequestSender;
using Halvo::Utils::UWP::Network::APIHelper;
using Record = std::shared_ptr<Halvo::API::CommonRespMsg>;

namespace {

using TestSupport::Await;
using TestSupport::LocalServer;
using TestSupport::Pump;

using Call = std::function<Async::Task<Record>(std::string url, Async::CancellationToken token)>;

// Exercises the form encoding: the space becomes "+", "é" becomes %C3%A9 and "&" becomes %26,
// while "b" before "a" would reveal any sorting.
const std::vector<std::pair<std::string, std::string>> FormPairs{{"b", "x y"}, {"a", "é&"}};

// Every sender of both classes, by name.
const std::map<std::string, Call>& Senders() {
    // Built on the first call and then shared. The lambdas fix the body where there is one, so
    // each sender fits the one Call signature and a case needs only the key.
    static const std::map<std::string, Call> senders{
        {"HrsGet", [](std::string url, auto token) { return HttpRequestSender::SendGetRequestAsync(url, token); }},
        {"HrsPostForm",
         [](std::string url, auto token) { return HttpRequestSender::SendPostRequestAsync(url, FormPairs, token); }},
        {"HrsPostRaw",
         [](std::string url, auto token) { return HttpRequestSender::SendPostRequestAsync(url, std::string("raw é"), token); }},
        {"HrsDelete", [](std::string url, auto token) { return HttpRequestSender::SendDeleteRequestAsync(url, token); }},
        {"HrsPut",
         [](std::string url, auto token) { return HttpRequestSender::SendPutRequestAsync(url, std::string("put é"), token); }},
        {"ApiGet", [](std::string url, auto token) { return APIHelper::SendGetRequestAsync(url, token); }},
        {"ApiPostForm", [](std::string url, auto token) { return APIHelper::SendPostRequestAsync(url, FormPairs, token); }},
        {"ApiPostRaw",
         [](std::string url, auto token) { return APIHelper::SendPostRequestAsync(url, std::string("raw é"), token); }},
    };
    return senders;
}

enum class Situation {
    Status200,
    Status204,
    Status404,
    Status500,
    BrokenTransfer,
    Refused,
    NotAUri,
    CancelledBefore,
    CancelledDuring
};

// What a returned record must hold. An empty messageHolds asks for nothing, since find of an empty
// string yields 0, not npos.
struct Recorded {
    int code;
    bool hasMessage;
    std::string jsonSrc;
    std::string messageHolds = {};
};
enum class Fails { TaskCanceled, Format };
using Outcome = std::variant<Recorded, Fails>;

struct SenderCase {
    std::string sender;
    Situation situation;
    Outcome expected;
};

std::string Name(Situation s) {
    switch (s) {
    case Situation::Status200: return "Status200";
    case Situation::Status204: return "Status204";
    case Situation::Status404: return "Status404";
    case Situation::Status500: return "Status500";
    case Situation::BrokenTransfer: return "BrokenTransfer";
    case Situation::Refused: return "Refused";
    case Situation::NotAUri: return "NotAUri";
    case Situation::CancelledBefore: return "CancelledBefore";
    case Situation::CancelledDuring: return "CancelledDuring";
    }
    return "?";
}

class SenderErrorTableTest : public ::testing::TestWithParam<SenderCase> {
protected:
    // GoogleTest builds a new fixture for each case, so each one has its own server.
    LocalServer server;
};

TEST_P(SenderErrorTableTest, EndsAsTheSenderSays) {
    const auto& c = GetParam();
    Async::CancellationTokenSource source;
    std::string url;
    switch (c.situation) {
    case Situation::Status200: url = server.Url("/status/200"); break;
    case Situation::Status204: url = server.Url("/status/204"); break;
    case Situation::Status404: url = server.Url("/status/404"); break;
    case Situation::Status500: url = server.Url("/status/500"); break;
    case Situation::BrokenTransfer: url = server.Url("/truncated"); break;
    case Situation::Refused: url = LocalServer::RefusedUrl(); break;
    case Situation::NotAUri: url = "not a uri"; break;
    // Cancelled before the sender is called, so the token is already cancelled when the request
    // would start.
    case Situation::CancelledBefore: url = server.Url("/status/200"), source.Cancel(); break;
    case Situation::CancelledDuring: url = server.Url("/slow"); break;
    }
    auto task = Senders().at(c.sender)(url, source.Token());
    if (c.situation == Situation::CancelledDuring) {
        // The task must still be running after 100 ms; otherwise the cancellation below would come
        // after the reply and test nothing.
        EXPECT_FALSE(Pump(task, std::chrono::milliseconds(100)));
        source.Cancel();
    }
    // Stops the case if the task has not ended, so Get below is only called on a finished task.
    ASSERT_TRUE(Pump(task, std::chrono::seconds(10)));

    if (const auto* recorded = std::get_if<Recorded>(&c.expected)) {
        const auto record = task.Get();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->ResponseCode(), recorded->code);
        EXPECT_EQ(!record->RequestErrorMsg().empty(), recorded->hasMessage) << record->RequestErrorMsg();
        EXPECT_NE(record->RequestErrorMsg().find(recorded->messageHolds), std::string::npos) << record->RequestErrorMsg();
        EXPECT_EQ(record->JsonSrc(), recorded->jsonSrc);
        // Leaving here matters: std::get<Fails> below would throw bad_variant_access on a Recorded
        // outcome.
        return;
    }
    switch (std::get<Fails>(c.expected)) {
    case Fails::TaskCanceled: EXPECT_THROW(task.Get(), TaskCanceledException); break;
    case Fails::Format: EXPECT_THROW(task.Get(), FormatException); break;
    }
}

const Recorded Ok200{200, false, "status 200"};
const Recorded Ok204{204, false, ""};

// Five senders by nine situations give 45 cases. The senders differ only in how they treat a
// malformed URI.
std::vector<SenderCase> HttpRequestSenderCases() {
    std::vector<SenderCase> cases;
    for (const std::string sender : {"HrsGet", "HrsPostForm", "HrsPostRaw", "HrsDelete", "HrsPut"}) {
        // These two turn the URI parse error into a -1 record. In the other three the
        // FormatException must surface from the task's Get and not from the call that starts the
        // send, because that call stands outside the EXPECT_THROW.
        const bool catchesParseErrors = sender == "HrsGet" || sender == "HrsPostForm";
        cases.push_back({sender, Situation::Status200, Ok200});
        cases.push_back({sender, Situation::Status204, Ok204});
        // No success check: the status and the body are kept.
        cases.push_back({sender, Situation::Status404, Recorded{404, false, "status 404"}});
        cases.push_back({sender, Situation::Status500, Recorded{500, false, "status 500"}});
        // A body that breaks off ends like a connection that was refused: -1, a message and no
        // partial text.
        cases.push_back({sender, Situation::BrokenTransfer, Recorded{-1, true, ""}});
        cases.push_back({sender, Situation::Refused, Recorded{-1, true, ""}});
        cases.push_back({sender, Situation::NotAUri,
                         catchesParseErrors ? Outcome(Recorded{-1, true, "", "Invalid URI"}) : Outcome(Fails::Format)});
        // The facility raises the cancelled-task error, which every sender lets through.
        cases.push_back({sender, Situation::CancelledBefore, Fails::TaskCanceled});
        cases.push_back({sender, Situation::CancelledDuring, Fails::TaskCanceled});
    }
    return cases;
}

// Three senders by nine situations give 27 cases. The failures that end in a record carry 400, so
// only the message tells a 404 from a 500 or a bad URI.
std::vector<SenderCase> APIHelperCases() {
    std::vector<SenderCase> cases;
    for (const std::string sender : {"ApiGet", "ApiPostForm", "ApiPostRaw"}) {
        cases.push_back({sender, Situation::Status200, Ok200});
        cases.push_back({sender, Situation::Status204, Ok204});
        // The success check fails: 400 whatever the status, the body not read.
        cases.push_back({sender, Situation::Status404, Recorded{400, true, "", "404"}});
        cases.push_back({sender, Situation::Status500, Recorded{400, true, "", "500"}});
        cases.push_back({sender, Situation::BrokenTransfer, Recorded{400, true, ""}});
        cases.push_back({sender, Situation::Refused, Recorded{400, true, ""}});
        // Only the raw post lets the parse error out as a FormatException; the other two record
        // it.
        cases.push_back({sender, Situation::NotAUri,
                         sender == "ApiPostRaw" ? Outcome(Fails::Format) : Outcome(Recorded{400, true, "", "Invalid URI"})});
        cases.push_back({sender, Situation::CancelledBefore, Fails::TaskCanceled});
        cases.push_back({sender, Situation::CancelledDuring, Fails::TaskCanceled});
    }
    return cases;
}

// Gives names such as HrsGet_Status404. GoogleTest requires each name in a suite to be unique, and
// neither table repeats a sender with the same situation.
std::string CaseName(const ::testing::TestParamInfo<SenderCase>& info) {
    return info.param.sender + "_" + Name(info.param.situation);
}

INSTANTIATE_TEST_SUITE_P(HttpRequestSender, SenderErrorTableTest, ::testing::ValuesIn(HttpRequestSenderCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(APIHelper, SenderErrorTableTest, ::testing::ValuesIn(APIHelperCases()), CaseName);

class SendersTest : public ::testing::Test {
protected:
    LocalServer server;
};

// The echo address sends the request body back, so JsonSrc shows what went over the wire. Each
// Await finishes before the next send, which keeps the log in the order of the calls.
TEST_F(SendersTest, RequestsGoOutAsEachSenderBuildsThem) {
    const std::string url = server.Url("/echo");
    EXPECT_EQ(Await(HttpRequestSender::SendPostRequestAsync(url, FormPairs, {}))->JsonSrc(), "b=x+y&a=%C3%A9%26");
    EXPECT_EQ(Await(HttpRequestSender::SendPostRequestAsync(url, std::string("raw é"), {}))->JsonSrc(), "raw é");
    EXPECT_EQ(Await(HttpRequestSender::SendPutRequestAsync(url, std::string("put é"), {}))->JsonSrc(), "put é");
    EXPECT_EQ(Await(APIHelper::SendPostRequestAsync(url, FormPairs, {}))->JsonSrc(), "b=x+y&a=%C3%A9%26");
    EXPECT_EQ(Await(APIHelper::SendPostRequestAsync(url, std::string("raw é"), {}))->JsonSrc(), "raw é");

    const auto log = server.Log();
    // Must stop here on a mismatch: the loop indexes the five expected entries by the length of
    // the log.
    ASSERT_EQ(log.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected{{"POST", "application/x-www-form-urlencoded"},
                                                                    {"POST", "text/plain; charset=utf-8"},
                                                                    {"PUT", "text/plain; charset=utf-8"},
                                                                    {"POST", "application/x-www-form-urlencoded"},
                                                                    {"POST", "text/plain; charset=utf-8"}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].method, expected[i].first) << i;
        const auto type = log[i].headers.find("Content-Type");
        ASSERT_NE(type, log[i].headers.end()) << i;
        // Media types and charset names ignore letter case, so "UTF-8" is as good as "utf-8".
        EXPECT_TRUE(Net::Detail::EqualsIgnoreCase(type->second, expected[i].second)) << i << ": " << type->second;
    }
}

TEST_F(SendersTest, EachStackDecodesTheBodyItsOwnWay) {
    // The general facility follows the declared charset; the platform stack reads UTF-8 whatever is declared.
    EXPECT_EQ(Await(HttpRequestSender::SendGetRequestAsync(server.Url("/latin1"), {}))->JsonSrc(), "café £5");
    // In Latin-1 "é" is the byte E9 and "£" is A3. Neither is valid UTF-8 here, so each becomes
    // U+FFFD, the bytes EF BF BD. The "5" is a separate literal because \xBD5 would be read as one
    // hex escape.
    EXPECT_EQ(Await(APIHelper::SendGetRequestAsync(server.Url("/latin1"), {}))->JsonSrc(),
              "caf\xEF\xBF\xBD \xEF\xBF\xBD"
              "5");

    // A body the facility cannot decode keeps the status beside the message.
    const auto unreadable = Await(HttpRequestSender::SendGetRequestAsync(server.Url("/unknown-charset"), {}));
    EXPECT_EQ(unreadable->ResponseCode(), 200);
    EXPECT_FALSE(unreadable->RequestErrorMsg().empty());
    EXPECT_EQ(unreadable->JsonSrc(), "");
    // This stack ignores the declared charset, so the same reply is read as plain text.
    EXPECT_EQ(Await(APIHelper::SendGetRequestAsync(server.Url("/unknown-charset"), {}))->JsonSrc(), "x");
}

TEST_F(SendersTest, SendRequestOfEitherClassFailsOnATokenCancelledBeforehand) {
    Async::CancellationTokenSource source;
    source.Cancel();
    auto general = std::make_shared<Net::HttpRequestMessage>(Net::HttpMethod::Get(), Net::Uri(server.Url("/status/200")));
    EXPECT_THROW(Await(HttpRequestSender::SendRequest(general, source.Token())), TaskCanceledException);
    auto web = std::make_shared<Web::Http::HttpRequestMessage>(Web::Http::HttpMethod::Get(), Net::Uri(server.Url("/status/200")));
    EXPECT_THROW(Await(APIHelper::SendRequest(web, source.Token())), TaskCanceledException);
    // Neither request reached the server: a token cancelled beforehand stops the send before
    // anything goes out.
    EXPECT_TRUE(server.Log().empty());

    // A null request is an ordinary error, so it ends in a record.
    const auto none = Await(HttpRequestSender::SendRequest(nullptr, {}));
    EXPECT_EQ(none->ResponseCode(), -1);
    EXPECT_FALSE(none->RequestErrorMsg().empty());
    EXPECT_EQ(Await(APIHelper::SendRequest(nullptr, {}))->ResponseCode(), 400);
}

// Both senders over HTTPS to the service double, by its host name, with its faults.
class SendersOverTheDoubleTest : public TestSupport::DoubleTest {
protected:
    void TearDown() override {
        // The base teardown runs first, then the settings are reset so that they do not carry over
        // to later tests.
        DoubleTest::TearDown();
        Net::NetworkSettings::Reset();
    }

    // Drops the first character of the path before joining it to the base address. SetFault below
    // takes the path whole.
    const std::string url = ServiceDouble::Server::BaseAddress() + std::string(ServiceDouble::RegionListPath).substr(1);
};

TEST_F(SendersOverTheDoubleTest, RepliesAndFaultsEndAsEachSenderSays) {
    const auto general = Await(HttpRequestSender::SendGetRequestAsync(url, {}));
    EXPECT_EQ(general->ResponseCode(), 200);
    EXPECT_TRUE(general->JsonSrc().starts_with("{\"tabs\":")) << general->JsonSrc().substr(0, 40);
    const auto web = Await(APIHelper::SendGetRequestAsync(url, {}));
    EXPECT_EQ(web->ResponseCode(), 200);
    EXPECT_EQ(web->JsonSrc(), general->JsonSrc());

    // The fault stays in force for both sends: one reports 500 as it is, the other turns the same
    // reply into 400.
    server.SetFault(std::string(ServiceDouble::RegionListPath), ServiceDouble::Fault{.status = 500});
    EXPECT_EQ(Await(HttpRequestSender::SendGetRequestAsync(url, {}))->ResponseCode(), 500);
    EXPECT_EQ(Await(APIHelper::SendGetRequestAsync(url, {}))->ResponseCode(), 400);

    server.SetFault(std::string(ServiceDouble::RegionListPath), ServiceDouble::Fault{.body = ServiceDouble::BodyFault::Broken});
    const auto broken = Await(HttpRequestSender::SendGetRequestAsync(url, {}));
    EXPECT_EQ(broken->ResponseCode(), -1);
    EXPECT_FALSE(broken->RequestErrorMsg().empty());
    EXPECT_EQ(Await(APIHelper::SendGetRequestAsync(url, {}))->ResponseCode(), 400);
    // Three rounds of two sends make six, so no sender tries again after a fault.
    EXPECT_EQ(server.Requests().size(), 6u);
}

}  // namespace
