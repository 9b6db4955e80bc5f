#include "platform/media/MpvLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RuntimeLibrary.h"

namespace Platform::Media::Playback::Detail {
namespace {

constexpr const char* Failure = "The media player could not be loaded: ";

template <class Function>
void Resolve(void* library, const char* file, const char* name, Function& function) {
    Platform::Detail::ResolveRuntimeFunction(library, file, name, function, Failure);
}

Platform::Detail::RuntimeLibrary<MpvFunctions>& Library() {
    static auto* library = new Platform::Detail::RuntimeLibrary<MpvFunctions>(MpvLibraryFile, LoadMpvLibrary);
    return *library;
}

}  // namespace

MpvFunctions LoadMpvLibrary(const char* file) {
    void* library = Platform::Detail::OpenRuntimeLibrary(file, Failure);
    MpvFunctions f;
    try {
        Resolve(library, file, "mpv_client_api_version", f.client_api_version);
        // The headers' structures and constants hold within one major version.
        if ((f.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
            throw InvalidOperationException(std::string(Failure) + file + " speaks client API " +
                                            std::to_string(f.client_api_version() >> 16) + ", not " +
                                            std::to_string(MPV_CLIENT_API_VERSION >> 16) + ".");
        }
        Resolve(library, file, "mpv_create", f.create);
        Resolve(library, file, "mpv_initialize", f.initialize);
        Resolve(library, file, "mpv_terminate_destroy", f.terminate_destroy);
        Resolve(library, file, "mpv_set_option", f.set_option);
        Resolve(library, file, "mpv_set_option_string", f.set_option_string);
        Resolve(library, file, "mpv_get_property", f.get_property);
        Resolve(library, file, "mpv_set_property", f.set_property);
        Resolve(library, file, "mpv_command", f.command);
        Resolve(library, file, "mpv_command_ret", f.command_ret);
        Resolve(library, file, "mpv_free_node_contents", f.free_node_contents);
        Resolve(library, file, "mpv_wait_event", f.wait_event);
        Resolve(library, file, "mpv_set_wakeup_callback", f.set_wakeup_callback);
        Resolve(library, file, "mpv_observe_property", f.observe_property);
        Resolve(library, file, "mpv_request_log_messages", f.request_log_messages);
        Resolve(library, file, "mpv_error_string", f.error_string);
        Resolve(library, file, "mpv_render_context_create", f.render_context_create);
        Resolve(library, file, "mpv_render_context_set_update_callback", f.render_context_set_update_callback);
        Resolve(library, file, "mpv_render_context_update", f.render_context_update);
        Resolve(library, file, "mpv_render_context_render", f.render_context_render);
        Resolve(library, file, "mpv_render_context_free", f.render_context_free);
    } catch (...) {
        Platform::Detail::CloseRuntimeLibrary(library);  // nothing of it was used
        throw;
    }
    return f;
}

void UseMpvLibraryFile(std::string file) { Library().UseFile(std::move(file)); }

const MpvFunctions& Mpv() { return Library().Get(); }

void LoadMpvSoon() { Library().LoadSoon(); }

}  // namespace Platform::Media::Playback::Detail
