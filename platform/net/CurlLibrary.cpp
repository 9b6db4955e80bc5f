#include "platform/net/CurlLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RuntimeLibrary.h"

namespace Platform::Net::Detail {
namespace {

constexpr const char* Failure = "The network library could not be loaded: ";
// CURLOPT_PROTOCOLS_STR, the newest option the engine sets.
constexpr unsigned OldestVersion = 0x075500;

template <class Function>
void Resolve(void* library, const char* file, const char* name, Function& function) {
    Platform::Detail::ResolveRuntimeFunction(library, file, name, function, Failure);
}

Platform::Detail::RuntimeLibrary<CurlFunctions>& Library() {
    static auto* library = new Platform::Detail::RuntimeLibrary<CurlFunctions>(CurlLibraryFile, LoadCurlLibrary);
    return *library;
}

}  // namespace

CurlFunctions LoadCurlLibrary(const char* file) {
    void* library = Platform::Detail::OpenRuntimeLibrary(file, Failure);
    CurlFunctions f;
    try {
        Resolve(library, file, "curl_version_info", f.version_info);
        const curl_version_info_data* version = f.version_info(CURLVERSION_NOW);
        if (!version || version->version_num < OldestVersion) {
            throw InvalidOperationException(std::string(Failure) + file + " is libcurl " +
                                            (version && version->version ? version->version : "of an unknown version") +
                                            ", older than 7.85.0.");
        }
        Resolve(library, file, "curl_global_init", f.global_init);
        Resolve(library, file, "curl_global_cleanup", f.global_cleanup);
        Resolve(library, file, "curl_easy_init", f.easy_init);
        Resolve(library, file, "curl_easy_cleanup", f.easy_cleanup);
        Resolve(library, file, "curl_easy_setopt", f.easy_setopt);
        Resolve(library, file, "curl_easy_getinfo", f.easy_getinfo);
        Resolve(library, file, "curl_easy_strerror", f.easy_strerror);
        Resolve(library, file, "curl_multi_init", f.multi_init);
        Resolve(library, file, "curl_multi_cleanup", f.multi_cleanup);
        Resolve(library, file, "curl_multi_add_handle", f.multi_add_handle);
        Resolve(library, file, "curl_multi_remove_handle", f.multi_remove_handle);
        Resolve(library, file, "curl_multi_perform", f.multi_perform);
        Resolve(library, file, "curl_multi_info_read", f.multi_info_read);
        Resolve(library, file, "curl_multi_poll", f.multi_poll);
        Resolve(library, file, "curl_multi_wakeup", f.multi_wakeup);
        Resolve(library, file, "curl_slist_append", f.slist_append);
        Resolve(library, file, "curl_slist_free_all", f.slist_free_all);
        Resolve(library, file, "curl_url", f.url);
        Resolve(library, file, "curl_url_set", f.url_set);
        Resolve(library, file, "curl_url_get", f.url_get);
        Resolve(library, file, "curl_url_cleanup", f.url_cleanup);
        Resolve(library, file, "curl_free", f.free);
    } catch (...) {
        Platform::Detail::CloseRuntimeLibrary(library);  // nothing of it was used
        throw;
    }
    return f;
}

void UseCurlLibraryFile(std::string file) { Library().UseFile(std::move(file)); }

const CurlFunctions& Curl() { return Library().Get(); }

}  // namespace Platform::Net::Detail
