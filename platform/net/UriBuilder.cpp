#include "platform/net/UriBuilder.h"

namespace Platform::Net {

namespace {

std::string EscapeFor(std::string_view text, std::string_view alsoEscaped) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || alsoEscaped.find(c) != std::string_view::npos) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

UriBuilder::UriBuilder(const Uri& uri)
    : _scheme(uri.Scheme()),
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
    std::string out = _scheme + "://";
    if (!_userInfo.empty()) out += _userInfo + "@";
    out += _host;
    if (_port >= 0) out += ":" + std::to_string(_port);
    out += EscapeFor(_path, "?#");
    if (!_query.empty()) out += "?" + EscapeFor(std::string_view(_query).substr(1), "#");
    out += _fragment;
    return out;
}

}  // namespace Platform::Net
