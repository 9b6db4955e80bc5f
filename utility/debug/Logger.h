#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/Task.h"
#include "platform/services/EmailAttachment.h"

namespace Halvo::Utils::Debug {

// The library's error log "error.log" in the local folder. Nothing is kept in memory: every call finds the
// file afresh. Records are appended in one piece each, so calls started together never mix their records.
class Logger {
public:
    Logger() = default;

    // Appends an error record; false when it could not be appended (an absent error included), never an error.
    static Platform::Async::Task<bool> LogAsync(std::exception_ptr e, std::string className = "", std::string methodName = "",
                                                std::string extraStr = "");
    // Appends a line end and the text (a line end alone for no text).
    static Platform::Async::Task<bool> LogAsync(std::optional<std::string> info);

    // The whole log, or the empty text when there is none or it cannot be read.
    static Platform::Async::Task<std::string> ReadRecordAsync();
    // Empties the log; a missing log is left missing.
    static Platform::Async::Task<void> EraseRecordAsync();
    // Moves the log into a copy under a generated name ("error (2).log", "error (3).log", ...) and yields an
    // attachment "ErrorLog.log" that reads the copy. A missing log fails the operation.
    static Platform::Async::Task<std::shared_ptr<Platform::ApplicationModel::Email::EmailAttachment>>
    GetLogFileAttachementAsync();
};

}  // namespace Halvo::Utils::Debug
