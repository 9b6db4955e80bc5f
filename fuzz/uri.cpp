// Arbitrary bytes through the address parser, as an absolute and as any address, and resolved against a base.
// Any text may be refused; what is taken answers every accessor without failing, and its written form
// parses back to the same parts, also when put together again by the builder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/net/Uri.h"
#include "platform/net/UriBuilder.h"

using namespace Platform;
using Platform::Net::Uri;
using Platform::Net::UriBuilder;
using Platform::Net::UriKind;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "fuzz_uri: %s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

void Use(const Uri& uri) {
    const std::string written = uri.ToString();
    std::size_t total = written.size() + uri.UserInfo().size() + uri.PathAndQuery().size() + uri.Fragment().size();
    if (uri.IsAbsoluteUri()) {
        total += uri.Scheme().size() + uri.Host().size() + (uri.IsDefaultPort() ? 1 : 0);
        if (uri.Port() < -1 || uri.Port() > 65535) std::abort();
    }
    if (total == static_cast<std::size_t>(-1)) std::abort();
}

void ExpectSameParts(const Uri& a, const Uri& b, bool comparePath) {
    const auto check = [&](const char* part, const std::string& x, const std::string& y) {
        if (x != y) Fail(part, a.ToString(), b.ToString());
    };
    if (a.IsAbsoluteUri() != b.IsAbsoluteUri()) Fail("absolute", a.ToString(), b.ToString());
    if (a.IsAbsoluteUri()) {
        check("scheme", a.Scheme(), b.Scheme());
        check("host", a.Host(), b.Host());
        if (a.Port() != b.Port()) Fail("port", a.ToString(), b.ToString());
    }
    check("user info", a.UserInfo(), b.UserInfo());
    if (comparePath) {
        check("path", a.AbsolutePath(), b.AbsolutePath());
        check("query", a.Query(), b.Query());
    }
    check("fragment", a.Fragment(), b.Fragment());
}

// parse -> written form -> parse gives the same parts; the builder's form parses and is a fixed point.
void RoundTrip(const Uri& uri) {
    Use(uri);
    const std::string written = uri.ToString();
    Uri again("about:blank");
    if (!Uri::TryCreate(written, UriKind::RelativeOrAbsolute, again)) Fail("written form refused", written, "");
    ExpectSameParts(uri, again, true);
    if (again.ToString() != written) Fail("written form changed", written, again.ToString());
    if (!uri.IsAbsoluteUri()) return;

    const UriBuilder builder(uri);
    const std::string built = builder.ToString();
    Uri rebuilt("about:blank");
    if (!Uri::TryCreate(built, UriKind::Absolute, rebuilt)) Fail("built form refused", written, built);
    // The builder escapes what a part cannot hold, so only the path and query may be written differently.
    ExpectSameParts(uri, rebuilt, false);
    if (UriBuilder(rebuilt).ToString() != built) Fail("built form changed", built, UriBuilder(rebuilt).ToString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const Uri base("https://quillora.test/a/b/c?q=1#f");
    static const Uri opaqueBase("x:/a/b");
    for (const UriKind kind : {UriKind::Absolute, UriKind::RelativeOrAbsolute, UriKind::Relative}) {
        Uri uri("about:blank");
        if (!Uri::TryCreate(text, kind, uri)) continue;
        RoundTrip(uri);
    }
    for (const Uri* against : {&base, &opaqueBase}) {
        try {
            RoundTrip(Uri(*against, text));
        } catch (const FormatException&) {
        }
    }
    return 0;
}
