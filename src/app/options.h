// The command line: the toolkit's options pass through; the program's own
// are --help, --version, --fullscreen and --window.
#ifndef TARAVELLE_OPTIONS_H
#define TARAVELLE_OPTIONS_H

enum StartChoice { askAtStart, fullScreenAtStart, windowAtStart };

extern StartChoice startChoice; // from --fullscreen or --window, else ask
extern const char* displayName; // the -display option's value, or nullptr for $DISPLAY
extern const char* geometry;    // the -geometry option's value, or nullptr

// The --help text; each platform names its own toolkit options.
extern const char usageText[];
// Whether `arg` asks for that text: --help, and the platform's own spellings.
bool asksForHelp(const char* arg);

// Whether a -geometry value starts with a whole, non-empty size ("WxH").
// The toolkit takes a size from it even when it holds none.
bool geometryGivesSize(const char* value);

// Before the toolkit opens the display: notes -display, and answers
// --help and --version at once (exit 0), so they need no display.
void readCommandLine(int argc, char** argv);

// After the toolkit has removed its own options: takes --fullscreen and
// --window; anything else left is an error (message, exit 2).
void readOwnOptions(int argc, char** argv);

#endif
