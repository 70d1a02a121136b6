// A standard stream sent elsewhere for a while, in-process: to catch what a
// call prints, to give it a terminal, or to keep it quiet.
#pragma once

#include <cstdio>
#include <unistd.h>

// Descriptor `fd` (0, 1 or 2) goes to the open descriptor `target` until
// this goes, then back where it was; the C streams are flushed at both
// ends, so what was printed before and during lands on the right side.
class Redirection {
  public:
    Redirection(int fd, int target) : fd_(fd)
    {
        std::fflush(nullptr);
        saved_ = dup(fd);
        dup2(target, fd);
    }
    ~Redirection()
    {
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
    }
    Redirection(const Redirection&) = delete;
    Redirection& operator=(const Redirection&) = delete;

  private:
    int fd_, saved_ = -1;
};
