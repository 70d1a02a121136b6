// What /proc tells of a process: its children, the environment it started
// with, its name, state, processor time, memory and signals; and the
// processes that carry a mark in their environment.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The children of every thread of `pid`; empty when it has none or is gone.
std::vector<pid_t> childrenOf(pid_t pid);

// The environment `pid` started with, as "NAME=value" entries; empty for a
// zombie or a process that is gone.
std::vector<std::string> startingEnvironment(pid_t pid);
// The value of `name` in it, nothing when it has no such entry.
std::optional<std::string> startingVariable(pid_t pid, const std::string& name);

// A "NAME=value" entry no other run on the machine carries: given to a
// program's environment, it is inherited by everything that program starts.
std::string uniqueMark();
// Live processes (zombies excluded) whose environment holds `mark`.
std::vector<pid_t> processesMarked(const std::string& mark);
// Kills every live process carrying `mark`, again until none is left (one
// may start another as it goes), for at most a few seconds.
void endProcessesMarked(const std::string& mark);

// The name of the entries uniqueMark() makes.
inline constexpr char markName[] = "TARAVELLE_TEST_MARK";

// A mark of its own whose processes all end when it goes: what a test
// started and whatever that started in turn (a bus daemon, its launcher,
// a daemon that left its parent's group), also when the test fails half-way.
class ProcessMark {
  public:
    ProcessMark() : entry_(uniqueMark()) {}
    ~ProcessMark()
    {
        endProcessesMarked(entry_);
    }
    ProcessMark(const ProcessMark&) = delete;
    ProcessMark& operator=(const ProcessMark&) = delete;

    // "NAME=value", for a program's environment.
    const std::string& entry() const
    {
        return entry_;
    }
    std::string value() const
    {
        return entry_.substr(entry_.find('=') + 1);
    }

  private:
    std::string entry_;
};

// A process's command name (/proc/PID/comm), "" when it is gone.
std::string commandName(pid_t pid);
// Gone, or a zombie left for its parent to reap: it runs no more.
bool processEnded(pid_t pid);
// User plus system processor time of a process, in clock ticks.
long cpuTicks(pid_t pid);
// Resident memory of a running process in KiB, -1 when it cannot be read.
long residentKiB(pid_t pid);
// Whether `sig` is in one of the signal sets of /proc/PID/status ("SigIgn",
// "SigCgt").
bool inSignalSet(pid_t pid, const std::string& set, int sig);
