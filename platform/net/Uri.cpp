/*
 * Splits URI text into parts, resolves references against an absolute base and joins the parts
 * again. Text enters through Parse, which lower-cases the scheme and host, checks host and port
 * and, for an absolute URI, removes dot segments; TryCreate adds the check of the kind, and the
 * constructor from text throws where it returns false. A relative reference keeps its dot segments
 * until it is resolved, since they mean nothing without a base. Flags beside authority, query and
 * fragment tell an empty part from an absent one, and ToString depends on them.
 */
#include "platform/net/Uri.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/core/Exceptions.h"

namespace Platform::Net {

namespace {

bool IsSchemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // of 0x80 and above can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Drops "." and ".." segments so that a path never climbs above the root.
std::string RemoveDotSegments(std::string_view input) {
    // Each pass either shortens the input or moves one segment to the output, so the loop ends.
    // "/a/b/../c" builds "/a/b", meets "/../c", cuts the output back to "/a" and ends as "/a/c".
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // A final "/.." becomes "/", so "/a/b/.." gives "/a/" with its closing slash. With no
            // segment left in the output there is nothing to cut, and the ".." just vanishes.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The segment takes its leading slash along but stops before the next one, so the
            // output never ends in a slash that a later ".." would have to skip. Empty segments
            // survive: "//a" moves over as "/" and then "/a".
            const auto next = input.find('/', input.front() == '/' ? 1 : 0);
            const auto segment = input.substr(0, next);
            output.append(segment);
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

// The reference replaces what follows the last slash of the base: "/a/b" with "c" gives "/a/c". An
// empty base path under an authority counts as "/", or the reference would run into the host. The
// result can still hold dot segments, which the caller removes.
std::string MergePaths(const std::string& basePath, bool baseHasAuthority, const std::string& refPath) {
    if (baseHasAuthority && basePath.empty()) return "/" + refPath;
    const auto slash = basePath.rfind('/');
    if (slash == std::string::npos) return refPath;
    return basePath.substr(0, slash + 1) + refPath;
}

bool IsDottedQuad(std::string_view host) {
    int parts = 0;
    while (true) {
        const auto dot = host.find('.');
        const auto part = host.substr(0, dot);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        // At most three digits get here, so stoi can neither throw nor overflow.
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// A registered name (letters, digits, "-", "_", and the bytes of an international name, in dot-separated
// labels), an IPv4 address, or an IPv6 address in brackets. A name whose last label is a number is
// meant as an address, so it must be one.
bool IsValidHost(std::string_view host) {
    if (host.starts_with('[')) {
        if (!host.ends_with(']')) return false;
        const std::string inner(host.substr(1, host.size() - 2));
        std::array<unsigned char, 16> address{};
        return inet_pton(AF_INET6, inner.c_str(), address.data()) == 1;
    }
    if (host.size() > 253 + 1) return false;
    auto name = host;
    if (name.ends_with('.')) name.remove_suffix(1);
    if (name.empty()) return false;
    std::string_view last;
    while (!name.empty()) {
        const auto dot = name.find('.');
        const auto label = name.substr(0, dot);
        if (label.empty() || label.size() > 63) return false;
        for (const unsigned char c : label) {
            if (!(std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)) return false;
        }
        last = label;
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    // The loop has run at least once and rejects empty labels, so last is not empty here; all_of
    // would be true for an empty one. "example.123" fails because it is no dotted quad, while
    // "1.2.3.4." passes once its final dot is dropped.
    if (std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return IsDottedQuad(host.ends_with('.') ? host.substr(0, host.size() - 1) : host);
    }
    return true;
}

// "//" at the start of a path without an authority would read back as one; "/." keeps it a path.
std::string_view PathGuard(bool hasAuthority, std::string_view path) {
    return !hasAuthority && path.starts_with("//") ? std::string_view("/.") : std::string_view();
}

[[noreturn]] void ThrowInvalid() { throw FormatException("Invalid URI: The format of the URI could not be determined."); }

}  // namespace

// Works on a local Uri and moves it out only at the end, so result is untouched when false is
// returned.
bool Uri::Parse(std::string_view text, Uri& result) {
    Uri uri;
    // Controls and spaces never belong in a URI and would let a caller smuggle text into a request line.
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) return false;

    // A colon marks a scheme only when it comes before any "/", "?" or "#": "a/b:c" is a relative
    // path, "a:b" has the scheme "a".
    const auto schemeEnd = text.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && text[schemeEnd] == ':') {
        const auto scheme = text.substr(0, schemeEnd);
        if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front())) ||
            !std::all_of(scheme.begin(), scheme.end(), IsSchemeChar)) {
            return false;  // a first segment with a colon would read as a scheme
        }
        uri._scheme = Lower(scheme);
        text.remove_prefix(schemeEnd + 1);
    }

