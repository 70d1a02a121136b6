#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

StartChoice startChoice = askAtStart;
const char* displayName = nullptr;
const char* geometry = nullptr;

namespace {
bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}
} // namespace

void readCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (asksForHelp(argv[i])) {
            std::fputs(usageText, stdout);
            std::exit(0);
        }
        if (is(argv[i], "--version")) {
            std::printf("taravelle %s\n", TARAVELLE_VERSION);
            std::exit(0);
        }
        // The toolkit's options that take a value: the value is not ours.
        if ((is(argv[i], "-display") || is(argv[i], "-geometry")) && i + 1 < argc) {
            (is(argv[i], "-display") ? displayName : geometry) = argv[i + 1];
            ++i;
        }
    }
}

namespace {
// Reads a run of digits as a count; false when there is none.
bool readCount(const char** text, unsigned long* count)
{
    const char* p = *text;
    *count = 0;
    while (*p >= '0' && *p <= '9' && *count < 100000)
        *count = *count * 10 + static_cast<unsigned long>(*p++ - '0');
    const bool any = p != *text;
    *text = p;
    return any;
}
} // namespace

bool geometryGivesSize(const char* value)
{
    if (value == nullptr)
        return false;
    if (*value == '=')
        ++value;
    unsigned long width = 0, height = 0;
    if (!readCount(&value, &width) || (*value != 'x' && *value != 'X'))
        return false;
    ++value;
    return readCount(&value, &height) && width > 0 && height > 0;
}

void readOwnOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--fullscreen")) {
            startChoice = fullScreenAtStart;
        } else if (is(argv[i], "--window")) {
            startChoice = windowAtStart;
        } else {
            std::fprintf(stderr, "taravelle: unknown argument '%s'; try 'taravelle --help'\n",
                         argv[i]);
            std::exit(2);
        }
    }
}
