// Starts window programs one after the other, several times, and tells how long each took from
// its start to its first window mapped and to its first painting done (both read from the start-up
// trace the program writes when TINTWELL_STARTUP_TRACE=1), its peak and steady resident memory
// after a quiet moment, and the processor time it used while idle. Needs an X server ($DISPLAY).
//
//   startupprobe [--runs N] [--warmup N] [--idle-ms MS] [--cpu-ms MS] [--floor NAME]
//                [--json FILE] [--let-server-reset] NAME=PROGRAM...
//
// Programs are started in turn within each round (A, B, A, B, ...), so that drift of the machine
// falls on all of them alike. Medians are reported; with --floor, also each program's ratio to
// the floor program.
//
// The probe keeps a connection of its own to the X server for the whole session. An X server
// whose last client leaves resets itself (Xvfb compiles its keyboard map again, some tens of
// milliseconds), and a program started meanwhile waits at its first connection until the reset
// is over: each program would be timed partly on how soon it connects after the previous one
// ended. A desktop's X server always has clients, and so does this one. --let-server-reset
// leaves it without: each program then also waits for the reset the previous one set off.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef TINTWELL_HAVE_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program
{
    std::string name;
    std::string path;
};

struct Run
{
    double mappedMs = 0;
    double paintedMs = 0;
    double peakMiB = 0;
    double residentMiB = 0;
    long idleTicks = 0;
};

struct Options
{
    int runs = 5;
    int warmup = 1;
    int idleMs = 2000;
    int cpuMs = 3000;
    std::string floor;
    std::string json;
    bool holdServer = true;
    std::vector<Program> programs;
};

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A field of /proc/PID/status in kB, as MiB.
std::optional<double> statusMiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return std::nullopt;
}

// User plus system time of a process in clock ticks.
std::optional<long> cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;)
        tokens.push_back(token);
    // After the command come the state (field 3) and the rest; utime and stime are 14 and 15.
    if (tokens.size() < 13)
        return std::nullopt;
    return std::stol(tokens[11]) + std::stol(tokens[12]);
}

// Reads the child's standard error until both trace lines came or the deadline passed; other
// lines are passed on to our standard error.
bool readTrace(int fd, long long& mappedNs, long long& paintedNs, Clock::time_point deadline)
{
    std::string pending;
    mappedNs = paintedNs = 0;
    while (paintedNs == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left)) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            char what[32] = {};
            long long at = 0;
            if (std::sscanf(line.c_str(), "startup-trace %31s %lld", what, &at) == 2) {
                if (std::strcmp(what, "mapped") == 0)
                    mappedNs = at;
                else if (std::strcmp(what, "painted") == 0)
                    paintedNs = at;
            } else {
                std::fprintf(stderr, "  | %s\n", line.c_str());
            }
        }
    }
    return mappedNs != 0;
}

// Keeps the child's standard error from filling up while we wait.
void drainFor(int fd, std::chrono::milliseconds span)
{
    const auto until = Clock::now() + span;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left)) > 0) {
            char chunk[4096];
            if (read(fd, chunk, sizeof chunk) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(left));
        }
    }
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::optional<Run> measure(const Program& program, const Options& options, bool full)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 0, 0);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "TINTWELL_STARTUP_TRACE=", 23) != 0)
            environment.emplace_back(*entry);
    }
    environment.emplace_back("TINTWELL_STARTUP_TRACE=1");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};

    pid_t pid = 0;
    const long long startNs = nowNs();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(spawned));
        return std::nullopt;
    }

    long long mappedNs = 0, paintedNs = 0;
    const bool traced = readTrace(pipeFds[0], mappedNs, paintedNs, Clock::now() + std::chrono::seconds(20));
    Run run;
    if (traced) {
        run.mappedMs = (mappedNs - startNs) / 1e6;
        run.paintedMs = (paintedNs - startNs) / 1e6;
        if (full) {
            drainFor(pipeFds[0], std::chrono::milliseconds(options.idleMs));
            run.peakMiB = statusMiB(pid, "VmHWM").value_or(0);
            run.residentMiB = statusMiB(pid, "VmRSS").value_or(0);
            const std::optional<long> before = cpuTicks(pid);
            drainFor(pipeFds[0], std::chrono::milliseconds(options.cpuMs));
            const std::optional<long> after = cpuTicks(pid);
            run.idleTicks = before && after ? *after - *before : -1;
        }
    } else {
        std::fprintf(stderr, "%s: no start-up trace (is $DISPLAY set, is the trace built in?)\n", program.name.c_str());
    }
    stop(pid);
    close(pipeFds[0]);
    if (!traced)
        return std::nullopt;
    return run;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--warmup")
            options.warmup = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--idle-ms")
            options.idleMs = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--cpu-ms")
            options.cpuMs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--floor")
            options.floor = value();
        else if (arg == "--json")
            options.json = value();
        else if (arg == "--let-server-reset")
            options.holdServer = false;
        else if (const std::size_t equals = arg.find('='); equals != std::string::npos && equals > 0)
            options.programs.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
        else
            return std::nullopt;
    }
    if (options.programs.empty())
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--warmup N] [--idle-ms MS] [--cpu-ms MS] [--floor NAME] "
                     "[--json FILE] [--let-server-reset] NAME=PROGRAM...\n",
                     argv[0]);
        return 2;
    }
    const Options& options = *parsed;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: run it under xvfb-run\n");
        return 2;
    }
