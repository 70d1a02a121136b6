// Standard output of an in-process call, caught for a test to read.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Runs `f` with standard output sent to a temporary file and returns what
// it printed, byte for byte.
template <typename F> std::string captureStdout(F f)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fileno(file), 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}
