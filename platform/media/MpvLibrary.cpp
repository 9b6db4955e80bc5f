/*
 * Binds the libmpv functions at run time and shares one table of them across the process.
 * LoadMpvLibrary fills a table from a named file; the holder behind Library() is built with that
 * loader and the default file name. The functions at the end forward to the holder, to replace the
 * file, fetch the table or start the load early.
 */
#include "platform/media/MpvLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RuntimeLibrary.h"

namespace Platform::Media::Playback::Detail {
namespace {

constexpr const char* Failure = "The media player could not be loaded: ";

Platform::Detail::RuntimeLibrary<MpvFunctions>& Library() {
    // Built once, on first use from any thread, and never deleted, so no destructor takes the
    // table away at exit while another thread may still call through it.
    static auto* library = new Platform::Detail::RuntimeLibrary<MpvFunctions>(MpvLibraryFile, LoadMpvLibrary);
    return *library;
}

}  // namespace

MpvFunctions LoadMpvLibrary(const char* file) {
    return Platform::Detail::LoadRuntimeFunctions<MpvFunctions>(file, Failure, [file](const auto& resolve, MpvFunctions& f) {
        // Resolved ahead of the rest because the check below has to call it.
        resolve("mpv_client_api_version", f.client_api_version);
        // The headers' structures and constants hold within one major version.
        if ((f.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
            throw InvalidOperationException(std::string(Failure) + file + " speaks client API " +
                                            std::to_string(f.client_api_version() >> 16) + ", not " +
                                            std::to_string(MPV_CLIENT_API_VERSION >> 16) + ".");
        }
        resolve("mpv_create", f.create);
        resolve("mpv_initialize", f.initialize);
        resolve("mpv_terminate_destroy", f.terminate_destroy);
        resolve("mpv_set_option", f.set_option);
        resolve("mpv_set_option_string", f.set_option_string);
        resolve("mpv_get_property", f.get_property);
        resolve("mpv_set_property", f.set_property);
        resolve("mpv_command", f.command);
        resolve("mpv_command_ret", f.command_ret);
        resolve("mpv_free_node_contents", f.free_node_contents);
        resolve("mpv_wait_event", f.wait_event);
        resolve("mpv_set_wakeup_callback", f.set_wakeup_callback);
        resolve("mpv_observe_property", f.observe_property);
        resolve("mpv_request_log_messages", f.request_log_messages);
        resolve("mpv_error_string", f.error_string);
        resolve("mpv_render_context_create", f.render_context_create);
        resolve("mpv_render_context_set_update_callback", f.render_context_set_update_callback);
        resolve("mpv_render_context_update", f.render_context_update);
        resolve("mpv_render_context_render", f.render_context_render);
        resolve("mpv_render_context_free", f.render_context_free);
    });
}

void UseMpvLibraryFile(std::string file) { Library().UseFile(std::move(file)); }

const MpvFunctions& Mpv() { return Library().Get(); }

void LoadMpvSoon() { Library().LoadSoon(); }

}  // namespace Platform::Media::Playback::Detail
