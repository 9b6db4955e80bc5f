#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// The few error kinds the platform raises, shaped after the platform's own exception types.
// Messages that callers quote exactly are passed in as they stand.
namespace Platform {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArgumentException : public Exception {
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : Exception(message), _paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return _paramName; }

private:
    std::string _paramName;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName, const std::string& message = "Value cannot be null.")
        : ArgumentException(message, std::move(paramName)) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string paramName,
                                         const std::string& message = "Specified argument was out of the range of valid values.")
        : ArgumentException(message, std::move(paramName)) {}
};

class InvalidCastException : public Exception {
public:
    using Exception::Exception;
};

class FormatException : public Exception {
public:
    using Exception::Exception;
};

class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
};

class NotSupportedException : public Exception {
public:
    using Exception::Exception;
};

class OverflowException : public Exception {
public:
    using Exception::Exception;
};

// Using an object (a stream, for instance) after it was closed.
class ObjectDisposedException : public InvalidOperationException {
public:
    explicit ObjectDisposedException(const std::string& message = "The object has been closed.")
        : InvalidOperationException(message) {}
};

class IOException : public Exception {
public:
    using Exception::Exception;
};

class FileNotFoundException : public IOException {
public:
    explicit FileNotFoundException(std::string fileName,
                                   const std::string& message = "The system cannot find the file specified.")
        : IOException(message), _fileName(std::move(fileName)) {}
    const std::string& FileName() const noexcept { return _fileName; }

private:
    std::string _fileName;
};

class UnauthorizedAccessException : public Exception {
public:
    explicit UnauthorizedAccessException(const std::string& message = "Access is denied.") : Exception(message) {}
};

// Raised when an operation is cancelled through its token.
class OperationCanceledException : public Exception {
public:
    explicit OperationCanceledException(const std::string& message = "The operation was canceled.") : Exception(message) {}
};

// The special case raised when an awaited task itself ended cancelled.
class TaskCanceledException : public OperationCanceledException {
public:
    explicit TaskCanceledException(const std::string& message = "A task was canceled.") : OperationCanceledException(message) {}
};

}  // namespace Platform
