// The version is written once, in CMakeLists.txt's project(); every file
// that shows it to users must say the same, of the same release day.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Being at namespace scope, this can be read by the lambdas in the case table without a capture,
// which is what lets them convert to plain function pointers.
const std::string version = TARAVELLE_VERSION;

std::string readText(const std::string& path)
{
    // The path is taken from the source tree, whatever folder the test runs in. A file that cannot
    // be opened reads as empty text, so firstLine then finds nothing.
    std::ifstream in(std::string(TARAVELLE_SOURCE_DIR "/") + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line of `path` that starts with `start` (after leading spaces);
// empty when none does.
std::string firstLine(const std::string& path, const std::string& start)
{
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(' ') != std::string::npos &&
            line.compare(line.find_first_not_of(' '), start.size(), start) == 0)
            return line;
    return "";
}

// The release day of the changelog's latest entry, as YYYY-MM-DD, from its
// trailer line (" -- Name <mail>  Tue, 22 Dec 2026 09:00:00 +0000").
std::string changelogDay()
{
    const std::string trailer = firstLine("debian/changelog", "-- ");
    const size_t comma = trailer.find(", ");
    if (comma == std::string::npos)
        return "";
    // Reading starts after the weekday's comma, so "22 Dec 2026 09:00:00 +0000" gives 22, "Dec"
    // and 2026; the time and zone stay unread.
    std::istringstream date(trailer.substr(comma + 2));
    int day = 0, year = 0;
    std::string month;
    date >> day >> month >> year;
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const size_t at = months.find(month);
    // A month's name starts at a multiple of three: "Dec" is at 33, and 33 / 3 + 1 = 12. The
    // remainder check rejects a match across two names, such as "anF" at 1; the length check
    // rejects an empty month, which find would place at 0.
    if (month.size() != 3 || at == std::string::npos || at % 3 != 0)
        return "";
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, int(at / 3) + 1, day);
    return text;
}

struct VersionCase {
    const char* name;
    const char* path;
    const char* start; // the line that carries the version starts so
    // Called in the test body with changelogDay()'s result, so one day is the reference for each
    // file that shows a date.
    std::string (*expected)(const std::string& day);
};

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST(ChangelogTest, LatestEntryHasADay)
{
    // YYYY-MM-DD has 10 characters, while a trailer that cannot be parsed gives an empty string.
    EXPECT_EQ(changelogDay().size(), 10u) << firstLine("debian/changelog", "-- ");
}

TEST_P(VersionTest, SaysTheProjectsVersion)
{
    const VersionCase& c = GetParam();
    // The whole line is compared, so changed indentation or trailing text fails too, as does a
    // missing line, which comes back empty.
    EXPECT_EQ(firstLine(c.path, c.start), c.expected(changelogDay())) << c.path;
}

const char* monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};

INSTANTIATE_TEST_SUITE_P(
    Files, VersionTest,
    ::testing::Values(VersionCase{"DebianChangelog", "debian/changelog", "taravelle (",
                                  [](const std::string&) {
                                      return "taravelle (" + version + ") unstable; urgency=medium";
                                  }},
                      VersionCase{"News", "NEWS", "taravelle ",
                                  [](const std::string& day) {
                                      return "taravelle " + version + " (" + day + ")";
                                  }},
                      VersionCase{"AppStreamRelease",
                                  "data/org.example.dorvane_quillemet.taravelle.metainfo.xml",
                                  "<release ",
                                  [](const std::string& day) {
                                      // The four leading spaces belong here because firstLine
                                      // skips indentation to match but returns the line with it.
                                      return "    <release version=\"" + version + "\" date=\"" +
                                             day + "\">";
                                  }},
                      VersionCase{"ManualPage", "data/taravelle.6", ".TH ",
                                  [](const std::string& day) {
                                      // Needs a full YYYY-MM-DD day: "2026-12-22" gives month 12,
                                      // so monthNames[11], and the page must say "December 2026".
                                      const int month = std::stoi(day.substr(5, 2));
                                      return ".TH TARAVELLE 6 \"" +
                                             std::string(monthNames[month - 1]) + " " +
                                             day.substr(0, 4) + "\" \"taravelle " + version +
                                             "\" \"Games Manual\"";
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
