#pragma once

// A shared library opened with the dynamic loader when it is first needed instead of linked: what a linked library
// brings in is mapped and relocated before main, whether the run uses it or not. Its header gives the types; the
// functions are resolved into a table.
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/core/Exceptions.h"

namespace Platform::Detail {

// Where the library's own references are looked up first.
enum class SymbolScope {
    // The process's libraries, then the library's own dependencies: as for a linked library.
    Process,
    // The library's own dependencies first. Once the window's libraries are loaded, each of a large library's
    // thousands of references is otherwise looked for in all of them before its own (half of libcurl's load).
    // Taken as Process where that would bypass what the process interposes (sanitizers, LD_PRELOAD).
    OwnFirst,
};

// False where OwnFirst is taken as Process: the sanitizers refuse a library that would bypass their interceptors,
// and a preloaded allocator or tool would be bypassed the same way.
bool OwnScopeAllowed();

// Opens `file`: lazy binding, as for a linked library; local, so that its symbols resolve nothing else of ours.
// InvalidOperationException "<failure><the loader's reason>" when it cannot be opened.
void* OpenRuntimeLibrary(const char* file, std::string_view failure, SymbolScope scope = SymbolScope::Process);

// Looks up `name` in `library`. InvalidOperationException "<failure><file> has no <name>.".
void* FindRuntimeSymbol(void* library, const char* file, const char* name, std::string_view failure);

// Fills a function table from one opened library: resolve("name", table.function).
struct RuntimeFunctions {
    void* library;
    const char* file;
    std::string_view failure;

    template <class Function>
    void operator()(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(FindRuntimeSymbol(library, file, name, failure));
    }
};

// Closes a library none of whose functions were used.
void CloseRuntimeLibrary(void* library);

// Opens `file` and fills a function table with fill(resolve, table); the library is closed again when that throws.
template <class Functions, class Fill>
Functions LoadRuntimeFunctions(const char* file, std::string_view failure, Fill fill, SymbolScope scope = SymbolScope::Process) {
    void* library = OpenRuntimeLibrary(file, failure, scope);
    Functions functions;
    try {
        fill(RuntimeFunctions{library, file, failure}, functions);
    } catch (...) {
        CloseRuntimeLibrary(library);  // nothing of it was used
        throw;
    }
    return functions;
}

// A library's function table, loaded once per process by the first Get() from any thread, or beforehand on a thread
// of its own by LoadSoon(). A load that failed is not tried again: every Get() then raises the same
// InvalidOperationException, and the first failure is also written to standard error. Make one with new and never
// destroy it: threads of the library and a load under way may outlive the statics.
template <class Functions>
class RuntimeLibrary {
public:
    using Loader = Functions (*)(const char* file);

    RuntimeLibrary(std::string file, Loader loader) : _file(std::move(file)), _loader(loader) {}
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    const Functions& Get() {
        std::call_once(_loaded, [this] {
            std::string file;
            {
                std::lock_guard lock(_fileMutex);
                file = _file;
            }
            try {
                _functions = _loader(file.c_str());
            } catch (const std::exception& e) {
                _failure = e.what();
                std::fprintf(stderr, "%s\n", e.what());
            }
        });
        if (_failure) throw InvalidOperationException(*_failure);
        return _functions;
    }

    // Starts Get() on a thread of its own, once; a failure is kept for the first caller of Get().
    void LoadSoon() {
        std::call_once(_started, [this] {
            try {
                std::thread([this] {
                    try {
                        Get();
                    } catch (const std::exception&) {
                        // kept for the first caller
                    }
                }).detach();
            } catch (const std::system_error&) {
                // no thread to spare: the first caller loads it
            }
        });
    }

    // For tests, before the first Get(): the file opened instead.
    void UseFile(std::string file) {
        std::lock_guard lock(_fileMutex);
        _file = std::move(file);
    }

private:
    std::mutex _fileMutex;
    std::string _file;
    Loader _loader;
    std::once_flag _loaded;
    std::once_flag _started;
    Functions _functions;
    std::optional<std::string> _failure;
};

}  // namespace Platform::Detail
