/*
 * Reads the state of processes from /proc and ends groups of them by a mark in their environment.
 * A program started with uniqueMark() passes the mark on to children that inherit its environment;
 * endProcessesMarked() then rescans with processesMarked() and asks processEnded() about each one
 * it killed. A process can vanish between two reads, so empty text is an ordinary answer here and
 * gives an empty or default result.
 */
#include "proc.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "process.h"

namespace {
std::string procFile(pid_t pid, const std::string& name)
{
    return readFile("/proc/" + std::to_string(pid) + "/" + name);
}

// The fields of /proc/PID/stat after the command name: the state first
// (field 3 of proc(5)); empty when the process is gone.
std::vector<std::string> statFields(pid_t pid)
{
    const std::string stat = procFile(pid, "stat");
    // The command name may itself hold spaces and brackets, so only the last bracket ends it: in
    // "12 (a) b) S 1" the first field is S.
    const size_t paren = stat.rfind(')');
    std::vector<std::string> fields;
    if (paren == std::string::npos)
        return fields;
    std::istringstream in(stat.substr(paren + 1));
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// The value of a "Name:" line of /proc/PID/status, "" when there is none.
std::string statusLine(pid_t pid, const std::string& name)
{
    std::istringstream in(procFile(pid, "status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(name.size() + 1);
    }
    return "";
}
} // namespace

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    // Each thread lists only the children it started itself, so all threads are read. With the
    // error code, a process already gone gives an empty range instead of an exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::istringstream in(readFile(task.path().string() + "/children"));
        for (pid_t child; in >> child;)
            children.push_back(child);
    }
    return children;
}

std::vector<std::string> startingEnvironment(pid_t pid)
{
    // NUL-separated; a zombie's reads empty.
    const std::string all = procFile(pid, "environ");
    std::vector<std::string> entries;
    for (size_t at = 0; at < all.size();) {
        // A last entry without its NUL runs to the end of the text.
        const size_t end = std::min(all.find('\0', at), all.size());
        entries.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

std::optional<std::string> startingVariable(pid_t pid, const std::string& name)
{
    for (const std::string& entry : startingEnvironment(pid)) {
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string uniqueMark()
{
    static int count = 0;
    return std::string(markName) + "=" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

std::vector<pid_t> processesMarked(const std::string& mark)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent* entry = readdir(proc)) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::vector<std::string> environment = startingEnvironment(pid);
        if (std::find(environment.begin(), environment.end(), mark) != environment.end())
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

void endProcessesMarked(const std::string& mark)
{
    // A process on its way out may no longer show its environment: each one
    // killed is waited for by its id.
    std::vector<pid_t> killed;
    // Scanning again after each round catches a child started while the last scan was under way.
    // The wait gives up after 5 seconds.
    waitUntil(std::chrono::seconds(5), [&] {
        const std::vector<pid_t> marked = processesMarked(mark);
        for (const pid_t pid : marked) {
            kill(pid, SIGKILL);
            killed.push_back(pid);
        }
        return marked.empty() && std::all_of(killed.begin(), killed.end(), processEnded);
    });
}

std::string commandName(pid_t pid)
{
    std::string name = procFile(pid, "comm");
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

bool processEnded(pid_t pid)
{
    const std::vector<std::string> fields = statFields(pid);
    return fields.empty() || fields[0] == "Z";
}

long cpuTicks(pid_t pid)
{
    // utime and stime, fields 14 and 15.
    const std::vector<std::string> fields = statFields(pid);
    // Field 3 sits at index 0, so fields 14 and 15 are at 11 and 12, and 13 entries are needed.
    if (fields.size() < 13)
        return 0;
    return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
}

long residentKiB(pid_t pid)
{
    const std::string line = statusLine(pid, "VmRSS");
    return line.empty() ? -1 : std::atol(line.c_str());
}

bool inSignalSet(pid_t pid, const std::string& set, int sig)
{
    const std::string mask = statusLine(pid, set);
    // Signal n is bit n - 1 of the hexadecimal mask: signal 15 is set in 4000, which shifted right
    // by 14 gives 1.
    return !mask.empty() && (std::stoull(mask, nullptr, 16) >> (sig - 1)) & 1;
}
