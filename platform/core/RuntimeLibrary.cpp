#include "platform/core/RuntimeLibrary.h"

#include <dlfcn.h>

namespace Platform::Detail {

void* OpenRuntimeLibrary(const char* file, std::string_view failure) {
    void* library = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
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
