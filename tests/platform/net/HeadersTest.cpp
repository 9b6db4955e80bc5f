/*
 * Checks the header collections, the request contents and the response status of the HTTP layer,
 * without any network traffic. Tables of header values run through one test that expects Add
 * either to store the value or to throw and store nothing. Other tables cover finding the charset
 * in a media type and decoding bytes by it. The remaining tests cover joining values for the wire,
 * encoding text and forms into bytes, and turning a failed status into an exception.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpContent.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/HttpResponseMessage.h"

using namespace Platform;
using namespace Platform::Net;

namespace {

struct HeaderCase {
    std::string name;
    std::string value;
    // Whether Add must accept the pair; the name can be the reason for a refusal as well as the
    // value.
    bool valid;
};

// GoogleTest finds this by its name and the parameter's type when it prints a case. PrintToString
// quotes the value and escapes control bytes, so that a line break or NUL stays readable in the
// output.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name << ": " << ::testing::PrintToString(c.value); }

class HeaderValidationTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderValidationTest, AddAcceptsOnlyWellFormedValues) {
    HttpRequestHeaders headers;
    const auto& c = GetParam();
    if (c.valid) {
        EXPECT_NO_THROW(headers.Add(c.name, c.value));
        EXPECT_TRUE(headers.Contains(c.name));
    } else {
        EXPECT_THROW(headers.Add(c.name, c.value), FormatException);
        EXPECT_FALSE(headers.Contains(c.name));  // nothing half-added
    }
}

// A user agent is a row of products, each with an optional version, and of comments in
// parentheses. It must begin with a product, and whitespace must stand before a comment. So "curl"
// passes without a version, while "Mozilla/ (x)" fails because a slash promises one. Comments may
// nest, and a backslash keeps the parenthesis after it from closing them.
INSTANTIATE_TEST_SUITE_P(
    UserAgent, HeaderValidationTest,
    ::testing::Values(
        HeaderCase{
            "User-Agent",
            "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13B143 ",
            true},
        HeaderCase{"User-Agent",
                   "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) AppleWebKit/420+ (KHTML, like Gecko) Mobile/1A543", true},
        HeaderCase{"User-Agent",
                   "Mozilla/5.0 (iPhone; CPU iPhone OS 11_2_1 like Mac OS X) AppleWebKit/604.1.34 (KHTML, like Gecko) "
                   "GSA/41.0.178428663 Mobile/15C153",
                   true},
        HeaderCase{"User-Agent", "curl", true}, HeaderCase{"User-Agent", "a/1 (nested (comment) \\) quoted)", true},
        HeaderCase{"User-Agent", "", false}, HeaderCase{"User-Agent", "(comment first)", false},
        HeaderCase{"User-Agent", "Mozilla/5.0 (unclosed", false}, HeaderCase{"User-Agent", "Mozilla/ (x)", false},
        HeaderCase{"User-Agent", "Mozilla/5.0(no space)", false}, HeaderCase{"User-Agent", "Mozilla/5.0 [brackets]", false},
        HeaderCase{"User-Agent", "Mozilla/5.0 a,b", false}, HeaderCase{"User-Agent", "Mozilla/5.0 \"quoted\"", false}));

// Line breaks would end the header and start another, so CR and LF are refused each on its own as
// well as together. NUL, 0x07 and 0x7F fail too, while a tab and bytes above 0x7F pass. The length
// given for "a\0b" is needed, because the string would otherwise stop at the NUL and be a valid
// "a".
INSTANTIATE_TEST_SUITE_P(
    Injection, HeaderValidationTest,
    ::testing::Values(HeaderCase{"X-Requested-With", "XMLHttpRequest", true},
                      HeaderCase{"X-Requested-With", "caf\xC3\xA9\twith tab", true},
                      HeaderCase{"X-Requested-With", "a\r\nX-Injected: 1", false}, HeaderCase{"X-Requested-With", "a\nb", false},
                      HeaderCase{"X-Requested-With", "a\rb", false},
                      HeaderCase{"X-Requested-With", std::string("a\0b", 3), false},
                      HeaderCase{"X-Requested-With", "bell\x07", false}, HeaderCase{"X-Requested-With", "del\x7F", false},
                      HeaderCase{"User-Agent", "Mozilla/5.0\r\nHost: evil", false}, HeaderCase{"Bad Name", "x", false},
                      HeaderCase{"Bad:Name", "x", false}, HeaderCase{"", "x", false}));

// Accept takes a list separated by commas. Each entry needs a type and a subtype, and a parameter
// needs a value, so a bare "q" is refused.
INSTANTIATE_TEST_SUITE_P(Accept, HeaderValidationTest,
                         ::testing::Values(HeaderCase{"Accept", "application/json", true},
                                           HeaderCase{"Accept", "text/html;q=0.9, */*; q=0.1", true},
                                           HeaderCase{"Accept", "json", false},
                                           HeaderCase{"Accept", "application/json; q", false}));

