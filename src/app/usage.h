// --help, written once: what every platform shares is in usage.cpp, what
// differs comes from the platform's pieces (x11_usage.cpp, win32_usage.cpp).
#ifndef TARAVELLE_USAGE_H
#define TARAVELLE_USAGE_H

#include <cstdio>

// The parts of --help that differ by platform, each whole lines (or "").
struct UsagePieces {
    const char* helpSpellings[3]; // what asks for --help; unused ones nullptr
    const char* synopsisHelp;     // the synopsis' way of asking for it
    const char* startQuestion;    // how the question is asked, and of what modes
    const char* fullScreenNotes;  // after the keys, ending with an empty line
    const char* helpOption;       // the options' line for --help
    const char* displayOption;    // the toolkit option -display
    const char* geometryOption;   // the toolkit option -geometry, with its default
    const char* toolkitOptions;   // the toolkit's other options
    const char* environment;      // the variables the program heeds
};
extern const UsagePieces platformUsage;

// Writes the --help text to `out`; false when it cannot be written.
bool writeUsage(std::FILE* out);

// Whether `arg` asks for that text: --help, and the platform's own spellings.
bool asksForHelp(const char* arg);

#endif
