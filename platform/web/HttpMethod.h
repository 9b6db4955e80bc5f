#pragma once

#include <string>
#include <string_view>

namespace Platform::Web::Http {

class HttpMethod {
public:
    // FormatException unless method is a token.
    explicit HttpMethod(std::string_view method);

    static const HttpMethod& Get();
    static const HttpMethod& Post();
    static const HttpMethod& Put();
    static const HttpMethod& Delete();

    const std::string& Method() const { return _method; }
    const std::string& ToString() const { return _method; }
    friend bool operator==(const HttpMethod& a, const HttpMethod& b) { return a._method == b._method; }

private:
    std::string _method;
};

}  // namespace Platform::Web::Http