TEST(HttpHeadersTest, NamesCompareWithoutCaseAndValuesJoinForTheWire) {
    HttpRequestHeaders headers;
    // The typed view and the plain Add below write to the same entry, although the names differ in
    // case.
    headers.Accept().Add(MediaTypeWithQualityHeaderValue("application/json"));
    headers.Add("accept", "text/plain");
    headers.Add("User-Agent", "Mozilla/5.0 (iPhone) Mobile/13B143 ");
    // Counts distinct names, not values: three additions make two headers.
    ASSERT_EQ(headers.Count(), 2u);
    EXPECT_EQ(headers.Accept().Count(), 2u);
    EXPECT_EQ(headers.GetValues("ACCEPT"), (std::vector<std::string>{"application/json", "text/plain"}));
    EXPECT_EQ(HttpHeaders::JoinValues(*headers.begin()), "application/json, text/plain");
    // The trailing space of a user-agent entry is whitespace around the value, not part of it.
    EXPECT_EQ(HttpHeaders::JoinValues(*std::next(headers.begin())), "Mozilla/5.0 (iPhone) Mobile/13B143");
    EXPECT_TRUE(headers.Remove("user-agent"));
    // Asking for the values of an absent header throws and does not give an empty list.
    EXPECT_THROW(headers.GetValues("User-Agent"), InvalidOperationException);
}

// A window toolkit puts the process in the user's locale, whose decimal comma has no place in a header.
TEST(HttpHeadersTest, QualityIsWrittenWithAPointUnderAnyLocale) {
    // Called with a null locale, setlocale only reports the current one. The text is copied
    // because a later call may overwrite the C library's buffer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Systems spell the encoding suffix differently, so both forms are tried before the test is
    // skipped.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no German locale here";
    }
    const std::string text = MediaTypeWithQualityHeaderValue("text/html", 0.5).ToString();
    // Restored before the check, so that the German locale does not last into later tests whatever
    // the result.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(text, "text/html; q=0.5");
}

TEST(HttpHeadersTest, ContentHeadersBelongToContent) {
    HttpRequestHeaders request;
    // Each collection refuses the headers that belong to the other, even when the value is well
    // formed.
    EXPECT_THROW(request.Add("Content-Type", "text/plain"), InvalidOperationException);
    StringContent content("x");
    EXPECT_THROW(content.Headers().Add("User-Agent", "a"), InvalidOperationException);
    // Without validation nothing but message-breaking text is refused.
    EXPECT_TRUE(request.TryAddWithoutValidation("X-Raw", "(anything) goes"));
    // Text with a line break is reported by the return value here, where Add would throw.
    EXPECT_FALSE(request.TryAddWithoutValidation("X-Raw", "a\r\nb"));
}

struct MediaTypeCase {
    std::string text;
    std::string mediaType;
    // Holds no value when the type names no charset, which is not the same as an empty one.
    std::optional<std::string> charset;
};

class MediaTypeParseTest : public ::testing::TestWithParam<MediaTypeCase> {};

TEST_P(MediaTypeParseTest, FindsTheCharset) {
    const auto value = MediaTypeHeaderValue::TryParse(GetParam().text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->MediaType(), GetParam().mediaType);
    EXPECT_EQ(value->CharSet(), GetParam().charset);
}

// The parameter name is matched in any letter case, quotes around the value are removed and spaces
// at the edges dropped. The charset keeps its own spelling, as "ISO-8859-1" shows.
INSTANTIATE_TEST_SUITE_P(Table, MediaTypeParseTest,
                         ::testing::Values(MediaTypeCase{"text/plain", "text/plain", std::nullopt},
                                           MediaTypeCase{"text/html; charset=ISO-8859-1", "text/html", "ISO-8859-1"},
                                           MediaTypeCase{"text/html;CHARSET=\"gbk\";level=1", "text/html", "gbk"},
                                           MediaTypeCase{"application/json ; charset=utf-8 ", "application/json", "utf-8"}));

TEST(HttpContentTest, StringContentCarriesBytesAndCharset) {
    StringContent form("a=caf\xC3\xA9&b=x y", "utf-8", "application/x-www-form-urlencoded");
    EXPECT_EQ(form.Bytes(), "a=caf\xC3\xA9&b=x y");  // sent exactly as built, no escaping
    EXPECT_EQ(form.Headers().GetValues("Content-Type").front(), "application/x-www-form-urlencoded; charset=utf-8");

    StringContent latin("caf\xC3\xA9", "ISO-8859-1");
    // The text is given as UTF-8 and converted to the named charset, so the two bytes C3 A9 become
    // the single byte E9.
    EXPECT_EQ(latin.Bytes(), "caf\xE9");
    EXPECT_EQ(latin.Headers().GetValues("Content-Type").front(), "text/plain; charset=ISO-8859-1");

    EXPECT_THROW(StringContent("x", "no-such-charset"), ArgumentException);
    // These three bytes are one Chinese character, for which ISO-8859-1 has no code. The
    // constructor throws and puts no substitute in its place.
    EXPECT_THROW(StringContent("\xE4\xB8\xAD", "ISO-8859-1"), ArgumentException);  // not representable
}

