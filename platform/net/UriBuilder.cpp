#include "platform/net/UriBuilder.h"

#include "platform/net/PercentEncoding.h"

namespace Platform::Net {

namespace {

std::string EscapeFor(std::string_view text, std::string_view alsoEscaped) {
    return PercentEncode(text, [alsoEscaped](unsigned char c) {
        return c > 0x20 && c != 0x7F && alsoEscaped.find(static_cast<char>(c)) == std::string_view::npos;
    });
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
