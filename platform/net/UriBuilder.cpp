#include "platform/net/UriBuilder.h"

namespace Platform::Net {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A "%" that starts an escape stays; a bare one, and every byte a URI cannot hold as it is (blanks,
// controls, bytes of 0x80 and above), is escaped, so the result parses back to the same text.
std::string EscapeFor(std::string_view text, std::string_view alsoEscaped) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool escapeStart = c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]);
        const bool kept =
            c == '%' ? escapeStart : c > 0x20 && c < 0x7F && alsoEscaped.find(static_cast<char>(c)) == std::string_view::npos;
        if (kept) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

UriBuilder::UriBuilder(const Uri& uri)
    : _scheme(uri.Scheme()),
      _hasAuthority(uri._hasAuthority),
      _userInfo(uri.UserInfo()),
      _host(uri.Host()),
      _port(uri.IsDefaultPort() ? -1 : uri.Port()),
      _path(uri.AbsolutePath()),
      _query(uri.Query()),
      _fragment(uri.Fragment()) {}

void UriBuilder::Query(std::string_view value) {
    _query = value.empty() || value.starts_with('?') ? std::string(value) : "?" + std::string(value);
}

std::string UriBuilder::ToString() const {
    std::string out = _scheme + ":";
    if (_hasAuthority) {
        out += "//";
        if (!_userInfo.empty()) out += _userInfo + "@";
        out += _host;
        if (_port >= 0) out += ":" + std::to_string(_port);
    } else if (_path.starts_with("//")) {
        out += "/.";  // or the path would read back as an authority
    }
    out += EscapeFor(_path, "?#");
    if (!_query.empty()) out += "?" + EscapeFor(std::string_view(_query).substr(1), "#");
    out += _fragment;
    return out;
}

}  // namespace Platform::Net
