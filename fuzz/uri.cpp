// Arbitrary bytes through the address parser, as an absolute and as any address, and resolved against a base.
// Any text may be refused; what is taken answers every accessor without failing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/net/Uri.h"

using namespace Platform;
using Platform::Net::Uri;
using Platform::Net::UriKind;

namespace {

void Use(const Uri& uri) {
    const std::string written = uri.ToString();
    std::size_t total = written.size() + uri.UserInfo().size() + uri.PathAndQuery().size() + uri.Fragment().size();
    if (uri.IsAbsoluteUri()) {
        total += uri.Scheme().size() + uri.Host().size() + (uri.IsDefaultPort() ? 1 : 0);
        if (uri.Port() < -1 || uri.Port() > 65535) std::abort();
    }
    if (total == static_cast<std::size_t>(-1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const Uri base("https://quillora.test/a/b/c?q=1#f");
    for (const UriKind kind : {UriKind::Absolute, UriKind::RelativeOrAbsolute, UriKind::Relative}) {
        Uri uri("about:blank");
        if (!Uri::TryCreate(text, kind, uri)) continue;
        Use(uri);
    }
    try {
        Use(Uri(base, text));
    } catch (const FormatException&) {
    }
    return 0;
}
