// The exit statuses the program chooses itself. The toolkit ends with 1
// when it loses its display, and a signal ends the program with 128 + its
// number.
#ifndef TARAVELLE_EXIT_STATUS_H
#define TARAVELLE_EXIT_STATUS_H

inline constexpr int exitAnswered = 0;   // --help or --version written
inline constexpr int exitWriteError = 1; // --help or --version could not be written
inline constexpr int exitBadCommandLine = 2;
inline constexpr int exitNoDisplay = 3; // the display to use did not open
inline constexpr int exitQuit = 1;      // Escape, the quit command (input/keys.cpp)

#endif
