#pragma once

// libcurl is opened by the transfer thread as the program starts, not linked: it and what it brings in (two TLS
// stacks, Kerberos, LDAP, SSH and more, some 26 libraries) would otherwise be mapped and relocated before main,
// ahead of the window. Its header gives the types; the functions come from here.
#include <curl/curl.h>

#include <string>

namespace Platform::Net::Detail {

// The library file opened: the soname of the libcurl the project is built against (libcurl.so.4).
inline constexpr const char* CurlLibraryFile = QUILLORA_CURL_SONAME;

// The libcurl functions the transfer engine calls, resolved from one loaded library.
struct CurlFunctions {
    decltype(&::curl_version_info) version_info = nullptr;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

// Opens `file` and resolves every function above. The library stays loaded for the rest of the process.
// InvalidOperationException "The network library could not be loaded: <cause>" when the file cannot be opened,
// lacks a function, or is older than the options the engine sets (libcurl 7.85).
CurlFunctions LoadCurlLibrary(const char* file);

// The process's libcurl: CurlLibraryFile loaded by the first call from any thread, once; a failed load raises the
// same InvalidOperationException on every call and is written to standard error once.
const CurlFunctions& Curl();

// For tests, before the first call of Curl(): the file it opens instead.
void UseCurlLibraryFile(std::string file);

}  // namespace Platform::Net::Detail
