#pragma once

#include <string>
#include <string_view>

namespace Platform::Net {

enum class UriKind { RelativeOrAbsolute, Absolute, Relative };

// A URI reference split into its parts. Absolute URIs carry a scheme; relative ones are resolved against
// an absolute base the way a browser resolves a link. The scheme and a registered host name are kept in
// lower case, since both compare case-insensitively.
class Uri {
public:
    // FormatException when text is not a URI reference of the kind asked for.
    explicit Uri(std::string_view text, UriKind kind = UriKind::Absolute);
    // Resolves relativeUri against baseUri, which must be absolute (ArgumentException otherwise).
    Uri(const Uri& baseUri, std::string_view relativeUri);
    Uri(const Uri& baseUri, const Uri& relativeUri);

    static bool TryCreate(std::string_view text, UriKind kind, Uri& result);

    bool IsAbsoluteUri() const { return !_scheme.empty(); }

    // These need an absolute URI (InvalidOperationException otherwise).
    const std::string& Scheme() const;
    const std::string& Host() const;
    int Port() const;  // the scheme's default port when none is written; -1 when the scheme has none
    bool IsDefaultPort() const;

    const std::string& UserInfo() const { return _userInfo; }
    const std::string& AbsolutePath() const { return _path; }
    std::string Query() const { return _hasQuery ? "?" + _query : std::string(); }
    std::string Fragment() const { return _hasFragment ? "#" + _fragment : std::string(); }
    std::string PathAndQuery() const { return _path + Query(); }

    std::string ToString() const;

    friend bool operator==(const Uri& a, const Uri& b) { return a.ToString() == b.ToString(); }

private:
    friend class UriBuilder;
    Uri() = default;
    static bool Parse(std::string_view text, Uri& result);

    std::string _scheme;
    bool _hasAuthority = false;
    std::string _userInfo;
    std::string _host;
    std::string _portText;
    std::string _path;
    bool _hasQuery = false;
    std::string _query;
    bool _hasFragment = false;
    std::string _fragment;
};

}  // namespace Platform::Net
