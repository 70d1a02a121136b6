// Keys the demo gives no meaning to, shared by the in-process key tests and
// the soak's stream of key presses.
#pragma once

#include <vector>

#include "src/input/keys.h"

// A key as the toolkit hands it to the keyboard callback, and the key (or
// chord) that types it on the test servers' keyboard, nullptr where none
// does: codes past 127 and control codes no key gives alone.
struct InertKey {
    unsigned char code;
    const char* typed;
};

// Keys to try, among them some a later key command may take.
inline constexpr InertKey keysToTry[] = {
    {'a', "a"},          {'A', "shift+a"},    {'q', "q"},      {'Q', "shift+q"},
    {'y', "y"},          {'n', "n"},          {'z', "z"},      {'Z', "shift+z"},
    {'0', "0"},          {'3', "3"},          {'9', "9"},      {'!', "shift+1"},
    {'@', "shift+2"},    {13, "Return"},      {10, nullptr},   {32, "space"},
    {8, "BackSpace"},    {9, "Tab"},          {127, "Delete"}, {26, nullptr},
    {28, nullptr},       {255, nullptr},      {0, nullptr},    {49 + 128, nullptr},
    {50 + 128, nullptr}, {27 + 128, nullptr},
};

// keysToTry less the ones keyCommands gives a meaning to: a new key
// command needs no change here.
inline std::vector<InertKey> inertKeys()
{
    std::vector<InertKey> keys;
    for (const InertKey& key : keysToTry) {
        bool command = false;
        for (const KeyCommand& c : keyCommands)
            command = command || c.key == key.code;
        if (!command)
            keys.push_back(key);
    }
    return keys;
}

// Keys that reach the toolkit's special callback, which the demo leaves
// unset, named as typed.
inline constexpr const char* inertSpecialKeys[] = {"F1",    "F5", "F12", "Left",
                                                   "Right", "Up", "Down"};
