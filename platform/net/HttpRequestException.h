#pragma once

#include <optional>
#include <string>

#include "platform/core/Exceptions.h"

namespace Platform::Net {

// A request that failed: no connection, a broken transfer, or an unsuccessful status after the success check
// (then StatusCode holds it).
class HttpRequestException : public Exception {
public:
    explicit HttpRequestException(const std::string& message, std::optional<int> statusCode = std::nullopt)
        : Exception(message), _statusCode(statusCode) {}

    std::optional<int> StatusCode() const { return _statusCode; }

private:
    std::optional<int> _statusCode;
};

}  // namespace Platform::Net
