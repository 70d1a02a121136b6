// Child processes for tests: spawn with captured output, wait with a limit.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessResult {
    bool exited = false;   // ended through exit()
    int exitCode = -1;     // when exited
    bool signaled = false; // ended by a signal
    int signal = 0;        // when signaled
    bool timedOut = false; // still running at the limit, then killed
};

// Where a started program's output goes, and how it ends if the thread
// that started it does.
struct ProcessOptions {
    // Standard output and error both to this file, which the caller keeps;
    // empty: each to a file of the Process's own.
    std::string log;
    int deathSignal = SIGKILL;       // never outlive the test
    std::string input = "/dev/null"; // standard input, a terminal's device say
};

class Process {
  public:
    // Starts argv[0] (a path) in a process group of its own, standard input
    // from options.input, with extra "NAME=value" entries added to (or, with an
    // empty value after '=', overriding) the environment. Unset names with
    // "NAME" alone; two LD_PRELOAD values throw std::invalid_argument. out()
    // and err() read back what it printed.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const ProcessOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const
    {
        return pid_;
    }
    bool running();
    // Waits for it to end; kills it, with all its group, at the limit.
    ProcessResult wait(std::chrono::milliseconds limit);
    // Asks it to end (SIGTERM) and waits as wait() does.
    ProcessResult stop(std::chrono::milliseconds limit);
    void kill(int sig);
    std::string out() const;
    std::string err() const;

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    ProcessResult result_;
    std::string dir_; // of its own output files, empty with a log
    std::string outPath_, errPath_;
};

// The run's own scratch root: $TMPDIR (each CTest run sets its own), else
// /tmp.
std::string scratchRoot();

// A fresh temporary directory (in the scratch root, or in `parent`),
// removed by the caller with removeTree().
std::string makeTempDir(const std::string& parent = scratchRoot());
void removeTree(const std::string& path);

// A temporary directory that goes, with all it holds, when this goes: also
// when the test fails half-way.
class TempDir {
  public:
    explicit TempDir(const std::string& parent = scratchRoot()) : path_(makeTempDir(parent)) {}
    ~TempDir()
    {
        removeTree(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const
    {
        return path_;
    }

  private:
    std::string path_;
};
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// Polls `done` every few milliseconds until it is true or `limit` passes.
template <typename F> bool waitUntil(std::chrono::milliseconds limit, F done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        struct timespec ts = {0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    return true;
}

// "LD_PRELOAD=" with `libraries` (file names in the build folder; empty ones
// left out) in this order, ahead of anything the tests themselves were given
// to preload. The one way to preload: a Process refuses two LD_PRELOAD
// entries, of which the last would silently win.
std::string preloading(const std::vector<std::string>& libraries);

// Build folder holding the programs under test.
std::string buildDir();
