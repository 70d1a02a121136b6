// Every way the tests answer the question box (keys typed into it, a click
// on a button, a close request) and whether it means Yes: one table for
// the answers on Xvfb (app_test) and on the Xorg dummy server
// (gamemode_test).
#pragma once

#include <string>

struct AnswerCase {
    const char* name;
    const char* keys; // as for Demo::answer
    bool yes;
};

inline const AnswerCase answerCases[] = {
    {"AltY", "alt+y", true},      {"Enter", "Return", true},   {"ClickYes", "click:yes", true},
    {"AltN", "alt+n", false},     {"Escape", "Escape", false}, {"ClickNo", "click:no", false},
    {"CloseBox", "close", false},
};
