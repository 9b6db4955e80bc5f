/*
 * Binds the libcurl functions at run time and shares one table of them across the process.
 * LoadCurlLibrary checks the library's version and then fills a table; the holder behind Library()
 * uses it as its loader, and Curl() hands out the holder's table.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RuntimeLibrary.h"

namespace Platform::Net::Detail {
namespace {

constexpr const char* Failure = "The network library could not be loaded: ";
// CURLOPT_PROTOCOLS_STR, the newest option the engine sets.
constexpr unsigned OldestVersion = 0x075500;

Platform::Detail::RuntimeLibrary<CurlFunctions>& Library() {
    // Built once, on first use from any thread, and never deleted, so the table outlives every
    // static object that may still use it at exit.
    static auto* library = new Platform::Detail::RuntimeLibrary<CurlFunctions>(CurlLibraryFile, LoadCurlLibrary);
    return *library;
}

}  // namespace

CurlFunctions LoadCurlLibrary(const char* file) {
    return Platform::Detail::LoadRuntimeFunctions<CurlFunctions>(file, Failure, [file](const auto& resolve, CurlFunctions& f) {
        resolve("curl_version_info", f.version_info);
        // Asked before the other names are resolved, so that an old library is reported by its
        // version and not by some function it lacks.
        const curl_version_info_data* version = f.version_info(CURLVERSION_NOW);
        // The number holds one byte for each part: 0x075500 is 7, 85 and 0. Version 7.84.0 is
        // 0x075400 and is refused; 7.85.0 itself is accepted.
        if (!version || version->version_num < OldestVersion) {
            throw InvalidOperationException(std::string(Failure) + file + " is libcurl " +
                                            (version && version->version ? version->version : "of an unknown version") +
                                            ", older than 7.85.0.");
        }
        resolve("curl_global_init", f.global_init);
        resolve("curl_global_cleanup", f.global_cleanup);
        resolve("curl_easy_init", f.easy_init);
        resolve("curl_easy_cleanup", f.easy_cleanup);
        resolve("curl_easy_setopt", f.easy_setopt);
        resolve("curl_easy_getinfo", f.easy_getinfo);
        resolve("curl_easy_strerror", f.easy_strerror);
        resolve("curl_multi_init", f.multi_init);
        resolve("curl_multi_cleanup", f.multi_cleanup);
        resolve("curl_multi_add_handle", f.multi_add_handle);
        resolve("curl_multi_remove_handle", f.multi_remove_handle);
        resolve("curl_multi_perform", f.multi_perform);
        resolve("curl_multi_info_read", f.multi_info_read);
        resolve("curl_multi_poll", f.multi_poll);
        resolve("curl_multi_wakeup", f.multi_wakeup);
        resolve("curl_slist_append", f.slist_append);
        resolve("curl_slist_free_all", f.slist_free_all);
        resolve("curl_url", f.url);
        resolve("curl_url_set", f.url_set);
        resolve("curl_url_get", f.url_get);
        resolve("curl_url_cleanup", f.url_cleanup);
        // Strings obtained from curl_url_get are released with this function, not with the C
        // library's free.
        resolve("curl_free", f.free);
    }, Platform::Detail::SymbolScope::OwnFirst);
}

void UseCurlLibraryFile(std::string file) { Library().UseFile(std::move(file)); }

const CurlFunctions& Curl() { return Library().Get(); }

}  // namespace Platform::Net::Detail
