/*
 * Loads shared libraries at run time, looks up their symbols and turns failures into
 * InvalidOperationException. The handle from OpenRuntimeLibrary belongs to the caller, who passes
 * it to the lookups and finally to CloseRuntimeLibrary.
 */
#include "platform/core/RuntimeLibrary.h"

#include <cstdlib>

#include <dlfcn.h>

namespace Platform::Detail {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

}  // namespace

// RTLD_DEEPBIND makes a library prefer its own symbols, bypassing the replacements that sanitizers
// and preloaded libraries install, so it is refused when either is present. An empty LD_PRELOAD
// counts as unset.
bool OwnScopeAllowed() {
    const char* preload = std::getenv("LD_PRELOAD");
    return !Sanitized && (!preload || !*preload);
}

void* OpenRuntimeLibrary(const char* file, std::string_view failure, SymbolScope scope) {
    const int deep = scope == SymbolScope::OwnFirst && OwnScopeAllowed() ? RTLD_DEEPBIND : 0;
    void* library = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL | deep);
    if (!library) {
        // Reading dlerror also clears it, so the text is fetched once and kept.
        const char* why = ::dlerror();
        throw InvalidOperationException(std::string(failure) + (why ? why : file));
    }
    return library;
}

void* FindRuntimeSymbol(void* library, const char* file, const char* name, std::string_view failure) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol) throw InvalidOperationException(std::string(failure) + file + " has no " + name + ".");
    return symbol;
}

void CloseRuntimeLibrary(void* library) { ::dlclose(library); }

}  // namespace Platform::Detail
