#include "utility/data/SerializerHelper.h"

#include "utility/debug/Logger.h"

namespace Halvo::Utils::Data::Detail {

void LogCaughtError(std::exception_ptr error) {
    // Started, not awaited: the caller's failure value must not wait on the log file.
    Halvo::Utils::Debug::Logger::LogAsync(std::move(error), "", "", "");
}

}  // namespace Halvo::Utils::Data::Detail
