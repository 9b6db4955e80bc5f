// The real program idle after its first batch, headless and in its window (offscreen), against the local
// service double: CPU time and wake-ups (voluntary context switches, summed over the process's threads) over
// one idle second, beside the double's own serving threads over the same second as the reference.
//
// QUILLORA_BENCH_PROGRAM names another build of the program to measure (an earlier one, for a before and after).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/Median.h"
#include "servicedouble/CoverPicture.h"
#include "servicedouble/Server.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both counters run from the start of the thread, so one sample says little by itself; Between
// subtracts two of them.
struct ThreadCounts {
    std::string name;
    std::uint64_t wakeUps = 0;  // voluntary context switches: the thread slept and something woke it
    std::uint64_t cpuNs = 0;
};

// Every thread of the process, by thread id; a thread that ended meanwhile is just missing.
std::map<long, ThreadCounts> Sample(pid_t pid) {
    std::map<long, ThreadCounts> threads;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // With the error code, a process that is already gone gives an empty map instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        ThreadCounts counts;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0) {
                counts.name = line.substr(line.find_first_not_of(" \t", 5));
            } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                // The prefix is 24 characters long, and stoull skips the blank after it. Matching
                // at position 0 keeps the nonvoluntary_ctxt_switches line out.
                counts.wakeUps = std::stoull(line.substr(24));
            }
        }
        std::ifstream schedstat(entry.path() / "schedstat");
        schedstat >> counts.cpuNs;          // nanoseconds on a CPU
        if (counts.name.empty()) continue;  // ended between the listing and the read
        threads[std::stol(entry.path().filename().string())] = counts;
    }
    return threads;
}

// Totals over all threads counted. Threads that share a name are merged in byThread.
struct Idle {
    double wakeUps = 0;
    double cpuMs = 0;
    std::map<std::string, std::uint64_t> byThread;  // wake-ups by thread name
};

// What the threads did between two samples; `left` is left out (the bench's own sleeping thread).
Idle Between(const std::map<long, ThreadCounts>& before, const std::map<long, ThreadCounts>& after, long left = -1) {
    Idle idle;
    // Only threads alive at the second sample are counted; what a thread did before ending in
    // between is not included.
    for (const auto& [tid, counts] : after) {
        if (tid == left) continue;
        const auto was = before.find(tid);
        // A thread going from 120 to 135 adds 15. One that is new since the first sample has no
        // earlier count, so its full total falls within the interval.
        const std::uint64_t wakeUps = counts.wakeUps - (was != before.end() ? was->second.wakeUps : 0);
        const std::uint64_t cpu = counts.cpuNs - (was != before.end() ? was->second.cpuNs : 0);
        idle.wakeUps += static_cast<double>(wakeUps);
        idle.cpuMs += static_cast<double>(cpu) / 1e6;
        if (wakeUps) idle.byThread[counts.name] += wakeUps;
    }
    return idle;
}

// An empty variable counts as unset, and the path set at build time is used.
std::string Program() {
    if (const char* other = std::getenv("QUILLORA_BENCH_PROGRAM"); other && *other) return other;
    return QUILLORA_PROGRAM;
}

