/*
 * Assembles the help text from the wording here, the optionHelp and keyCommands tables and the
 * platform's pieces, and writes it out in reading order. The option table is walked twice, first
 * for the synopsis line and later for the list of options. A failed write ends the run and comes
 * back as false through the helpers.
 */
#include "app/usage.h"

#include <cstring>
#include <initializer_list>

#include "app/options.h"
#include "input/keys.h"

namespace {
bool writeAll(std::FILE* out, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (std::fputs(part, out) < 0)
            return false;
    }
    return true;
}

// Each option's piece of the synopsis, then a space; or its lines.
bool writeOptions(std::FILE* out, bool synopsis)
{
    for (const OptionHelp& option : optionHelp) {
        if (std::fputs(synopsis ? option.synopsis : option.usage, out) < 0 ||
            (synopsis && std::fputs(" ", out) < 0))
            return false;
    }
    return true;
}

bool writeKeys(std::FILE* out)
{
    for (const KeyCommand& command : keyCommands) {
        if (std::fputs(command.usage, out) < 0)
            return false;
    }
    return true;
}
} // namespace

bool writeUsage(std::FILE* out)
{
    const UsagePieces& p = platformUsage;
    // The && chain writes left to right and stops at the first failure, so its order is the page's
    // order. fputs may only fill the stream's buffer, so a full disk can first show at fflush,
    // which therefore counts too.
    return writeAll(out, {"Usage: taravelle "}) && writeOptions(out, true) &&
           writeAll(out, {"[toolkit options]\n"
                          "       taravelle ",
                          p.synopsisHelp,
                          " | --version\n"
                          "\n"
                          "A cube with six coloured faces turning about three axes, drawn with\n",
                          p.startQuestion,
                          "\n"
                          "Keys:\n"}) &&
           writeKeys(out) && writeAll(out, {"\n", p.fullScreenNotes, "Options:\n"}) &&
           writeOptions(out, false) &&
           writeAll(out, {p.helpOption,
                          "  --version         show the version and exit\n"
                          "\n"
                          "Toolkit options:\n",
                          p.displayOption, p.geometryOption, p.toolkitOptions,
                          "\n"
                          "Environment:\n",
                          p.environment}) &&
           std::fflush(out) == 0;
}

bool asksForHelp(const char* arg)
{
    for (const char* spelling : platformUsage.helpSpellings) {
        // Unused slots are skipped first, as strcmp must not get nullptr. The whole argument has
        // to match, case included.
        if (spelling != nullptr && std::strcmp(arg, spelling) == 0)
            return true;
    }
    return false;
}
