// Arbitrary bytes read as the text of a UTF-8 reply. The text is always well-formed UTF-8 (iconv takes it into
// UTF-16 without a fault), a reply that already was comes back unchanged, and reading the text again changes
// nothing.

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/net/TextEncoding.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_reply_text: %s\n", what);
    std::abort();
}

// Whether iconv takes all of the bytes, as UTF-8, into UTF-16 without a fault.
bool WellFormed(std::string_view bytes) {
    static const iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("no iconv from UTF-8 to UTF-16");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = Platform::Net::Detail::DecodeToUtf8(bytes, "utf-8");
    if (!WellFormed(text)) Fail("the text is not well-formed UTF-8");
    if (text.size() > 3 * size) Fail("the text grew past three bytes for each byte read");
    if (!bytes.starts_with("\xEF\xBB\xBF") && WellFormed(bytes) && text != bytes) Fail("well-formed bytes were changed");
    // A leading mark in front, since it is dropped on reading.
    if (Platform::Net::Detail::DecodeToUtf8("\xEF\xBB\xBF" + text, "utf-8") != text) Fail("reading the text again changed it");
    return 0;
}