#ifdef TINTWELL_HAVE_XCB
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> held(nullptr, xcb_disconnect);
    if (options.holdServer) {
        held.reset(xcb_connect(nullptr, nullptr));
        if (xcb_connection_has_error(held.get())) {
            std::fprintf(stderr, "cannot connect to the X server $DISPLAY names\n");
            return 2;
        }
    }
#else
    if (options.holdServer)
        std::fprintf(stderr, "built without libxcb: the X server may reset between programs\n");
#endif

    for (int round = 0; round < options.warmup; ++round) {
        for (const Program& program : options.programs) {
            if (!measure(program, options, false))
                return 1;
        }
    }
    std::map<std::string, std::vector<Run>> runs;
    for (int round = 0; round < options.runs; ++round) {
        for (const Program& program : options.programs) {
            const std::optional<Run> run = measure(program, options, true);
            if (!run)
                return 1;
            std::fprintf(stderr,
                         "  %-18s run %d: mapped %.1f ms, painted %.1f ms, VmHWM %.1f MiB, VmRSS %.1f MiB, "
                         "idle %ld ticks\n",
                         program.name.c_str(), round + 1, run->mappedMs, run->paintedMs, run->peakMiB, run->residentMiB,
                         run->idleTicks);
            runs[program.name].push_back(*run);
        }
    }

    struct Summary
    {
        double mappedMs, paintedMs, peakMiB, residentMiB;
        long idleTicksMax;
    };
    std::map<std::string, Summary> summaries;
    for (const Program& program : options.programs) {
        const std::vector<Run>& all = runs[program.name];
        const auto pick = [&](double Run::*field) {
            std::vector<double> values;
            for (const Run& run : all)
                values.push_back(run.*field);
            return median(values);
        };
        long idle = 0;
        for (const Run& run : all)
            idle = std::max(idle, run.idleTicks);
        summaries[program.name] = {pick(&Run::mappedMs), pick(&Run::paintedMs), pick(&Run::peakMiB),
                                   pick(&Run::residentMiB), idle};
    }

    std::printf("\nStart-up, median of %d runs after %d warm-up round(s); idle processor time over %d ms, "
                "memory after %d ms idle\n",
                options.runs, options.warmup, options.cpuMs, options.idleMs);
    std::printf("%-18s %11s %11s %11s %11s %16s\n", "program", "mapped ms", "painted ms", "VmHWM MiB", "VmRSS MiB",
                "idle ticks (max)");
    for (const Program& program : options.programs) {
        const Summary& s = summaries[program.name];
        std::printf("%-18s %11.1f %11.1f %11.1f %11.1f %16ld\n", program.name.c_str(), s.mappedMs, s.paintedMs,
                    s.peakMiB, s.residentMiB, s.idleTicksMax);
    }
    const bool haveFloor = summaries.count(options.floor) != 0;
    if (haveFloor) {
        const Summary& floor = summaries[options.floor];
        for (const Program& program : options.programs) {
            if (program.name == options.floor)
                continue;
            const Summary& s = summaries[program.name];
            std::printf("%s / %s: mapped %.2fx, painted %.2fx, VmHWM %.2fx, VmRSS %.2fx\n", program.name.c_str(),
                        options.floor.c_str(), s.mappedMs / floor.mappedMs, s.paintedMs / floor.paintedMs,
                        s.peakMiB / floor.peakMiB, s.residentMiB / floor.residentMiB);
        }
    }

    if (!options.json.empty()) {
        std::ofstream out(options.json);
        out << "{\n  \"runs\": " << options.runs << ",\n  \"warmup\": " << options.warmup
            << ",\n  \"idle_ms\": " << options.idleMs << ",\n  \"cpu_ms\": " << options.cpuMs
            << ",\n  \"programs\": [\n";
        for (std::size_t i = 0; i < options.programs.size(); ++i) {
            const std::string& name = options.programs[i].name;
            const Summary& s = summaries[name];
            out << "    {\"name\": \"" << name << "\", \"mapped_ms_median\": " << s.mappedMs
                << ", \"painted_ms_median\": " << s.paintedMs << ", \"vmhwm_mib_median\": " << s.peakMiB
                << ", \"vmrss_mib_median\": " << s.residentMiB << ", \"idle_ticks_max\": " << s.idleTicksMax
                << ", \"runs\": [";
            const std::vector<Run>& all = runs[name];
            for (std::size_t k = 0; k < all.size(); ++k) {
                out << (k ? ", " : "") << "{\"mapped_ms\": " << all[k].mappedMs
                    << ", \"painted_ms\": " << all[k].paintedMs << ", \"vmhwm_mib\": " << all[k].peakMiB
                    << ", \"vmrss_mib\": " << all[k].residentMiB << ", \"idle_ticks\": " << all[k].idleTicks << "}";
            }
            out << "]}" << (i + 1 < options.programs.size() ? "," : "") << "\n";
        }
        out << "  ]\n}\n";
    }
    return 0;
}
