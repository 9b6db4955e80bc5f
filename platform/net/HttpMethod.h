/*
 * Wraps the text of a request method so that methods can be stored, compared and passed as values.
 */
#pragma once

#include <string>
#include <string_view>

namespace Platform::Net {

class HttpMethod {
public:
    // FormatException unless method is a token.
    explicit HttpMethod(std::string_view method);

    static const HttpMethod& Get();
    static const HttpMethod& Post();
    static const HttpMethod& Put();
    static const HttpMethod& Delete();
    static const HttpMethod& Head();

    const std::string& Method() const { return _method; }
    // The comparison is case-sensitive: a stored "get" does not equal "GET".
    friend bool operator==(const HttpMethod& a, const HttpMethod& b) { return a._method == b._method; }

private:
    std::string _method;
};

}  // namespace Platform::Net
