/*
 * Runs a child program with its output sent to files, and offers the file helpers this needs. The
 * constructor prepares paths, environment and arguments, then forks; the child redirects its
 * streams and executes the program. running() collects the exit status once and stores it, and
 * wait() and stop() are built on it. The destructor kills the child's process group and removes
 * the temporary folder.
 */
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string scratchRoot()
{
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::string makeTempDir(const std::string& parent)
{
    // mkdtemp replaces the X's in place, so this string becomes the new folder's path.
    std::string tmpl = parent + "/taravelle-test-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed in " + parent);
    return tmpl;
}

void removeTree(const std::string& path)
{
    // FTW_DEPTH visits a folder's contents before the folder, which must be empty to be removed.
    // FTW_PHYS keeps the walk from following symbolic links out of the tree.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
        16, FTW_DEPTH | FTW_PHYS);
}

// A file that cannot be opened reads as "".
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string preloading(const std::vector<std::string>& libraries)
{
    std::string paths;
    for (const std::string& library : libraries) {
        // Empty names are skipped, so a caller may pass an optional library as "".
        if (!library.empty())
            paths += (paths.empty() ? "" : ":") + buildDir() + "/" + library;
    }
    const char* inherited = std::getenv("LD_PRELOAD");
    if (inherited != nullptr && *inherited != '\0')
        paths += (paths.empty() ? "" : ":") + std::string(inherited);
    return "LD_PRELOAD=" + paths;
}

std::string buildDir()
{
    char path[4096];
    // readlink adds no terminator; one byte is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        throw std::runtime_error("cannot read /proc/self/exe");
    path[n] = '\0';
    std::string p(path);
    return p.substr(0, p.rfind('/'));
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const ProcessOptions& options)
{
    // Later entries replace earlier ones of the same name below, so a second LD_PRELOAD would
    // silently drop the first one's libraries.
    if (std::count_if(env.begin(), env.end(),
                      [](const std::string& kv) { return kv.rfind("LD_PRELOAD=", 0) == 0; }) > 1)
        throw std::invalid_argument("two LD_PRELOAD values: give preloading() all the libraries");
    if (options.log.empty()) {
        dir_ = makeTempDir();
        outPath_ = dir_ + "/stdout";
        errPath_ = dir_ + "/stderr";
    } else {
        outPath_ = errPath_ = options.log;
    }
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        envStrings.emplace_back(*e);
    for (const std::string& kv : env) {
        const std::string name = kv.substr(0, kv.find('='));
        for (auto it = envStrings.begin(); it != envStrings.end();) {
            // The "=" is part of the comparison, so setting HOME leaves HOMEPAGE alone.
            if (it->compare(0, name.size() + 1, name + "=") == 0)
                it = envStrings.erase(it);
            else
                ++it;
        }
        // An entry without "=" only removes the variable.
        if (kv.find('=') != std::string::npos)
            envStrings.push_back(kv);
    }
    std::vector<char*> envp;
    // These pointers reach into envStrings, which must not change from here until execve.
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& s : args)
        argp.push_back(s.data());
    argp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A group of its own lets one kill(-pid_) reach the child and its descendants that stay in
        // the group.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, options.deathSignal);
        const int in = open(options.input.c_str(), O_RDWR);
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // One open file for a log, so the two streams' writes never overlap.
        const int err = outPath_ == errPath_
                            ? dup(out)
                            : open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit code 126 means the streams could not be opened, 127 that the program could not be
        // executed.
        if (in < 0 || out < 0 || err < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // execve does not search PATH, so argv[0] has to be a path.
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
}

Process::~Process()
{
    // The child is also killed by its own number, in case it has not yet made its group; waitpid
    // then leaves no zombie.
    if (!reaped_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    } else {
        ::kill(-pid_, SIGKILL); // anything the child left in its group
    }
    if (!dir_.empty())
        removeTree(dir_);
}

bool Process::running()
{
    if (reaped_)
        return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        // From here the number may belong to another process, which is why kill() checks this
        // flag.
        reaped_ = true;
        result_.exited = WIFEXITED(status);
        result_.exitCode = result_.exited ? WEXITSTATUS(status) : -1;
        result_.signaled = WIFSIGNALED(status);
        result_.signal = result_.signaled ? WTERMSIG(status) : 0;
        return false;
    }
    return true;
}

ProcessResult Process::wait(std::chrono::milliseconds limit)
{
    if (!waitUntil(limit, [this] { return !running(); })) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        waitUntil(std::chrono::seconds(10), [this] { return !running(); });
        // Set after the reaping, so the result also shows the SIGKILL that ended the child.
        result_.timedOut = true;
    }
    return result_;
}

ProcessResult Process::stop(std::chrono::milliseconds limit)
{
    // Only the child gets SIGTERM; the group is killed if the limit passes.
    kill(SIGTERM);
    return wait(limit);
}

void Process::kill(int sig)
{
    if (!reaped_)
        ::kill(pid_, sig);
}

std::string Process::out() const
{
    return readFile(outPath_);
}

std::string Process::err() const
{
    return readFile(errPath_);
}
