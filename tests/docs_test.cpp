// The project's Markdown documents as a reader's renderer takes them:
// every table well formed (a line right after a table is taken as one more
// row of it) and every link inside the tree leading to a file and heading
// that exist. And every document that lists the keys or the synopsis (the
// README, the manual page, the Windows README) as the program has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/usage.h"
#include "input/keys.h"
#include "support/process.h"

using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace {

// std::getline drops each '\n' and makes no extra entry after a final one, so "a\n" and "a" both
// give one line and empty text gives none. A '\r' before the newline stays in the line, which is
// why rowText and trimmed strip it.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string readText(const fs::path& path)
{
    // Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string
    // rather than an error, so callers that must tell a missing document from one without faults
    // check for it themselves.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether `line` opens or closes a fenced code block.
bool isFence(const std::string& line)
{
    const size_t start = line.find_first_not_of(' ');
    // A fence may be indented by at most three spaces, so `start` is 0 to 3. compare() clips its
    // range at the end of the line, so a line shorter than three characters just compares unequal.
    return start != std::string::npos && start < 4 &&
           (line.compare(start, 3, "```") == 0 || line.compare(start, 3, "~~~") == 0);
}

// The line without up to three leading spaces, as a table row is read;
// empty for a line indented further (code) or blank.
std::string rowText(const std::string& line)
{
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start > 3)
        return "";
    std::string row = line.substr(start);
    // Trailing spaces and the '\r' of a CRLF line go, so that cellsOf and isDelimiterRow can
    // expect the closing pipe as the very last character.
    while (!row.empty() && (row.back() == ' ' || row.back() == '\r'))
        row.pop_back();
    return row;
}

// Cells of a row written between pipes; -1 when it does not end with one.
int cellsOf(const std::string& row)
{
    // A row needs two pipes, its first and its last, and the last must not be an escaped one. A
    // lone "|" therefore gives -1 too.
    if (row.size() < 2 || row.back() != '|' || row[row.size() - 2] == '\\')
        return -1;
    int pipes = 0;
    // A pipe after a backslash belongs to the cell's text. "| `x \| y` | 2 |" holds four pipes,
    // one of them escaped, so three count and the row has two cells.
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == '|' && (i == 0 || row[i - 1] != '\\'))
            ++pipes;
    return pipes - 1;
}

// |---|:--:| and the like: each cell dashes, with a colon at either end.
bool isDelimiterRow(const std::string& row)
{
    if (row.size() < 2 || row.front() != '|' || row.back() != '|')
        return false;
    // Scanning starts after the opening pipe. The row is known to end with a pipe, so find()
    // succeeds in each round and `at` runs past the end exactly after the last cell.
    size_t at = 1;
    while (at < row.size()) {
        const size_t end = row.find('|', at);
        std::string cell = row.substr(at, end - at);
        // For a cell of blanks find_first_not_of gives npos, and erasing that many characters
        // empties it. On an empty cell the next line's npos + 1 wraps to 0, which erases nothing.
        cell.erase(0, cell.find_first_not_of(" \t"));
        cell.erase(cell.find_last_not_of(" \t") + 1);
        if (!cell.empty() && cell.front() == ':')
            cell.erase(0, 1);
        // Emptiness is tested again because a cell of just ":" has already lost its only
        // character. ":--" comes out as "--" and passes, while ":" and a blank cell come out empty
        // and are refused below.
        if (!cell.empty() && cell.back() == ':')
            cell.pop_back();
        if (cell.empty() || cell.find_first_not_of('-') != std::string::npos)
            return false;
        at = end + 1;
    }
    return true;
}

// The targets of the links and pictures on a line: what stands in "](...)"
// up to the first space or closing parenthesis.
std::vector<std::string> linkTargets(const std::string& line)
{
    std::vector<std::string> targets;
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at)) {
        at += 2;
        const size_t end = line.find_first_of(") \t", at);
        // Only a target that runs straight to the closing parenthesis is collected. One that meets
        // a space or tab first, or the end of the line, is left out, and the search goes on from
        // where that target began.
        if (end != std::string::npos && line[end] == ')')
            targets.push_back(line.substr(at, end - at));
    }
    return targets;
}

