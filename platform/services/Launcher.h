#pragma once

#include <optional>
#include <string>

#include "platform/async/Task.h"
#include "platform/net/Uri.h"

namespace Platform::System {

// Opens an address with the desktop's opener. The address goes to the opener as one argument of its own,
// never through a shell, so no character in it can become a command.
class Launcher {
public:
    // True when the opener ran and reported success. Never fails: an opener that is missing, cannot start
    // or reports an error gives false. The opener runs off the calling thread.
    static Async::Task<bool> LaunchUriAsync(const Net::Uri& uri);

    // The opener program: what code set, else $QUILLORA_OPENER, else "xdg-open". Tests point it at a
    // recording script; a child process inherits the choice through the environment variable.
    static std::string Opener();
    static void Opener(std::optional<std::string> program);
};

}  // namespace Platform::System
