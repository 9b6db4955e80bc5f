#pragma once

// libmpv is opened when the first player starts, not with the program: it brings in most of the shared libraries
// a process of ours would otherwise map at start-up. Its headers give the types; the functions come from here.
#include <mpv/client.h>
#include <mpv/render.h>

#include <string>

namespace Platform::Media::Playback::Detail {

// The library file the player opens: the soname of the libmpv the project is built against (libmpv.so.2).
inline constexpr const char* MpvLibraryFile = QUILLORA_MPV_SONAME;

// The libmpv functions the player calls, resolved from one loaded library.
struct MpvFunctions {
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option) set_option = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_ret) command_ret = nullptr;
    decltype(&::mpv_free_node_contents) free_node_contents = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
};

// Opens `file` with the dynamic loader and resolves every function above. The library stays loaded for the
// rest of the process (libmpv's threads and callbacks outlive any one caller). InvalidOperationException,
// naming the cause, when the file cannot be opened, lacks a function, or speaks another major client API
// version than the headers.
MpvFunctions LoadMpvLibrary(const char* file);

// The process's libmpv: MpvLibraryFile loaded on the first call from any thread, once. A load that failed is not
// tried again; every call then raises the same InvalidOperationException, and the first failure is also written
// to standard error.
const MpvFunctions& Mpv();

// Starts the load of Mpv() on a thread of its own, once, so that it runs while a room's page and manifest are
// fetched; Mpv() then waits for it. A failure is reported as Mpv() reports it.
void LoadMpvSoon();

// For tests, before the first call of Mpv(): the file it opens instead.
void UseMpvLibraryFile(std::string file);

}  // namespace Platform::Media::Playback::Detail
