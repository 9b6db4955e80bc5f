#pragma once

#include <string>
#include <string_view>

#include "platform/net/Uri.h"

namespace Platform::Net {

// Takes an absolute URI apart so that its query can be replaced, and puts it back together.
class UriBuilder {
public:
    // InvalidOperationException unless uri is absolute.
    explicit UriBuilder(const Uri& uri);

    const std::string& Scheme() const { return _scheme; }
    const std::string& Host() const { return _host; }
    int Port() const { return _port; }  // -1 for the scheme's default
    const std::string& Path() const { return _path; }

    // With its leading "?", or "" when there is none. Setting it adds the "?" unless value is empty or has it.
    const std::string& Query() const { return _query; }
    void Query(std::string_view value);
    // With its leading "#", or "" when there is none.
    const std::string& Fragment() const { return _fragment; }

    // The parts joined; characters a URI cannot hold in its place (spaces, controls, bytes of 0x80 and above,
    // a "%" that starts no escape, a "#" inside the query) are percent-escaped so that each part stays the
    // part it was set as and the text parses back to it.
    std::string ToString() const;
    // FormatException when the parts do not make a URI.
    Uri GetUri() const { return Uri(ToString()); }

private:
    std::string _scheme;
    bool _hasAuthority = true;  // "mailto:a@b" has none, and writing "//" would make "a@b" one
    std::string _userInfo;
    std::string _host;
    int _port = -1;
    std::string _path;
    std::string _query;
    std::string _fragment;
};

}  // namespace Platform::Net