TEST(HttpContentTest, FormContentEscapesPairsInOrder) {
    FormUrlEncodedContent form({{"ignoreUids", "1.2"}, {"tab Type", "a&b=c"}, {"k", "\xC3\xA9"}});
    // A space becomes a plus sign, and "&" and "=" inside a value become %26 and %3D so that they
    // cannot be taken for separators. Other text is escaped byte by byte in UTF-8, so "\xC3\xA9"
    // gives %C3%A9.
    EXPECT_EQ(form.Bytes(), "ignoreUids=1.2&tab+Type=a%26b%3Dc&k=%C3%A9");
    EXPECT_EQ(form.Headers().ContentType()->ToString(), "application/x-www-form-urlencoded");
}

struct DecodeCase {
    std::string contentType;  // empty: none declared
    std::string bytes;
    std::string text;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesByTheDeclaredCharset) {
    ByteArrayContent content(GetParam().bytes);
    // With an empty contentType the content keeps no declared type at all, which is the case that
    // falls back to UTF-8.
    if (!GetParam().contentType.empty()) content.Headers().TryAddWithoutValidation("Content-Type", GetParam().contentType);
    EXPECT_EQ(content.ReadAsStringAsync().Get(), GetParam().text);
}

// The results are always UTF-8, so the GBK bytes D6 D0 come out as E4 B8 AD. A leading byte order
// mark, EF BB BF, is dropped. A bad byte becomes EF BF BD, the replacement character, and a
// sequence cut off after two bytes gives one mark, not two. The literal after \xFF is split
// because "b" is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTest,
    ::testing::Values(DecodeCase{"", "caf\xC3\xA9", "caf\xC3\xA9"}, DecodeCase{"", "", ""},
                      DecodeCase{"text/plain; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
                      DecodeCase{"text/html; charset=\"GBK\"", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
                      DecodeCase{"application/json; charset=utf-8", "\xEF\xBB\xBF{}", "{}"},
                      // Bytes that are not text in the declared set are marked, not dropped or passed through.
                      DecodeCase{"text/plain; charset=utf-8",
                                 "a\xFF"
                                 "b",
                                 "a\xEF\xBF\xBD"
                                 "b"},
                      DecodeCase{"", "cut\xE4\xB8", "cut\xEF\xBF\xBD"}, DecodeCase{"text/plain", "plain", "plain"}));

TEST(HttpContentTest, UnknownCharsetIsAnErrorAndBytesStayReadable) {
    ByteArrayContent content(std::string("caf\xE9"));
    content.Headers().TryAddWithoutValidation("Content-Type", "text/plain; charset=x-no-such-set");
    EXPECT_THROW(content.ReadAsStringAsync().Get(), InvalidOperationException);
    // Removed first, so that the next declaration replaces this one and does not join it as a
    // second value.
    content.Headers().Remove("Content-Type");
    // In iconv the suffix //IGNORE asks for undecodable bytes to be dropped. A declared charset
    // that carries it is refused as unknown.
    content.Headers().TryAddWithoutValidation("Content-Type", "text/plain; charset=\"utf-8//IGNORE\"");
    EXPECT_THROW(content.ReadAsStringAsync().Get(), InvalidOperationException);
    // Reading the bytes involves no charset, so it works while the declared one is still unusable.
    EXPECT_EQ(content.ReadAsByteArrayAsync().Get(), (std::vector<std::uint8_t>{'c', 'a', 'f', 0xE9}));
}

TEST(HttpResponseMessageTest, SuccessCheckCarriesTheStatus) {
    // 199 and 300 are the direct neighbours of the success range, whose two ends, 200 and 299, are
    // tried below.
    for (const int status : {199, 300, 404, 500}) {
        HttpResponseMessage response(status);
        EXPECT_FALSE(response.IsSuccessStatusCode()) << status;
        EXPECT_THROW(response.EnsureSuccessStatusCode(), HttpRequestException) << status;
    }
    for (const int status : {200, 204, 299}) EXPECT_NO_THROW(HttpResponseMessage(status).EnsureSuccessStatusCode()) << status;

    try {
        HttpResponseMessage(404).EnsureSuccessStatusCode();
        FAIL() << "no error";
    } catch (const HttpRequestException& e) {
        EXPECT_STREQ(e.what(), "Response status code does not indicate success: 404 (Not Found).");
        EXPECT_EQ(e.StatusCode(), 404);
    }
    // A response made from a status alone still has a content object, with no bytes in it, so
    // callers can read it without a null check.
    EXPECT_EQ(HttpResponseMessage(204).Content()->Bytes(), "");
}

}  // namespace