    // The fragment has to go first, then the query: in "p#a?b" the question mark belongs to the
    // fragment. With both cut off, only a "/" can end the authority below.
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        uri._hasFragment = true;
        uri._fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const auto question = text.find('?'); question != std::string_view::npos) {
        uri._hasQuery = true;
        uri._query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    if (text.starts_with("//")) {
        uri._hasAuthority = true;
        text.remove_prefix(2);
        const auto end = text.find('/');
        auto authority = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            uri._userInfo = authority.substr(0, at);
            authority.remove_prefix(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        // Brackets are handled before the search for a port, because the colons inside an IPv6
        // address would be taken for the port's.
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos) return false;
            host = authority.substr(0, close + 1);
            const auto rest = authority.substr(close + 1);
            if (!rest.empty()) {
                if (rest.front() != ':') return false;
                port = rest.substr(1);
            }
            if (rest == ":") return false;  // a colon promises a port
        } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        // An empty host only where the scheme allows one ("file:///x"); a web address needs a host.
        if (host.empty() ? uri._scheme == "http" || uri._scheme == "https" : !IsValidHost(host)) return false;
        if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) || port.size() > 5)
            return false;
        // The five-digit limit above keeps stoi within int, here and later in Port().
        if (!port.empty() && std::stoi(std::string(port)) > 65535) return false;
        uri._host = Lower(host);
        uri._portText = port;
    }
    uri._path = text;
    // Relative paths are left alone: "../x" must keep its ".." to climb from the base's directory
    // when it is resolved.
    if (uri.IsAbsoluteUri()) uri._path = RemoveDotSegments(uri._path);
    result = std::move(uri);
    return true;
}

bool Uri::TryCreate(std::string_view text, UriKind kind, Uri& result) {
    Uri uri;
    if (!Parse(text, uri)) return false;
    if (kind == UriKind::Absolute && !uri.IsAbsoluteUri()) return false;
    if (kind == UriKind::Relative && uri.IsAbsoluteUri()) return false;
    // Assigned only after the kind has matched, so a URI of the wrong kind leaves result unchanged
    // too.
    result = std::move(uri);
    return true;
}

Uri::Uri(std::string_view text, UriKind kind) {
    if (!TryCreate(text, kind, *this)) ThrowInvalid();
}

// The text is parsed before the base is looked at, so malformed text gives FormatException even
// when the base is relative.
Uri::Uri(const Uri& baseUri, std::string_view relativeUri) : Uri(baseUri, Uri(relativeUri, UriKind::RelativeOrAbsolute)) {}

Uri::Uri(const Uri& baseUri, const Uri& reference) {
    if (!baseUri.IsAbsoluteUri()) throw ArgumentException("This operation is not supported for a relative URI.", "baseUri");
    if (reference.IsAbsoluteUri()) {
        *this = reference;
        return;
    }
    _scheme = baseUri._scheme;
    // The base's fragment is never inherited; the result has one only if the reference does.
    _hasFragment = reference._hasFragment;
    _fragment = reference._fragment;
    if (reference._hasAuthority) {
        // "//" alone is a reference to no host, which a web address cannot have.
        if (reference._host.empty() && (_scheme == "http" || _scheme == "https")) ThrowInvalid();
        _hasAuthority = true;
        _userInfo = reference._userInfo;
        _host = reference._host;
        _portText = reference._portText;
        // The reference was parsed as relative, so its dot segments are still there and have to be
        // removed now.
        _path = RemoveDotSegments(reference._path);
        _hasQuery = reference._hasQuery;
        _query = reference._query;
        return;
    }
    _hasAuthority = baseUri._hasAuthority;
    _userInfo = baseUri._userInfo;
    _host = baseUri._host;
    _portText = baseUri._portText;
    if (reference._path.empty()) {
        _path = baseUri._path;
        _hasQuery = reference._hasQuery || baseUri._hasQuery;
        _query = reference._hasQuery ? reference._query : baseUri._query;
    } else {
        _path = reference._path.front() == '/'
                    ? RemoveDotSegments(reference._path)
                    : RemoveDotSegments(MergePaths(baseUri._path, baseUri._hasAuthority, reference._path));
        _hasQuery = reference._hasQuery;
        _query = reference._query;
    }
}

const std::string& Uri::Scheme() const {
    if (!IsAbsoluteUri()) throw InvalidOperationException("This operation is not supported for a relative URI.");
    return _scheme;
}

const std::string& Uri::Host() const {
    if (!IsAbsoluteUri()) throw InvalidOperationException("This operation is not supported for a relative URI.");
    return _host;
}

int Uri::Port() const {
    if (!IsAbsoluteUri()) throw InvalidOperationException("This operation is not supported for a relative URI.");
    if (!_portText.empty()) return std::stoi(_portText);
    if (_scheme == "http") return 80;
    if (_scheme == "https") return 443;
    return -1;
}

bool Uri::IsDefaultPort() const {
    if (_portText.empty()) return true;
    return (_scheme == "http" && Port() == 80) || (_scheme == "https" && Port() == 443);
}

std::string Uri::ToString() const {
    std::string out;
    if (!_scheme.empty()) out += _scheme + ":";
    if (_hasAuthority) {
        out += "//";
        if (!_userInfo.empty()) out += _userInfo + "@";
        out += _host;
        if (!_portText.empty()) out += ":" + _portText;
    }
    out += PathGuard(_hasAuthority, _path);
    out += _path;
    if (_hasQuery) out += "?" + _query;
    if (_hasFragment) out += "#" + _fragment;
    return out;
}

}  // namespace Platform::Net
