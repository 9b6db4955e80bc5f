/*
 * Checks how a URI is taken apart into its pieces and written back once its query has been
 * replaced. Each table case compares the whole resulting string, so a change to the path, port or
 * fragment fails as well. The last test reads the single parts and shows that a relative URI is
 * refused.
 */
#include "platform/net/UriBuilder.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"

using Platform::Net::Uri;
using Platform::Net::UriBuilder;

namespace {

// The query is given raw, with or without its "?"; an empty one removes the query together with
// the "?".
struct QueryCase {
    std::string uri;
    std::string query;
    std::string expected;
};

class UriBuilderQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(UriBuilderQueryTest, ReplacesOnlyTheQuery) {
    UriBuilder builder{Uri(GetParam().uri)};
    builder.Query(GetParam().query);
    EXPECT_EQ(builder.GetUri().ToString(), GetParam().expected);
}

// Without "//", the text before the first colon is the scheme, so it is lower-cased and 8443 is a
// path, not a port. In "8%2ttps" the "%2t" is no escape, so its "%" becomes %25. "x:/..//y" loses
// its dot segment and leaves "//y", which would read as a host; the "/." in front prevents that.
INSTANTIATE_TEST_SUITE_P(
    Table, UriBuilderQueryTest,
    ::testing::Values(QueryCase{"http://h.test/p", "a=1", "http://h.test/p?a=1"},
                      QueryCase{"http://h.test/p?old=1", "?a=1", "http://h.test/p?a=1"},
                      QueryCase{"http://h.test/p?old=1", "", "http://h.test/p"},
                      QueryCase{"https://u@h.test:8443/a/b?x#frag", "y=2", "https://u@h.test:8443/a/b?y=2#frag"},
                      QueryCase{"http://h.test:80/p", "a=1", "http://h.test/p?a=1"},  // the default port is not written
                      QueryCase{"http://h.test/p", "a=x y&b=c#d", "http://h.test/p?a=x%20y&b=c%23d"},
                      // A bare "%" and raw bytes are escaped; an escape already written stays as it is.
                      QueryCase{"http://h.test/p", "a=100%&b=%4&c=%41%e9", "http://h.test/p?a=100%25&b=%254&c=%41%e9"},
                      QueryCase{"http://h.test/p", "a=caf\xC3\xA9\x7F", "http://h.test/p?a=caf%C3%A9%7F"},
                      // Without an authority none is written, so the path does not turn into a host.
                      QueryCase{"mailto:a@b.test?old", "x=1", "mailto:a@b.test?x=1"},
                      QueryCase{"Quillora.TEST:8443", "x=1", "quillora.test:8443?x=1"},
                      QueryCase{"Quillora.TEST:8%2ttps", "", "quillora.test:8%252ttps"}, QueryCase{"x:/..//y", "q", "x:/.//y?q"},
                      QueryCase{"file:///etc/hosts", "q", "file:///etc/hosts?q"}));

TEST(UriBuilderTest, KeepsThePartsOfTheUri) {
    const UriBuilder builder{Uri("https://h.test:8443/a/b?x=1#f")};
    EXPECT_EQ(builder.Scheme(), "https");
    EXPECT_EQ(builder.Host(), "h.test");
    EXPECT_EQ(builder.Port(), 8443);
    EXPECT_EQ(builder.Path(), "/a/b");
    // The query and the fragment come back with their "?" and "#", while the scheme comes without
    // its colon.
    EXPECT_EQ(builder.Query(), "?x=1");
    EXPECT_EQ(builder.Fragment(), "#f");
    EXPECT_THROW(UriBuilder{Uri("/relative", Platform::Net::UriKind::Relative)}, Platform::InvalidOperationException);
}

}  // namespace
