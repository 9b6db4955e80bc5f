#pragma once

// The mpv command line as a reference beside our player.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/StreamAddress.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/Uri.h"

extern char** environ;

namespace Bench {

// What libmpv and the command line are given: they know no connect-to map.
inline std::string MpvAddress(const Platform::Net::Uri& address) {
    return Platform::Media::Playback::Detail::ReachableAddress(address, Platform::Net::NetworkSettings::ConnectTo());
}

struct Spawned {
    pid_t pid = 0;
    std::chrono::steady_clock::time_point start;  // just before the process start, so timings include it
};

// Starts `mpv` with these arguments, standard input from /dev/null, output and errors into `output` or, when it
// is -1, into /dev/null. `otherEnd`, the reading end of the output's pipe, is closed in mpv. Nothing when mpv
// cannot be run.
inline std::optional<Spawned> SpawnMpv(const std::vector<std::string>& arguments, int output = -1, int otherEnd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output < 0) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    }
    if (otherEnd >= 0) posix_spawn_file_actions_addclose(&actions, otherEnd);
    std::vector<std::string> args = {"mpv"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    Spawned spawned;
    spawned.start = std::chrono::steady_clock::now();
    const int result = posix_spawnp(&spawned.pid, "mpv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return std::nullopt;
    return spawned;
}

}  // namespace Bench