// Owns one running program: the constructor starts it, and the destructor kills it and waits, so
// no process or zombie outlives the measurement. The server must be started first, because its
// addresses go into the arguments.
class Child {
public:
    Child(const ServiceDouble::Server& server, const std::filesystem::path& data, bool headless) {
        const std::string program = Program();
        std::vector<std::string> arguments = {program, "--service-host=" + std::string(ServiceDouble::HostName),
                                              "--ca-file=" + server.CaFilePath(),
                                              "--connect-to=" + server.HttpsConnectTo() + "," + server.HttpConnectTo()};
        if (headless) arguments.emplace_back("--headless");
        // Qt's offscreen platform lets the window variant run on a machine without a display.
        auto environment = TestSupport::ChildEnvironment({"QUILLORA_DATA_ROOT=" + data.string(), "QUILLORA_OPENER=/bin/true",
                                                          "QUILLORA_TRACKER=", "QT_QPA_PLATFORM=offscreen"},
                                                         {"QUILLORA_", "QT_QPA_PLATFORM="});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Keeps the program's output out of the benchmark report, which goes to standard output as
        // well.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = TestSupport::SpawnChild(_pid, program, std::move(arguments), std::move(environment), &actions);
        posix_spawn_file_actions_destroy(&actions);
        // Throwing here means the destructor does not run. That matters because _pid may still be
        // -1, and kill with -1 signals every process the user may signal.
        if (spawned != 0) throw std::runtime_error("cannot start " + program);
    }
    ~Child() {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    // A copy would kill and wait for the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return _pid; }
    // With WNOHANG, waitpid returns 0 only while the child is still alive; once it has ended, the
    // result is its id or -1.
    bool Running() const { return ::waitpid(_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t _pid = -1;
};

// The server and data directory used by both benchmarks. The process id in the path keeps two
// bench runs at the same time from sharing a directory.
struct Setting {
    ServiceDouble::Server server;
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("quillora-bench-idle-" + std::to_string(::getpid()));
    Setting() { server.Start(); }
    ~Setting() {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }

    // Goes through the recorded requests on each call, so the result covers what arrived since
    // ClearRequests was last called.
    std::size_t Count(bool (*matches)(const std::string&)) const {
        std::size_t n = 0;
        for (const auto& request : server.Requests()) n += matches(request.path);
        return n;
    }
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

bool IsCatalogue(const std::string& path) { return path == ServiceDouble::ShowbizPath; }
bool IsCover(const std::string& path) { return ServiceDouble::IsCoverPath(path); }
bool IsAny(const std::string&) { return true; }

// The first batch asked for and its covers fetched, then no request for a while: what is left is the idle program.
void WaitForTheFirstBatch(const Setting& setting, const Child& child) {
    // One limit for both waits: if the covers arrive after 50 seconds, only 10 are left for the
    // program to fall quiet.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (setting.Count(IsCatalogue) == 0 || setting.Count(IsCover) == 0) {
        if (Clock::now() > deadline || !child.Running()) throw std::runtime_error("the program did not ask for its first batch");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::size_t seen = setting.Count(IsAny);
    auto quietSince = Clock::now();
    // Any new request restarts the two seconds. If the last one is noticed 1.5 seconds in, the
    // wait ends at about 3.5.
    while (Clock::now() - quietSince < std::chrono::seconds(2)) {
        if (Clock::now() > deadline) throw std::runtime_error("the program kept asking");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (const std::size_t now = setting.Count(IsAny); now != seen) {
            seen = now;
            quietSince = Clock::now();
        }
    }
    // A program that has died sends no requests either, so silence alone does not prove it is
    // idle.
    if (!child.Running()) throw std::runtime_error("the program ended");
}

// One program from its start: its first batch, then five idle seconds of it beside the double's.
void MeasureIdle(benchmark::State& state, Setting& setting, bool headless, long self) {
    // Starts without data from an earlier run, so both variants begin from the same state.
    std::error_code ignored;
    std::filesystem::remove_all(setting.data, ignored);
    Child child(setting.server, setting.data, headless);
    WaitForTheFirstBatch(setting, child);
    std::vector<double> wakeUps, cpu, doubleWakeUps, doubleCpu;
    std::map<std::string, std::uint64_t> byThread;
    // Each second is measured by itself, so the median can ignore one disturbed by something else
    // on the machine.
    for (int second = 0; second < 5; ++second) {
        const auto program = Sample(child.Pid());
        // Both processes are sampled in the same order before and after the sleep, so their
        // intervals are about equally long.
        const auto reference = Sample(::getpid());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Idle idle = Between(program, Sample(child.Pid()));
        // The double runs inside this process. Its figures leave out the measuring thread, whose
        // sleep and reads of /proc would otherwise be added to them.
        const Idle served = Between(reference, Sample(::getpid()), self);
        wakeUps.push_back(idle.wakeUps);
        cpu.push_back(idle.cpuMs);
        doubleWakeUps.push_back(served.wakeUps);
        doubleCpu.push_back(served.cpuMs);
        for (const auto& [name, n] : idle.byThread) byThread[name] += n;
    }
    // Checked before anything is reported, since a program that ended would show up as a very
    // quiet one.
    if (!child.Running()) throw std::runtime_error("the program ended while idle");
    state.counters["wakeups_per_s"] = Bench::Median(wakeUps);
    state.counters["cpu_ms_per_s"] = Bench::Median(cpu);
    state.counters["double_wakeups_per_s"] = Bench::Median(doubleWakeUps);
    state.counters["double_cpu_ms_per_s"] = Bench::Median(doubleCpu);
    std::ostringstream threads;
    for (const auto& [name, n] : byThread) threads << " " << name << "=" << n;
    // These are sums over all five seconds, while wakeups_per_s is a median for one second. They
    // go to standard error to keep the report on standard output intact.
    std::fprintf(stderr, "%s: wake-ups by thread over 5 idle seconds:%s\n", headless ? "headless" : "window",
                 threads.str().c_str());
}

void BM_IdleProcess(benchmark::State& state, bool headless) {
    auto& setting = TheSetting();
    // The server outlives each benchmark. Without clearing, requests from the first variant would
    // satisfy the wait of the second before its program had asked for anything.
    setting.server.ClearRequests();
    // The kernel's thread id, the same number that names the directories under /proc, so Between
    // can find this thread.
    const long self = ::syscall(SYS_gettid);
    for (auto _ : state) {
        try {
            MeasureIdle(state, setting, headless, self);
        } catch (const std::exception& e) {
            // Marks the run as failed with the reason; the loop must then be left by hand, as the
            // library requires after SkipWithError.
            state.SkipWithError(e.what());
            break;
        }
    }
}

// A single iteration already includes a program start and five measured seconds. The result is in
// the counters; the reported time is just how long that took.
BENCHMARK_CAPTURE(BM_IdleProcess, headless, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IdleProcess, window, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
