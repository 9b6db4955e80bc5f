/*
 * Implements the small rules behind request methods and response messages. A method name is
 * checked once, when the object is built, and the common ones are shared instances. A response
 * keeps its status code and reason phrase in step by setting both in one place, and replaces a
 * null body with an empty one. EnsureSuccessStatusCode turns an unsuccessful status into an
 * exception built from those two fields.
 */
#include "platform/net/HttpGrammar.h"
#include "platform/net/HttpMethod.h"
#include "platform/net/HttpRequestException.h"
#include "platform/net/HttpResponseMessage.h"

namespace Platform::Net {

HttpMethod::HttpMethod(std::string_view method) : _method(method) {
    // A token is non-empty and has no blanks, control characters or line breaks, so a method name
    // cannot split the request line. The throw happens in the constructor, so no object with a bad
    // name comes to exist.
    if (!Detail::IsToken(method)) throw FormatException("The format of the HTTP method is invalid.");
}

// The instance is created on the first call, which the language makes safe across threads, and the
// reference stays valid until static objects are destroyed at exit. The other named methods work
// the same way.
const HttpMethod& HttpMethod::Get() {
    static const HttpMethod method("GET");
    return method;
}
const HttpMethod& HttpMethod::Post() {
    static const HttpMethod method("POST");
    return method;
}
const HttpMethod& HttpMethod::Put() {
    static const HttpMethod method("PUT");
    return method;
}
const HttpMethod& HttpMethod::Delete() {
    static const HttpMethod method("DELETE");
    return method;
}
const HttpMethod& HttpMethod::Head() {
    static const HttpMethod method("HEAD");
    return method;
}

HttpResponseMessage::HttpResponseMessage(int statusCode)
    : _statusCode(0), _content(std::make_shared<ByteArrayContent>(std::string())) {
    // Goes through the setter so that the range check and the reason phrase are handled there; a
    // code outside 0 to 999 makes construction fail.
    StatusCode(statusCode);
}

// The range is checked before anything is assigned, so a refused value leaves the message as it
// was. Setting a code overwrites the reason phrase as well, so a phrase that should differ from
// the standard one has to be set afterwards.
void HttpResponseMessage::StatusCode(int value) {
    if (value < 0 || value > 999) throw ArgumentOutOfRangeException("value");
    _statusCode = value;
    _reasonPhrase = Detail::StandardReasonPhrase(value);
}

void HttpResponseMessage::Content(std::shared_ptr<HttpContent> value) {
    // With the same default in the constructor, this lets code read the body of a plain response
    // without a null test.
    _content = value ? std::move(value) : std::make_shared<ByteArrayContent>(std::string());
}

HttpResponseMessage& HttpResponseMessage::EnsureSuccessStatusCode() {
    if (!IsSuccessStatusCode()) {
        // With code 404 and its standard phrase the text ends in "404 (Not Found).", and a code
        // without a phrase leaves the parentheses empty. The code is also passed on its own, so
        // handlers need not parse the message.
        throw HttpRequestException(
            "Response status code does not indicate success: " + std::to_string(_statusCode) + " (" + _reasonPhrase + ").",
            _statusCode);
    }
    // Returning the message itself allows further calls to be chained onto the check.
    return *this;
}

std::string Detail::StandardReasonPhrase(int statusCode) {
    switch (statusCode) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request-Uri Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "Http Version Not Supported";
    // Codes not listed, 299 for instance, are still valid for StatusCode and simply get an empty
    // phrase.
    default: return {};
    }
}

}  // namespace Platform::Net
