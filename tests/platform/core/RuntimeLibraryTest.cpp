/*
 * Checks whose definition a library opened at run time reaches when the process and the library's
 * own dependency export the same symbol. Answer opens the library in a given scope, calls it and
 * closes it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/RuntimeLibrary.h"

// The process's definition, exported from the test program; the opened library's dependency defines the same name.
extern "C" __attribute__((visibility("default"), used)) const char* QuilloraScopeProbe() { return "process"; }

namespace {

using Platform::Detail::SymbolScope;

std::string Answer(SymbolScope scope) {
    void* library = Platform::Detail::OpenRuntimeLibrary(QUILLORA_SCOPE_LIBRARY, "cannot open: ", scope);
    using Function = const char* (*)();
    const auto answer = reinterpret_cast<Function>(
        Platform::Detail::FindRuntimeSymbol(library, QUILLORA_SCOPE_LIBRARY, "QuilloraScopeAnswer", "cannot open: "));
    // The text is copied before closing, because the returned pointer may lead into a library that
    // closing unmaps.
    std::string result = answer();
    Platform::Detail::CloseRuntimeLibrary(library);
    return result;
}

TEST(RuntimeLibraryTest, TheProcessDefinitionComesFirstUnlessTheLibraryAsksForItsOwn) {
    EXPECT_EQ(Answer(SymbolScope::Process), "process");
    EXPECT_EQ(Answer(SymbolScope::OwnFirst), Platform::Detail::OwnScopeAllowed() ? "own" : "process");
#if !defined(__SANITIZE_ADDRESS__)
    if (!std::getenv("LD_PRELOAD")) {
        EXPECT_TRUE(Platform::Detail::OwnScopeAllowed());
    }
#endif
}

TEST(RuntimeLibraryTest, APreloadedLibraryKeepsTheProcessScopeFirst) {
    const char* kept = std::getenv("LD_PRELOAD");
    // A copy is needed, as setenv may invalidate the pointer that getenv returned.
    const std::string before = kept ? kept : "";
    ::setenv("LD_PRELOAD", "libquillora-interposer.so", 1);
    // The loader read LD_PRELOAD when the process started, so setting it now loads nothing; it
    // only changes what a later getenv sees.
    const std::string answer = Answer(SymbolScope::OwnFirst);
    if (kept) {
        ::setenv("LD_PRELOAD", before.c_str(), 1);
    } else {
        ::unsetenv("LD_PRELOAD");
    }
    EXPECT_EQ(answer, "process");
}

}  // namespace
