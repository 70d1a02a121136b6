// The command line: the toolkit's options pass through; the program's own
// are --help, --version, --fullscreen and --window.
#ifndef TARAVELLE_OPTIONS_H
#define TARAVELLE_OPTIONS_H

#include <cstddef>

enum StartChoice { askAtStart, fullScreenAtStart, windowAtStart };

extern StartChoice startChoice; // from --fullscreen or --window, else ask
extern const char* displayName; // the -display option's value, or nullptr for $DISPLAY
extern const char* geometry;    // the -geometry option's value as given, or nullptr

// The --help text; each platform names its own toolkit options.
extern const char usageText[];
// Whether `arg` asks for that text: --help, and the platform's own spellings.
bool asksForHelp(const char* arg);

inline constexpr int defaultWindowSize = 350; // pixels, width and height

// A -geometry value read as the toolkit reads it: [=][W{xX}H][{+-}X{+-}Y].
struct WindowGeometry {
    bool readable = false;               // in that form; the toolkit ignores any other
    bool sized = false;                  // with a whole, non-zero size
    unsigned long width = 0, height = 0; // when sized (counts stop growing past a million)
    const char* offsets = "";            // the "+X-Y" part of the value, "" when none
};
WindowGeometry readGeometry(const char* value);

// The value to hand the toolkit: `value` itself, or, for a readable value
// without a size, the default size with its offsets, written in `buffer`.
// The toolkit would otherwise place a window from the right or bottom by a
// size it never set.
const char* geometryForToolkit(const char* value, char* buffer, std::size_t size);

// Before anything opens: answers --help and --version at once (exit 0, or
// 1 when the text cannot be written), notes -display, --fullscreen and
// --window, fills in -geometry (see geometryForToolkit) and refuses what no
// window can be; any argument that is neither ours nor the toolkit's is an
// error (message, exit 2).
void readCommandLine(int argc, char** argv);

// Once the display is open: a -geometry size the GL driver cannot draw is
// an error (message, exit 2).
void refuseWindowsTheDriverCannotDraw();

#endif
