#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

// `set` first, then this process's environment less every variable whose entry starts with one of `leftOut`
// ("QUILLORA_" leaves out all of ours, "XDG_CONFIG_HOME=" just that one).
inline std::vector<std::string> ChildEnvironment(std::vector<std::string> set, const std::vector<std::string>& leftOut) {
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool kept = true;
        for (const auto& prefix : leftOut) kept = kept && entry.rfind(prefix, 0) != 0;
        if (kept) set.push_back(entry);
    }
    return set;
}

// Starts `path` with `arguments` (the program's name first) and `environment`; posix_spawn's result.
inline int SpawnChild(pid_t& child, const std::string& path, std::vector<std::string> arguments,
                      std::vector<std::string> environment, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    return ::posix_spawn(&child, path.c_str(), actions, nullptr, argv.data(), envp.data());
}

// Ends a child still running when its test does, and reaps it.
inline void KillChild(pid_t& child) {
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = 0;
}

// Polls `done` from the test's own thread, for what another process does.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

}  // namespace TestSupport
