/*
 * Checks how Uri parses text, resolves a reference against a base and writes itself out again. The
 * tables share one pattern: a struct or string is a row, a fixture hands it to a TEST_P, and
 * INSTANTIATE_TEST_SUITE_P supplies the rows. Results are compared as text, through ToString(),
 * the single accessors or Parts(), so lower-cased schemes and hosts and collapsed dot segments
 * belong to the expected values. Text that is refused throws FormatException from the constructor
 * and makes TryCreate return false. The tests share no state, so a row can be added or run alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/net/Uri.h"

using namespace Platform;
using namespace Platform::Net;

namespace {

struct ResolveCase {
    std::string reference;
    std::string expected;
};

class UriResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(UriResolveTest, ResolvesAgainstTheBase) {
    // The base's last segment is "d;p" and its query is "q". Merging drops that segment and the
    // query, so "g" gives "/b/c/g". A reference with only a query keeps the whole path ("?y" gives
    // "/b/c/d;p?y"), and one with only a fragment keeps the query as well.
    const Uri base("http://a/b/c/d;p?q");
    EXPECT_EQ(Uri(base, GetParam().reference).ToString(), GetParam().expected);
}

// The reference resolution examples of RFC 3986, normal and abnormal.
INSTANTIATE_TEST_SUITE_P(Normal, UriResolveTest,
                         ::testing::Values(ResolveCase{"g:h", "g:h"}, ResolveCase{"g", "http://a/b/c/g"},
                                           ResolveCase{"./g", "http://a/b/c/g"}, ResolveCase{"g/", "http://a/b/c/g/"},
                                           ResolveCase{"/g", "http://a/g"}, ResolveCase{"//g", "http://g"},
                                           ResolveCase{"?y", "http://a/b/c/d;p?y"}, ResolveCase{"g?y", "http://a/b/c/g?y"},
                                           ResolveCase{"#s", "http://a/b/c/d;p?q#s"}, ResolveCase{"g#s", "http://a/b/c/g#s"},
                                           ResolveCase{"g?y#s", "http://a/b/c/g?y#s"}, ResolveCase{";x", "http://a/b/c/;x"},
                                           ResolveCase{"g;x", "http://a/b/c/g;x"}, ResolveCase{"g;x?y#s", "http://a/b/c/g;x?y#s"},
                                           ResolveCase{"", "http://a/b/c/d;p?q"}, ResolveCase{".", "http://a/b/c/"},
                                           ResolveCase{"./", "http://a/b/c/"}, ResolveCase{"..", "http://a/b/"},
                                           ResolveCase{"../", "http://a/b/"}, ResolveCase{"../g", "http://a/b/g"},
                                           ResolveCase{"../..", "http://a/"}, ResolveCase{"../../", "http://a/"},
                                           ResolveCase{"../../g", "http://a/g"}));

// Surplus ".." segments stop at the root: "../../../g" merges to "/b/c/../../../g", where two of
// them remove "c" and "b" and the third finds nothing left. Dots count only as a whole segment, so
// "g." and "..g" stay as they are, and nothing after "?" or "#" is collapsed. "http:g" names a
// scheme, so it is not merged even though the base has the same one.
INSTANTIATE_TEST_SUITE_P(Abnormal, UriResolveTest,
                         ::testing::Values(ResolveCase{"../../../g", "http://a/g"}, ResolveCase{"../../../../g", "http://a/g"},
                                           ResolveCase{"/./g", "http://a/g"}, ResolveCase{"/../g", "http://a/g"},
                                           ResolveCase{"g.", "http://a/b/c/g."}, ResolveCase{".g", "http://a/b/c/.g"},
                                           ResolveCase{"g..", "http://a/b/c/g.."}, ResolveCase{"..g", "http://a/b/c/..g"},
                                           ResolveCase{"./../g", "http://a/b/g"}, ResolveCase{"./g/.", "http://a/b/c/g/"},
                                           ResolveCase{"g/./h", "http://a/b/c/g/h"}, ResolveCase{"g/../h", "http://a/b/c/h"},
                                           ResolveCase{"g;x=1/./y", "http://a/b/c/g;x=1/y"},
                                           ResolveCase{"g;x=1/../y", "http://a/b/c/y"},
                                           ResolveCase{"g?y/./x", "http://a/b/c/g?y/./x"},
                                           ResolveCase{"g#s/../x", "http://a/b/c/g#s/../x"}, ResolveCase{"http:g", "http:g"}));

struct ServiceCase {
    std::string base;
    std::string reference;
    std::string expected;
};

class UriServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(UriServiceTest, ReachesTheIntendedAddress) {
    // The base is normalised too, not just the reference. In the table's last row "Quillora.TEST"
    // comes out in lower case with port 8443 kept, and "/a/b" with "../c" merges to "/a/../c",
    // which collapses to "/c".
    EXPECT_EQ(Uri(Uri(GetParam().base), GetParam().reference).ToString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, UriServiceTest,
                         ::testing::Values(
                             // A leading "/" reaches the same endpoint when the base is the host's root.
                             ServiceCase{"https://quillora.test/", "/openInterface/getGameCategory",
                                         "https://quillora.test/openInterface/getGameCategory"},
                             ServiceCase{"https://quillora.test/", "openInterface/getGameCategory",
                                         "https://quillora.test/openInterface/getGameCategory"},
                             // A base without a path still gets a "/" before a relative path.
                             ServiceCase{"https://quillora.test", "openInterface/getRegionList",
                                         "https://quillora.test/openInterface/getRegionList"},
                             // A complete address ignores the base, whatever its scheme.
                             ServiceCase{"https://quillora.test/", "http://quillora.test/room42", "http://quillora.test/room42"},
                             ServiceCase{"https://Quillora.TEST:8443/a/b", "../c?x=1", "https://quillora.test:8443/c?x=1"}));

TEST(UriTest, SplitsAnAbsoluteAddress) {
    // Has every part filled in, so a part cut at the wrong delimiter also spoils its neighbour.
    const Uri uri("HTTPS://user@Quillora.test:8443/a/./b/../c?x=1&y=2#top");
    EXPECT_TRUE(uri.IsAbsoluteUri());
    EXPECT_EQ(uri.Scheme(), "https");
    EXPECT_EQ(uri.Host(), "quillora.test");
    EXPECT_EQ(uri.Port(), 8443);
    EXPECT_FALSE(uri.IsDefaultPort());
    EXPECT_EQ(uri.UserInfo(), "user");
    // From "/a/./b/../c" the "." goes, then "b" together with its "..", which leaves "/a/c".
    EXPECT_EQ(uri.AbsolutePath(), "/a/c");
    // The query keeps its "?" and the fragment its "#". PathAndQuery is therefore the two parts
    // joined as they are, and a bare "?" can be told from no query.
    EXPECT_EQ(uri.Query(), "?x=1&y=2");
    EXPECT_EQ(uri.Fragment(), "#top");
    EXPECT_EQ(uri.PathAndQuery(), "/a/c?x=1&y=2");

    // The brackets belong to the host, so the colons inside them are not taken for the one before
    // the port.
    EXPECT_EQ(Uri("http://[::1]:8080/").Host(), "[::1]");
    EXPECT_EQ(Uri("http://[::1]:8080/").Port(), 8080);
    // With no port written, the scheme supplies it.
    EXPECT_EQ(Uri("http://h/").Port(), 80);
    EXPECT_EQ(Uri("https://h/").Port(), 443);
    EXPECT_TRUE(Uri("https://h/").IsDefaultPort());
}

TEST(UriTest, KindDecidesWhatIsAccepted) {
    // Without a kind the text has to be absolute. The next check is the reverse: an absolute
    // address is refused where a relative one is asked for.
    EXPECT_THROW(Uri("/openInterface/getGameCategory"), FormatException);
    EXPECT_THROW(Uri("http://h/", UriKind::Relative), FormatException);
    EXPECT_FALSE(Uri("/a?b", UriKind::RelativeOrAbsolute).IsAbsoluteUri());
    // A relative Uri can be built, but asking it for a host throws instead of giving an empty
    // string, so callers test IsAbsoluteUri() first.
    EXPECT_THROW((void)Uri("/a", UriKind::Relative).Host(), InvalidOperationException);
    // Here the text "b" is fine and the base is what cannot be used, hence ArgumentException and
    // not FormatException.
    EXPECT_THROW(Uri(Uri("/a", UriKind::Relative), "b"), ArgumentException);
}

class UriRejectTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UriRejectTest, RejectsMalformedText) {
    // Starts as a valid address found in no row, so any write by the failed parse would show.
    Uri result("http://kept/");
    EXPECT_FALSE(Uri::TryCreate(GetParam(), UriKind::RelativeOrAbsolute, result));
    EXPECT_EQ(result.ToString(), "http://kept/");  // a failed parse leaves the target alone
    EXPECT_THROW(Uri(GetParam(), UriKind::RelativeOrAbsolute), FormatException);
}

INSTANTIATE_TEST_SUITE_P(Table, UriRejectTest,
                         ::testing::Values("not a uri", "http://h/a b", "http://h/\r\nX-Injected: 1",
                                           std::string("http://h/\0", 10), "http://h:99999/", "http://h:8o/", "http://h:65536/",
                                           "http://h:+80/", "http://h:-1/", "http://h:8%2ttps/", "http://Quillora.TEST:8%2ttps/",
                                           "http://[::1/", "1http://h/", ":nothing",
                                           // Where the request would go must be what the address says.
                                           "http://h:1:/x", "http://h:/x", "http://[::1]:/x", "http://a:b@h:/x", "http:///x",
                                           "https://:443/x", "http://h..a/", "http://.h/", "http://h_1!/", "http://h%41/",
                                           "http://h;x/", "http://[not-v6]/", "http://[::1]x/", "http://[fe80::1%25eth0]/",
                                           "http://1.2.3/", "http://256.1.1.1/", "http://example.123/",
                                           "http://" + std::string(64, 'a') + ".test/"));

class UriHostTest : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(UriHostTest, AcceptsAValidHost) {
    const auto& [text, host] = GetParam();
    EXPECT_EQ(Uri(text).Host(), host);
    // Writing is stable: reading the written text and writing it again gives the same text.
    EXPECT_EQ(Uri(Uri(text).ToString()).ToString(), Uri(text).ToString());
}

INSTANTIATE_TEST_SUITE_P(Table, UriHostTest,
                         ::testing::Values(std::pair<std::string, std::string>{"http://quillora.test./", "quillora.test."},
                                           std::pair<std::string, std::string>{"http://a-b_c.example/", "a-b_c.example"},
                                           std::pair<std::string, std::string>{"http://192.168.0.1:81/", "192.168.0.1"},
                                           std::pair<std::string, std::string>{"http://[2001:db8::1]/", "[2001:db8::1]"},
                                           std::pair<std::string, std::string>{"http://b\xC3\xBC"
                                                                               "cher.example/",
                                                                               "b\xC3\xBC"
                                                                               "cher.example"},
                                           std::pair<std::string, std::string>{"http://" + std::string(63, 'a') + ".test/",
                                                                               std::string(63, 'a') + ".test"},
                                           std::pair<std::string, std::string>{"file:///etc/hosts", ""}));

// What an address reads as, part by part, so that two readings can be compared.
std::string Parts(const Uri& uri) {
    // Host() throws on a relative Uri, so these parts are read only from an absolute one. The
    // separators keep empty parts visible: "mailto||-1||a@b|?x|#y" has no host, port -1 and no
    // user information.
    std::string out = uri.IsAbsoluteUri() ? uri.Scheme() + "|" + uri.Host() + "|" + std::to_string(uri.Port()) : "relative";
    return out + "|" + uri.UserInfo() + "|" + uri.AbsolutePath() + "|" + uri.Query() + "|" + uri.Fragment();
}

struct RoundTripCase {
    std::string base;  // "" to parse the text alone
    std::string text;
    // In the form Parts() builds.
    std::string parts;
};

class UriRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(UriRoundTripTest, WrittenFormReadsBackToTheSameParts) {
    const auto& [base, text, parts] = GetParam();
    // RelativeOrAbsolute lets a row such as "//u@h:81/a", which names no scheme, be parsed without
    // a base.
    const Uri uri = base.empty() ? Uri(text, UriKind::RelativeOrAbsolute) : Uri(Uri(base), text);
    EXPECT_EQ(Parts(uri), parts);
    Uri again("http://kept/");
    // An assertion, because after a failed parse the comparison below would only look at the
    // starting address.
    ASSERT_TRUE(Uri::TryCreate(uri.ToString(), UriKind::RelativeOrAbsolute, again)) << uri.ToString();
    EXPECT_EQ(Parts(again), parts) << uri.ToString();
}

INSTANTIATE_TEST_SUITE_P(Table, UriRoundTripTest,
                         ::testing::Values(
                             // A host-like scheme is a scheme, and the rest its path.
                             RoundTripCase{"", "Quillora.TEST:8%2ttps", "quillora.test||-1||8%2ttps||"},
                             RoundTripCase{"", "mailto:a@b?x#y", "mailto||-1||a@b|?x|#y"},
                             RoundTripCase{"", "http://h:65535/", "http|h|65535||/||"},
                             RoundTripCase{"", "http://u:p@[::1]:0/a?#", "http|[::1]|0|u:p|/a|?|#"},
                             RoundTripCase{"", "//u@h:81/a", "relative|u|/a||"},
                             // A path that comes to begin with "//" where there is no authority stays a path.
                             RoundTripCase{"", "x:/..//y", "x||-1||//y||"}, RoundTripCase{"", "x:/.//y", "x||-1||//y||"},
                             RoundTripCase{"x:/a", "..//y?q", "x||-1||//y|?q|"},
                             RoundTripCase{"file:///a/b", "//", "file||-1||||"}));

TEST(UriTest, AWebReferenceToNoHostIsRefused) {
    // Whether an empty host is allowed depends on the scheme, which these references take from the
    // base. The same "//" resolves against a file address in the table above.
    const Uri base("https://quillora.test/a");
    for (const std::string reference : {"//", "///x", "//u@/x", "//:443/x"}) {
        EXPECT_THROW(Uri(base, reference), FormatException) << reference;
        // The same reference handed over as a Uri instead of a string must end the same way.
        EXPECT_THROW(Uri(base, Uri(reference, UriKind::Relative)), FormatException) << reference;
    }
}

}  // namespace
