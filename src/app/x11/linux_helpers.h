// The helper programs that run beside the program on Linux.
#ifndef TARAVELLE_LINUX_HELPERS_H
#define TARAVELLE_LINUX_HELPERS_H

#include <cstddef>

// The full path of the helper `name`: beside the program (as in the build
// folder), or in its own folder relative to the program's (as installed),
// wherever the whole tree was put. False when neither is there.
bool helperPath(const char* name, char* path, std::size_t size);

#endif
