/*
 * Opens an address by running an external program and reports whether it exited with 0.
 * LaunchUriAsync picks the program on the calling thread, then a detached thread spawns it, waits
 * for it and completes the task. Every failure along the way becomes a false result, not an
 * exception in the task.
 */
#include "platform/services/Launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace Platform::System {
namespace {

// Guards the override, which may be read and set from different threads.
std::mutex openerMutex;
std::optional<std::string> openerOverride;

bool RunOpener(const std::string& program, const std::string& address) {
    // The spawn call wants a null-terminated array of non-const pointers; the strings must outlive
    // the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The opener's chatter is no part of this program's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the program up in PATH and returns an error number directly instead of setting errno.
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // An opener killed by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string Launcher::Opener() {
    {
        std::lock_guard lock(openerMutex);
        if (openerOverride) return *openerOverride;
    }
    const char* fromEnvironment = std::getenv("QUILLORA_OPENER");
    // A variable that is set but empty counts as unset.
    return fromEnvironment && *fromEnvironment ? fromEnvironment : "xdg-open";
}

void Launcher::Opener(std::optional<std::string> program) {
    std::lock_guard lock(openerMutex);
    openerOverride = std::move(program);
}

Async::Task<bool> Launcher::LaunchUriAsync(const Net::Uri& uri) {
    Async::TaskCompletionSource<bool> source;
    try {
        // An absolute address starts with its scheme, so the opener cannot take it for an option.
        if (!uri.IsAbsoluteUri()) {
            source.TrySetResult(false);
            return source.GetTask();
        }
        // Program and address are copied into the thread, so a later change of opener does not
        // affect this launch.
        std::thread([source, program = Opener(), address = uri.ToString()]() mutable {
            bool launched = false;
            try {
                launched = RunOpener(program, address);
            } catch (...) {
            }
            source.TrySetResult(launched);
        }).detach();
    } catch (...) {
        // Reached, for instance, when the thread cannot be started.
        source.TrySetResult(false);
    }
    return source.GetTask();
}

}  // namespace Platform::System
