/*
 * Checks that a method name is an HTTP token and supplies shared instances of the common methods.
 * Those are function-local statics, built at first use and only once even when several threads ask
 * together, so the returned references stay valid.
 */
#include "platform/web/HttpMethod.h"

#include "platform/core/Exceptions.h"
#include "platform/net/HttpGrammar.h"

namespace Platform::Web::Http {

HttpMethod::HttpMethod(std::string_view method) : _method(method) {
    if (!Net::Detail::IsToken(method)) throw FormatException("The format of the HTTP method is invalid.");
}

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

}  // namespace Platform::Web::Http
