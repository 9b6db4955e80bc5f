/*
 * Keeps one process-wide handler for errors that escape fire-and-forget operations, and prints to
 * standard error when none is set.
 */
#include "platform/async/Task.h"

#include <cstdio>

namespace Platform::Async {

namespace {
std::mutex g_handlerMutex;
UnhandledExceptionHandler g_handler;
}  // namespace

void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
    std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

void ReportUnhandledException(std::exception_ptr error) {
    UnhandledExceptionHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        // Called on a copy outside the lock, so a handler may replace itself without deadlocking.
        handler = g_handler;
    }
    if (handler) {
        handler(error);
        return;
    }
    PrintUnhandledException(error);
}

void PrintUnhandledException(std::exception_ptr error) {
    // Rethrowing is how the exception's type is reached; one not derived from std::exception has
    // no text to print.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unhandled error in a fire-and-forget operation: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unhandled error in a fire-and-forget operation\n");
    }
}

}  // namespace Platform::Async