// What a renderer would take otherwise than the writer meant, one message
// per fault, "line N: ...".
std::vector<std::string> tableFaults(const std::string& text)
{
    std::vector<std::string> faults;
    const std::vector<std::string> lines = linesOf(text);
    bool inCode = false;
    for (size_t i = 0; i < lines.size();) {
        // The flag flips on the opening and on the closing fence alike. Neither line can be taken
        // for a table, since its row text starts with a fence character and not with a pipe.
        if (isFence(lines[i]))
            inCode = !inCode;
        const std::string header = rowText(lines[i]);
        if (inCode || header.empty() || header[0] != '|') {
            ++i;
            continue;
        }
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        const int cells = cellsOf(header);
        if (cells < 1)
            faults.push_back(where + "the header row does not end with '|'");
        // The header's width is the measure for the whole table. A delimiter row of another width
        // counts as missing, as does a header on the last line of the text.
        if (i + 1 >= lines.size() || !isDelimiterRow(rowText(lines[i + 1])) ||
            cellsOf(rowText(lines[i + 1])) != cells)
            faults.push_back(where + "no delimiter row of as many cells under the header");
        size_t end = i + 1;
        for (; end < lines.size(); ++end) {
            const std::string row = rowText(lines[end]);
            if (row.empty() || row[0] != '|')
                break;
            if (cellsOf(row) != cells)
                faults.push_back(
                    "line " + std::to_string(end + 1) + ": " + std::to_string(cellsOf(row)) +
                    " cells (or no closing '|') under a header of " + std::to_string(cells));
        }
        // The loop stops at blank lines, at lines indented by four or more and at lines without a
        // leading pipe. Only the blank ones end a table cleanly, so the raw line is examined here:
        // rowText would return an empty string for an indented line as well.
        if (end < lines.size() && lines[end].find_first_not_of(" \r") != std::string::npos)
            faults.push_back("line " + std::to_string(end + 1) +
                             ": text right after a table, taken as one more row");
        // The line that ended the table is looked at again by the outer loop, so a fence right
        // there still flips `inCode`. `end` is at least i + 1, so the loop always advances.
        i = end;
    }
    return faults;
}

