#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/MediaTypeHeaderValue.h"

namespace Platform::Net {

// An ordered collection of header fields; names compare case-insensitively and a name may carry several values.
// Add validates; TryAddWithoutValidation only refuses what could break the message apart (CR, LF, NUL).
class HttpHeaders {
public:
    struct Header {
        std::string Name;
        std::vector<std::string> Values;
    };

    virtual ~HttpHeaders() = default;

    // FormatException for a malformed name or value; InvalidOperationException for a name that belongs to
    // another kind of header collection (a Content-Type on request headers, say).
    void Add(std::string_view name, std::string_view value);
    bool TryAddWithoutValidation(std::string_view name, std::string_view value);
    bool Remove(std::string_view name);
    bool Contains(std::string_view name) const;
    void Clear() { _headers.clear(); }

    // InvalidOperationException when the header is absent.
    std::vector<std::string> GetValues(std::string_view name) const;
    bool TryGetValues(std::string_view name, std::vector<std::string>& values) const;

    // The values joined as they travel on the wire.
    static std::string JoinValues(const Header& header);

    std::size_t Count() const { return _headers.size(); }
    auto begin() const { return _headers.begin(); }
    auto end() const { return _headers.end(); }

protected:
    enum class Kind { Request, Response, Content };
    explicit HttpHeaders(Kind kind) : _kind(kind) {}

    const Header* Find(std::string_view name) const;
    void Set(std::string_view name, std::string value);

private:
    Header& Entry(std::string_view name);

    Kind _kind;
    std::vector<Header> _headers;
};

// A typed view of one header's values, such as the media types of Accept.
template <class T>
class HttpHeaderValueCollection {
public:
    HttpHeaderValueCollection(HttpHeaders& headers, std::string name) : _headers(headers), _name(std::move(name)) {}

    void Add(const T& value) { _headers.Add(_name, value.ToString()); }
    void ParseAdd(std::string_view value) { _headers.Add(_name, value); }
    std::size_t Count() const {
        std::vector<std::string> values;
        return _headers.TryGetValues(_name, values) ? values.size() : 0;
    }
    void Clear() { _headers.Remove(_name); }

private:
    HttpHeaders& _headers;
    std::string _name;
};

class HttpRequestHeaders : public HttpHeaders {
public:
    HttpRequestHeaders() : HttpHeaders(Kind::Request) {}
    HttpHeaderValueCollection<MediaTypeWithQualityHeaderValue> Accept() { return {*this, "Accept"}; }
};

class HttpResponseHeaders : public HttpHeaders {
public:
    HttpResponseHeaders() : HttpHeaders(Kind::Response) {}
};

class HttpContentHeaders : public HttpHeaders {
public:
    HttpContentHeaders() : HttpHeaders(Kind::Content) {}

    // Empty when absent or unreadable.
    std::optional<MediaTypeHeaderValue> ContentType() const;
    void ContentType(const std::optional<MediaTypeHeaderValue>& value);
};

namespace Detail {
bool IsContentHeaderName(std::string_view name);

// Hands each received header to the content's headers or to the response's own.
template <class ContentHeaders, class ResponseHeaders>
void SplitReceivedHeaders(const std::vector<std::pair<std::string, std::string>>& received, ContentHeaders& content,
                          ResponseHeaders& response) {
    for (const auto& [name, value] : received) {
        if (IsContentHeaderName(name)) {
            content.TryAddWithoutValidation(name, value);
        } else {
            response.TryAddWithoutValidation(name, value);
        }
    }
}
}  // namespace Detail

}  // namespace Platform::Net
