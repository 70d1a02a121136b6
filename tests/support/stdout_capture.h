// Standard output of an in-process call, caught for a test to read.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "support/redirect.h"

// Runs `f` with standard output sent to a temporary file and returns what
// it printed, byte for byte.
template <typename F> std::string captureStdout(F f)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    {
        const Redirection out(1, fileno(file));
        f();
    }
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}
