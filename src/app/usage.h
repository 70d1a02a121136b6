// --help: the program's options and keys, and the toolkit options and
// environment of each platform.
#ifndef TARAVELLE_USAGE_H
#define TARAVELLE_USAGE_H

extern const char usageText[];

// Whether `arg` asks for that text: --help, and the platform's own spellings.
bool asksForHelp(const char* arg);

#endif
