// The question box helper failing, or answering, in every way the tests
// know: one table, run in-process against the answer it maps to
// (question_test) and end to end through the real program (fault_test).
#pragma once

#include <string>

enum class HelperAnswer { yes, no, unavailable };

struct HelperCase {
    const char* name;
    const char* script; // the helper, a shell script; nullptr: there is none
    HelperAnswer answer;
};

inline const HelperCase helperCases[] = {
    {"Yes", "exit 0", HelperAnswer::yes},
    {"No", "exit 1", HelperAnswer::no},
    {"CannotShow", "exit 2", HelperAnswer::unavailable},
    {"Missing", nullptr, HelperAnswer::unavailable},
    {"CannotRun", "exec /nonexistent/program", HelperAnswer::unavailable}, // the shell's 127
    {"Crashes", "kill -SEGV $$", HelperAnswer::no},
    {"KilledAtOnce", "kill -KILL $$", HelperAnswer::no},
    {"KilledLater", "sleep 0.3; kill -KILL $$", HelperAnswer::no},
    {"Aborts", "kill -ABRT $$", HelperAnswer::no},
    {"OddStatus", "exit 42", HelperAnswer::no},
};

inline std::string helperCaseName(const HelperCase& c)
{
    return c.name;
}