// The anchor a heading gets: lower case, spaces as hyphens, punctuation
// other than hyphens and underscores dropped.
std::string anchorOf(const std::string& heading)
{
    std::string anchor;
    // The characters are taken as unsigned because std::isalnum and std::tolower are undefined for
    // negative values. Bytes from 0x80 up are kept, so UTF-8 letters stay in the anchor. "Two
    // words, and more" becomes "two-words-and-more": the comma goes and each space turns into a
    // hyphen.
    for (unsigned char c : heading) {
        if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
            anchor += static_cast<char>(std::tolower(c));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

// Headings are lines of one to six '#' followed by a space, outside fenced code. Headings that
// repeat share one entry in the set.
std::set<std::string> anchorsOf(const std::string& text)
{
    std::set<std::string> anchors;
    bool inCode = false;
    for (const std::string& line : linesOf(text)) {
        if (isFence(line))
            inCode = !inCode;
        // The index of the first character that is not '#' equals the number of them: 2 for "##
        // Here". An empty line or one of nothing but '#' gives npos, which the condition must
        // reject before it reads line[hashes].
        const size_t hashes = line.find_first_not_of('#');
        if (!inCode && hashes > 0 && hashes <= 6 && hashes != std::string::npos &&
            line[hashes] == ' ')
            anchors.insert(anchorOf(line.substr(hashes + 1)));
    }
    return anchors;
}

// Links and pictures of a document in `dir` that lead nowhere: a missing
// file, or a heading its target does not have. Addresses outside the
// tree are left alone.
std::vector<std::string> linkFaults(const std::string& text, const fs::path& dir)
{
    std::vector<std::string> faults;
    bool inCode = false;
    int number = 0;
    for (const std::string& line : linesOf(text)) {
        // Lines inside code blocks are counted too, before they are skipped, so the number in a
        // message is the line's place in the document.
        ++number;
        if (isFence(line))
            inCode = !inCode;
        if (inCode)
            continue;
        for (const std::string& target : linkTargets(line)) {
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            // "docs/other.md#two-words-and-more" splits at index 13 into the file and the anchor.
            // With no '#', substr(0, npos) takes the whole target as the file, and "#here" leaves
            // the file empty, which stands for the document itself.
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const fs::path path = file.empty() ? fs::path() : dir / file;
            const std::string where = "line " + std::to_string(number) + ": " + target;
            // After a missing file the heading is not looked for, so each such link gives one
            // message instead of two.
            if (!file.empty() && !fs::exists(path)) {
                faults.push_back(where + ": no such file");
                continue;
            }
            if (hash == std::string::npos)
                continue;
            const std::string anchor = target.substr(hash + 1);
            // The anchor has to be found in the text it points into: this document for a bare
            // "#heading", otherwise the target file, read afresh for each link.
            const std::string targetText = file.empty() ? text : readText(path);
            if (anchorsOf(targetText).count(anchor) == 0)
                faults.push_back(where + ": no such heading");
        }
    }
    return faults;
}

// Comparing the joined text with "" makes a failed expectation print all the faults at once, one
// to a line.
std::string joined(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    return all;
}

// `text` is the Markdown given to tableFaults and `faults` the exact messages expected, in order;
// an empty list means the text must pass.
struct TableCase {
    const char* name;
    const char* text;
    std::vector<std::string> faults;
};

class TableFaultsTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableFaultsTest, FindsWhatARendererWouldTakeOtherwise)
{
    EXPECT_EQ(tableFaults(GetParam().text), GetParam().faults);
}

// Well-formed tables come first, then one case for each kind of fault. In RowRunsOnIntoText the
// third line does not end with a pipe, so cellsOf gives -1 for it, and the line after it is
// reported as text stuck to the table. In PipesInCode one pipe stands in a fence and the other
// behind four spaces, so neither starts a table.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableFaultsTest,
    ::testing::Values(
        TableCase{"WellFormed", "Text.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nMore text.\n", {}},
        TableCase{"AtTheEndWithoutANewline", "| a | b |\n|:--|--:|\n| 1 | 2 |", {}},
        TableCase{"EscapedPipeInACell", "| a | b |\n|---|---|\n| `x \\| y` | 2 |\n", {}},
        TableCase{"InAListItem", "- item\n\n  | a |\n  |---|\n  | 1 |\n\n- next\n", {}},
        TableCase{"PipesInCode", "```\n| not a table\n```\n\n    | nor this\n", {}},
        TableCase{"TextRightAfter",
                  "| a | b |\n|---|---|\n| 1 | 2 |\nthe next paragraph\n",
                  {"line 4: text right after a table, taken as one more row"}},
        TableCase{"RowRunsOnIntoText",
                  "| a | b |\n|---|---|\n| 1 | 2 | On X11, full screen\nswitches.\n",
                  {"line 3: -1 cells (or no closing '|') under a header of 2",
                   "line 4: text right after a table, taken as one more row"}},
        TableCase{"RowOfMoreCells",
                  "| a | b |\n|---|---|\n| 1 | 2 | 3 |\n",
                  {"line 3: 3 cells (or no closing '|') under a header of 2"}},
        TableCase{"RowOfFewerCells",
                  "| a | b |\n|---|---|\n| 1 |\n",
                  {"line 3: 1 cells (or no closing '|') under a header of 2"}},
        TableCase{"NoDelimiterRow",
                  "| a | b |\n| 1 | 2 |\n",
                  {"line 1: no delimiter row of as many cells under the header"}},
        TableCase{"DelimiterOfOtherWidth",
                  "| a | b |\n|---|\n| 1 | 2 |\n",
                  {"line 1: no delimiter row of as many cells under the header",
                   "line 2: 1 cells (or no closing '|') under a header of 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

class DocsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's directories.
        dir_ = fs::temp_directory_path() / ("taravelle-test-docs-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "docs");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test reads the file.
        std::ofstream(dir_ / "docs" / "other.md") << "# Other\n\n## Two words, and more\n";
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(DocsTest, LinksLeadToFilesAndHeadingsThatExist)
{
    // The first text mixes the forms that must pass: a file, a file with a heading, a heading of
    // the same text, an outside address and a picture. The link inside the fence leads nowhere and
    // must still give no fault.
    const std::string text = "# Top\n\n## Here\n\n"
                             "[a](docs/other.md) [b](docs/other.md#two-words-and-more) "
                             "[c](#here) [d](https://example.org/x#y) ![e](docs/other.md)\n"
                             "```\n[f](not/checked.md)\n```\n";
    EXPECT_EQ(joined(linkFaults(text, dir_)), "");
    // "two-words" is only the beginning of the anchor "two-words-and-more", so this also pins down
    // that anchors are compared whole.
    EXPECT_EQ(joined(linkFaults("[a](docs/missing.md)\n"
                                "[b](docs/other.md#two-words)\n"
                                "[c](#nowhere) [d](../other.md)\n",
                                dir_)),
              "line 1: docs/missing.md: no such file\n"
              "line 2: docs/other.md#two-words: no such heading\n"
              "line 3: #nowhere: no such heading\n"
              "line 3: ../other.md: no such file\n");
}

// The README, the developers' notes and everything under docs/.
std::vector<fs::path> projectDocuments()
{
    // Only files ending in ".md" directly in docs/ are found; subdirectories are not entered.
    // README.md and DEVELOPERS.md are listed without a look at the disk, so the test checks that
    // each path is a regular file.
    const fs::path root = TARAVELLE_SOURCE_DIR;
    std::vector<fs::path> found = {root / "README.md", root / "DEVELOPERS.md"};
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            found.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes failures appear in the same order on
    // each run.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ProjectDocsTest, TablesAreWellFormedAndLinksLeadSomewhere)
{
    const std::vector<fs::path> documents = projectDocuments();
    // Two documents are always in the list, so this demands at least one from docs/.
    ASSERT_GE(documents.size(), 3u);
    int tables = 0;
    for (const fs::path& path : documents) {
        // readText gives an empty string for a missing file, and that has no faults. Without this
        // check a removed document would pass.
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        const std::string text = readText(path);
        // Counts lines that begin with "|---", which gives the closing expectation its number. If
        // the documents lost their tables, the checks above would have nothing to find and would
        // still pass.
        for (size_t at = text.find("\n|---"); at != std::string::npos;
             at = text.find("\n|---", at + 1))
            ++tables;
        EXPECT_EQ(joined(tableFaults(text)), "") << path;
        EXPECT_EQ(joined(linkFaults(text, path.parent_path())), "") << path;
    }
    EXPECT_GE(tables, 5) << "the README alone has more tables than that";
}

// ---- the keys and the synopsis -------------------------------------------

std::string trimmed(std::string text)
{
    // For text of blanks alone the first erase removes everything, and the search from the end
    // then gives npos, which the test below turns into an empty result.
    text.erase(0, text.find_first_not_of(" \t"));
    const size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// What --help writes.
std::string usageText()
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const bool written = out != nullptr && writeUsage(out);
    // The buffer and the size that open_memstream was given are only valid once the stream is
    // flushed or closed, so the close has to come before the string is built. The buffer then
    // belongs to the caller and is released with std::free, which accepts the null left by a
    // failed open.
    if (out != nullptr)
        std::fclose(out);
    std::string text = written ? std::string(buffer, size) : "";
    std::free(buffer);
    return text;
}

// The synopsis' lines, as --help gives them without "Usage:".
std::vector<std::string> synopsis()
{
    std::vector<std::string> lines;
    // The synopsis ends at the first empty line of the help text. If writing the help fails,
    // usageText is empty and so is this list, which the test on the project's documents rules out
    // before it compares anything.
    for (const std::string& line : linesOf(usageText())) {
        if (line.empty())
            break;
        const std::string text = trimmed(line);
        lines.push_back(text.rfind("Usage: ", 0) == 0 ? text.substr(7) : text);
    }
    return lines;
}

// A key as --help names it ("Escape", "1"), what it does up to any
// parenthesis ("quit", "antialiasing on/off"), and its --help line cut there.
struct KeyHelp {
    std::string name, action, line;
};

std::vector<KeyHelp> keyHelp()
{
    std::vector<KeyHelp> keys;
    for (const KeyCommand& command : keyCommands) {
        std::string line = command.usage;
        // Newlines at the end go first, then everything from " (" on. When there is no parenthesis
        // find() gives npos, and std::min turns that into the line's length, because erase()
        // throws for a position past the end.
        line.erase(line.find_last_not_of('\n') + 1);
        line.erase(std::min(line.find(" ("), line.size()));
        std::istringstream in(line);
        KeyHelp key;
        in >> key.name;
        // `>>` has taken the first word as the name, and the rest of the line is the action. "  2
        // wireframe on/off" gives "2" and "wireframe on/off", while `line` keeps its leading
        // spaces and column gap for the comparison with the Windows README.
        std::getline(in, key.action);
        key.action = trimmed(key.action);
        key.line = line;
        keys.push_back(key);
    }
    return keys;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The README's console: the heading and the legend as the program prints
// them, each line indented as code, ending the block.
std::vector<std::string> consoleFaults(const std::string& readme)
{
    // Heading and legends are joined before they are split into lines, so it makes no difference
    // how the line breaks are spread over the strings.
    std::string printed = keyLegendHeading;
    for (const KeyCommand& command : keyCommands)
        printed += command.legend;
    std::string shown;
    for (const std::string& line : linesOf(printed))
        shown += line.empty() ? "\n" : "    " + line + "\n";
    // The added "\n" asks for an empty line right after the last legend line. Without it, a README
    // that lists one key more than the program would still contain the expected text and pass.
    if (readme.find(shown + "\n") == std::string::npos)
        return {"no code block ends with the console's keys as the program prints them"};
    return {};
}

// The README's table of keys: a row for each key, in order, its action
// beginning as in --help.
std::vector<std::string> keyTableFaults(const std::string& readme)
{
    std::vector<std::vector<std::string>> rows;
    bool inTable = false;
    for (const std::string& line : linesOf(readme)) {
        if (line.rfind("| Key | Action |", 0) == 0) {
            inTable = true;
            continue;
        }
        // Lines before the table's heading and its delimiter row are skipped; the first later line
        // without a leading pipe ends the table.
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        if (line.empty() || line[0] != '|')
            break;
        std::vector<std::string> cells;
        // The leading pipe is dropped so that no empty cell comes first. "| 1 | antialiasing
        // on/off: x |" gives "1" and "antialiasing on/off: x"; nothing follows the last pipe, so
        // std::getline adds no cell there.
        std::istringstream in(line.substr(1));
        for (std::string cell; std::getline(in, cell, '|');)
            cells.push_back(trimmed(cell));
        rows.push_back(cells);
    }
    if (!inTable)
        return {"no table of keys (| Key | Action |)"};
    std::vector<std::string> faults;
    const std::vector<KeyHelp> keys = keyHelp();
    if (rows.size() != keys.size())
        faults.push_back(std::to_string(rows.size()) + " rows for " + std::to_string(keys.size()) +
                         " keys");
    // Only rows that have a key at the same index are compared; a difference in number has its own
    // message above. The action needs to match just at its beginning, so the README may go on with
    // more detail.
    for (size_t i = 0; i < std::min(rows.size(), keys.size()); ++i) {
        const std::vector<std::string>& row = rows[i];
        if (row.size() < 2 || row[0] != keys[i].name || row[1].rfind(keys[i].action, 0) != 0)
            faults.push_back("row " + std::to_string(i + 1) + ": not \"| " + keys[i].name + " | " +
                             keys[i].action + "...\"");
    }
    return faults;
}

// The README's synopsis: the code block under "## Command line".
std::vector<std::string> readmeSynopsisFaults(const std::string& readme)
{
    const std::vector<std::string> lines = linesOf(readme);
    auto at = std::find(lines.begin(), lines.end(), "## Command line");
    std::vector<std::string> shown;
    if (at != lines.end()) {
        // Skips forward from the heading to the first line indented by four spaces; the block then
        // runs up to the first line that is not. If the heading is gone, `shown` stays empty and
        // differs from the program's synopsis.
        at = std::find_if(at, lines.end(), [](const std::string& l) {
            return !l.empty() && l.rfind("    ", 0) == 0;
        });
        for (; at != lines.end() && at->rfind("    ", 0) == 0; ++at)
            shown.push_back(trimmed(*at));
    }
    if (shown != synopsis())
        return {"the synopsis under \"## Command line\" is not --help's"};
    return {};
}

// The manual page as man shows it, wide enough for every line to stay whole.
std::string renderedManual(const std::string& path)
{
    // -l makes man take the argument as a file instead of a page name, and MANWIDTH sets the line
    // length. ASCII output lets the text be compared with the program's strings character for
    // character.
    Process man({"/usr/bin/man", "-l", "-E", "ascii", path},
                {"MANWIDTH=300", "MAN_KEEP_FORMATTING", "MANOPT", "LANG=C.UTF-8"});
    const ProcessResult r = man.wait(30s);
    // A man that does not finish in time or exits with an error yields an empty string, which the
    // caller has to treat as a failure to render.
    return r.exited && r.exitCode == 0 ? man.out() : "";
}

// A section of the rendered manual page: its lines, indentation trimmed.
std::vector<std::string> manualSection(const std::string& rendered, const std::string& name)
{
    std::vector<std::string> section;
    bool in = false;
    for (const std::string& line : linesOf(rendered)) {
        // In the rendered page headings start in the first column and body text is indented. Each
        // unindented line thus closes the section before it and opens the wanted one only if it
        // equals `name` exactly.
        if (!line.empty() && line[0] != ' ') {
            in = line == name;
            continue;
        }
        if (in)
            section.push_back(trimmed(line));
    }
    // The blank lines before the next heading are dropped, because the SYNOPSIS is compared as a
    // whole list and one empty entry would make it differ.
    while (!section.empty() && section.back().empty())
        section.pop_back();
    return section;
}

// The manual page's keys: a paragraph for each key, in order, named as in
// --help, its text opening with the same word.
std::vector<std::string> manualFaults(const std::string& rendered)
{
    std::vector<std::string> faults;
    if (manualSection(rendered, "SYNOPSIS") != synopsis())
        faults.push_back("the SYNOPSIS is not --help's");
    std::vector<std::string> paragraphs;
    for (const std::string& line : manualSection(rendered, "KEYS")) {
        // An empty line starts a new paragraph and other lines are joined to the current one with
        // a space. A key and its text therefore read the same whether man puts them on one line or
        // two. Several empty lines in a row leave empty paragraphs, which are removed afterwards.
        if (paragraphs.empty() || line.empty())
            paragraphs.push_back("");
        if (!line.empty())
            paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + line;
    }
    paragraphs.erase(std::remove(paragraphs.begin(), paragraphs.end(), ""), paragraphs.end());
    const std::vector<KeyHelp> keys = keyHelp();
    if (paragraphs.size() != keys.size())
        faults.push_back(std::to_string(paragraphs.size()) + " KEYS for " +
                         std::to_string(keys.size()));
    for (size_t i = 0; i < std::min(paragraphs.size(), keys.size()); ++i) {
        std::istringstream in(paragraphs[i]);
        std::string name, word;
        in >> name >> word;
        // Only the first word of the action is compared, and without regard to capitals in the
        // page: "1 Antialiasing ..." matches the action "antialiasing on/off".
        const std::string first = keys[i].action.substr(0, keys[i].action.find(' '));
        if (name != keys[i].name || lowered(word).rfind(first, 0) != 0)
            faults.push_back("KEYS " + std::to_string(i + 1) + ": not \"" + keys[i].name + " " +
                             first + "...\"");
    }
    return faults;
}

// The Windows README's keys: --help's lines, in order, each going on as it
// will after the cut, and nothing more.
std::vector<std::string> windowsReadmeFaults(const std::string& text)
{
    const std::vector<KeyHelp> keys = keyHelp();
    const std::vector<std::string> lines = linesOf(text);
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("  " + keys[0].name + " ", 0) == 0;
    });
    std::vector<std::string> faults;
    // The lines must follow each other without a gap, in the order of the keys. The first mismatch
    // returns at once: the lines after it would be out of step, and `at` may already stand at the
    // end, where it must not be advanced.
    for (size_t i = 0; i < keys.size(); ++i, ++at) {
        if (at == lines.end() || at->rfind(keys[i].line, 0) != 0) {
            faults.push_back("key " + std::to_string(i + 1) + ": not \"" + keys[i].line + "...\"");
            return faults;
        }
    }
    // Reached only when each key matched. The keys may be followed by a blank line or the end of
    // the text; anything else is taken as a key the program does not have.
    if (at != lines.end() && !trimmed(*at).empty())
        faults.push_back("after the keys, not an empty line: \"" + *at + "\"");
    return faults;
}

const fs::path sourceDir = TARAVELLE_SOURCE_DIR;

TEST(ProjectKeysTest, DocumentsNameTheKeysAndTheSynopsisAsTheProgramDoes)
{
    // Comes first because an empty synopsis, from help that could not be written, would equal an
    // empty one read from a document.
    ASSERT_EQ(synopsis().size(), 2u) << usageText();
    const std::string readme = readText(sourceDir / "README.md");
    EXPECT_EQ(joined(consoleFaults(readme)), "") << "in the README";
    EXPECT_EQ(joined(keyTableFaults(readme)), "");
    EXPECT_EQ(joined(readmeSynopsisFaults(readme)), "");
    const std::string manual = renderedManual(sourceDir / "data" / "taravelle.6");
    ASSERT_NE(manual, "") << "man could not show the manual page";
    EXPECT_EQ(joined(manualFaults(manual)), "");
    EXPECT_EQ(joined(windowsReadmeFaults(readText(sourceDir / "packaging" / "README-windows.txt"))),
              "");
}

// Each check finds a document drifted from the program: the real document
// with one change.
enum class Check { console, keyTable, readmeSynopsis, manual, windowsReadme };

// `from` must occur in the document, and its first occurrence is the one changed. `faults` is the
// full list the check must return, so a drift that sets off further messages fails as well.
struct DriftCase {
    const char* name;
    const char* document; // in the source tree
    std::string from;
    std::string to;
    Check check;
    std::vector<std::string> faults;
    int dropLines = 0; // else `from` starts the lines dropped, and `to` is unused
};

// The last key, where a case drifts past the end of the keys, and how many
// there are: a new key changes no case.
const KeyHelp lastKey = keyHelp().back();
const std::string keyCount = std::to_string(keyHelp().size());
const std::string oneKeyLess = std::to_string(keyHelp().size() - 1);

class DriftTest : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftTest, IsFound)
{
    const DriftCase& c = GetParam();
    std::string text = readText(sourceDir / c.document);
    const size_t at = text.find(c.from);
    // Guards the case itself: once the document is reworded, the change would no longer be made
    // and the case would test nothing.
    ASSERT_NE(at, std::string::npos) << c.document << " no longer has: " << c.from;
    if (c.dropLines > 0) {
        size_t end = at;
        // Each round moves `end` just past the next newline, counting the line where `from`
        // starts. For the manual's last key three rounds drop the .TP line, the .B line and one
        // line of text.
        for (int i = 0; i < c.dropLines && end != std::string::npos; ++i)
            end = text.find('\n', end) + 1;
        ASSERT_NE(end, 0u) << c.document << " ends within the lines dropped";
        text.erase(at, end - at);
    } else {
        text.replace(at, c.from.size(), c.to);
    }
    std::vector<std::string> faults;
    switch (c.check) {
    case Check::console:
        faults = consoleFaults(text);
        break;
    case Check::keyTable:
        faults = keyTableFaults(text);
        break;
    case Check::readmeSynopsis:
        faults = readmeSynopsisFaults(text);
        break;
    // The braces are needed because a later case label may not jump over the initialisation of
    // `temp` and `path`. man reads from a file, so the changed page is written to a temporary
    // directory and rendered while that still exists; the source tree is not touched.
    case Check::manual: {
        const TempDir temp;
        const std::string path = temp.path() + "/taravelle.6";
        writeFile(path, text);
        faults = manualFaults(renderedManual(path));
        break;
    }
    case Check::windowsReadme:
        faults = windowsReadmeFaults(text);
        break;
    }
    EXPECT_EQ(faults, c.faults);
}

// Has to stay the same, word for word, as the message consoleFaults returns.
const char* const noConsole =
    "no code block ends with the console's keys as the program prints them";

// The removal cases take the last key on purpose: the keys before it keep their places, so only
// the count is wrong. Without a key in the middle, the later ones would shift and each give a
// message too. The fixed numbers such as "row 2" and "key 3" count from one and do depend on the
// order of the first keys.
INSTANTIATE_TEST_SUITE_P(
    Documents, DriftTest,
    ::testing::Values(DriftCase{"ReadmeLegendLine",
                                "README.md",
                                "\t2 - Activation/Arret du mode filaire",
                                "\t2 - Mode filaire",
                                Check::console,
                                {noConsole}},
                      DriftCase{"ReadmeLegendOneMore",
                                "README.md",
                                "\t2 - Activation/Arret du mode filaire\n",
                                "\t2 - Activation/Arret du mode filaire\n    \t3 - Faces cachees\n",
                                Check::console,
                                {noConsole}},
                      DriftCase{"ReadmeTableRowGone",
                                "README.md",
                                "| " + lastKey.name + " | ",
                                "",
                                Check::keyTable,
                                {oneKeyLess + " rows for " + keyCount + " keys"},
                                1},
                      DriftCase{"ReadmeTableAction",
                                "README.md",
                                "| 1 | antialiasing on/off:",
                                "| 1 | smoothing:",
                                Check::keyTable,
                                {"row 2: not \"| 1 | antialiasing on/off...\""}},
                      DriftCase{"ReadmeSynopsis",
                                "README.md",
                                "    taravelle --help | --version\n",
                                "    taravelle --help\n",
                                Check::readmeSynopsis,
                                {"the synopsis under \"## Command line\" is not --help's"}},
                      DriftCase{"ManualKeyGone",
                                "data/taravelle.6",
                                ".TP\n.B " + lastKey.name + "\n",
                                "",
                                Check::manual,
                                {oneKeyLess + " KEYS for " + keyCount},
                                3},
                      DriftCase{"ManualKeyText",
                                "data/taravelle.6",
                                ".B 1\nAntialiasing",
                                ".B 1\nSmoothing",
                                Check::manual,
                                {"KEYS 2: not \"1 antialiasing...\""}},
                      DriftCase{"ManualSynopsis",
                                "data/taravelle.6",
                                ".BR \\-\\-help \" | \" \\-\\-version",
                                ".B \\-\\-help",
                                Check::manual,
                                {"the SYNOPSIS is not --help's"}},
                      DriftCase{"WindowsReadmeKey",
                                "packaging/README-windows.txt",
                                "  2       wireframe on/off",
                                "  2       wire frame on/off",
                                Check::windowsReadme,
                                {"key 3: not \"  2       wireframe on/off...\""}},
                      DriftCase{"WindowsReadmeOneMore",
                                "packaging/README-windows.txt",
                                lastKey.line + "\n",
                                lastKey.line + "\n  F9      nothing\n",
                                Check::windowsReadme,
                                {"after the keys, not an empty line: \"  F9      nothing\""}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
