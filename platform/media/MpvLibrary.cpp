#include "platform/media/MpvLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/Exceptions.h"

namespace Platform::Media::Playback::Detail {
namespace {

constexpr const char* Failure = "The media player could not be loaded: ";

template <class Function>
void Resolve(void* library, const char* file, const char* name, Function& function) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol) throw InvalidOperationException(std::string(Failure) + file + " has no " + name + ".");
    function = reinterpret_cast<Function>(symbol);
}

std::mutex fileMutex;
// Never destroyed: a load may still be under way on its thread while the process exits.
std::string& LibraryFile() {
    static auto* file = new std::string(MpvLibraryFile);
    return *file;
}

}  // namespace

MpvFunctions LoadMpvLibrary(const char* file) {
    // Lazy binding, as for a linked library; local, so that its symbols resolve nothing else of ours.
    void* library = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        throw InvalidOperationException(std::string(Failure) + (why ? why : file));
    }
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
        ::dlclose(library);  // nothing of it was used
        throw;
    }
    return f;
}

void UseMpvLibraryFile(std::string file) {
    std::lock_guard lock(fileMutex);
    LibraryFile() = std::move(file);
}

const MpvFunctions& Mpv() {
    struct Loaded {
        MpvFunctions functions;
        std::optional<std::string> failure;
    };
    // Never destroyed, like the library: render threads and a pending load may outlive the statics.
    static const Loaded* loaded = [] {
        std::string file;
        {
            std::lock_guard lock(fileMutex);
            file = LibraryFile();
        }
        auto* result = new Loaded;
        try {
            result->functions = LoadMpvLibrary(file.c_str());
        } catch (const std::exception& e) {
            result->failure = e.what();
            std::fprintf(stderr, "%s\n", e.what());
        }
        return result;
    }();
    if (loaded->failure) throw InvalidOperationException(*loaded->failure);
    return loaded->functions;
}

void LoadMpvSoon() {
    static std::once_flag started;
    std::call_once(started, [] {
        try {
            std::thread([] {
                try {
                    Mpv();
                } catch (const std::exception&) {
                    // kept for the first player that needs the library
                }
            }).detach();
        } catch (const std::system_error&) {
            // no thread to spare: the first player loads it
        }
    });
}

}  // namespace Platform::Media::Playback::Detail
