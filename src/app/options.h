// The command line: the toolkit's options pass through; the program's own
// are --help, --version, --fullscreen and --window (optionHelp).
#ifndef TARAVELLE_OPTIONS_H
#define TARAVELLE_OPTIONS_H

#include <cstddef>

enum class StartChoice { ask, fullScreen, window };

// What the command line asks of the program, read once at start and
// handed to the steps that need it.
struct Options {
    StartChoice start = StartChoice::ask; // from --fullscreen or --window, else ask
    const char* displayName = nullptr;    // -display's value, or nullptr for $DISPLAY
    const char* geometry = nullptr;       // -geometry's value as given, or nullptr
    bool indirect = false;                // -indirect, without -direct (the toolkit refuses both)
};

// The program's own options as --help shows them, in order: each one's
// piece of the synopsis and its lines under "Options:" (--help and
// --version, spelt as the platform has them, come after).
struct OptionHelp {
    const char* synopsis;
    const char* usage;
};
inline constexpr OptionHelp optionHelp[] = {
    {"[--fullscreen | --window]", "  --fullscreen      start full screen without asking\n"
                                  "  --window          start in a window without asking\n"},
};

// A command line read without acting on it.
struct CommandLine {
    enum Outcome { start, help, version, refused };
    Outcome outcome = start;
    Options options;
    int geometryAt = 0; // index in argv of -geometry's value, 0 when none
    // When refused, the one-line message: before, argument and after it.
    const char* before = "";
    const char* argument = "";
    char after[96] = ""; // room for two 64-bit sizes
};
CommandLine parseCommandLine(int argc, const char* const* argv);

inline constexpr int defaultWindowSize = 350; // pixels, width and height

// A -geometry value in the form [=]W{xX}H[{+-}X{+-}Y] or [=]{+-}X{+-}Y,
// with a size of at least 1x1; the toolkit would ignore any other.
struct WindowGeometry {
    bool readable = false;               // in that form
    bool sized = false;                  // readable, with a size
    unsigned long width = 0, height = 0; // when sized (counts stop growing past a million)
    const char* offsets = "";            // the "+X-Y" part of the value, "" when none
};
WindowGeometry readGeometry(const char* value);

// The value to hand the toolkit: `value` itself, or, for a readable value
// without a size (offsets only), the default size with its offsets, written in `buffer`.
// The toolkit would otherwise place a window from the right or bottom by a
// size it never set.
const char* geometryForToolkit(const char* value, char* buffer, std::size_t size);

// Before anything opens: answers --help and --version at once (exit 0, or
// 1 when the text cannot be written), refuses what parseCommandLine refuses
// (message, exit 2), and hands the toolkit -geometry filled in (see
// geometryForToolkit) and no -display whose last value is "" (the default
// display), the arguments it changes in `*argc` and `argv`.
Options readCommandLine(int* argc, char** argv);

// Once the display is open: a -geometry size the GL driver cannot draw is
// an error (message, exit 2).
void refuseWindowsTheDriverCannotDraw(const Options& options);

#endif
