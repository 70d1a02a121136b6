// The project's Markdown documents as a reader's renderer takes them:
// every table well formed (a line right after a table is taken as one more
// row of it) and every link inside the tree leading to a file and heading
// that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lines come without their '\n', and a final newline adds no empty line at the end. Index i is
// line i + 1 in the messages; a '\r' stays on the line for the callers to deal with.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Takes the bytes as they stand. A file that cannot be opened gives an empty string and no error,
// so callers check first that the file exists.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether `line` opens or closes a fenced code block.
bool isFence(const std::string& line)
{
    // npos marks an empty line or one of spaces alone and must be ruled out before `start` is used
    // as a position. Four spaces or more make indented code, where the marks open nothing.
    const size_t start = line.find_first_not_of(' ');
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
    // Dropping '\r' lets a file with CRLF endings read the same, since cellsOf and isDelimiterRow
    // look at the last character. A line holding only "\r" becomes empty here, hence the check on
    // each turn.
    while (!row.empty() && (row.back() == ' ' || row.back() == '\r'))
        row.pop_back();
    return row;
}

// Cells of a row written between pipes; -1 when it does not end with one.
int cellsOf(const std::string& row)
{
    // The size test comes first because row.size() - 2 would wrap around on a shorter row. An
    // escaped pipe at the end is cell text and closes nothing.
    if (row.size() < 2 || row.back() != '|' || row[row.size() - 2] == '\\')
        return -1;
    int pipes = 0;
    // Unescaped pipes are the borders, one more than the cells: "| a | b |" has three and gives 2.
    // In "| `x \| y` | 2 |" the escaped one is passed over, so that is 2 as well. The opening pipe
    // is taken for granted; callers have checked it.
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
    // Walks from pipe to pipe. As the row ends with one, find() succeeds on each turn, and the
    // loop stops when `at` reaches the size. For "|:--|--:|" the cells are ":--" and "--:", both
    // "--" once their colons are gone.
    size_t at = 1;
    while (at < row.size()) {
        const size_t end = row.find('|', at);
        std::string cell = row.substr(at, end - at);
        // For a blank cell find_first_not_of gives npos and everything is erased; the next line
        // then erases from npos + 1, which is 0, harmless on an empty string.
        cell.erase(0, cell.find_first_not_of(" \t"));
        cell.erase(cell.find_last_not_of(" \t") + 1);
        if (!cell.empty() && cell.front() == ':')
            cell.erase(0, 1);
        if (!cell.empty() && cell.back() == ':')
            cell.pop_back();
        // A cell of colons alone, such as ":", is empty by now and is refused: at least one dash
        // must remain.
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
        // Going past the "](" keeps the search moving and lets it find the outer target of a
        // picture inside a link: "[![e](a.png)](b.md)" gives both a.png and b.md.
        at += 2;
        const size_t end = line.find_first_of(") \t", at);
        // Only a target closed by ')' before any space or tab is collected; one followed by a
        // title is passed over.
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
    // No step in the loop head: a line outside a table advances by one, a table jumps to the line
    // that ended it.
    for (size_t i = 0; i < lines.size();) {
        // Toggled before the line is looked at, so a closing fence already counts as outside; it
        // does not start with '|' and is skipped all the same.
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
        // isDelimiterRow must come before cellsOf, which alone would accept an ordinary row such
        // as "| 1 | 2 |". A header without its closing pipe has -1 cells, so it is reported here
        // too, whatever stands below.
        if (i + 1 >= lines.size() || !isDelimiterRow(rowText(lines[i + 1])) ||
            cellsOf(rowText(lines[i + 1])) != cells)
            faults.push_back(where + "no delimiter row of as many cells under the header");
        // Starts at the line under the header, so a delimiter row of another width is reported
        // twice: once for the header, once as a row with the wrong count. `end` is at least i + 1,
        // which keeps the outer loop advancing.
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
        // The table ended at this line for want of a leading pipe. Only a blank line, or the end
        // of the text, closes it without a fault.
        if (end < lines.size() && lines[end].find_first_not_of(" \r") != std::string::npos)
            faults.push_back("line " + std::to_string(end + 1) +
                             ": text right after a table, taken as one more row");
        // The line that ended the table is looked at again, since it may be a fence that has to
        // flip `inCode`.
        i = end;
    }
    return faults;
}

// The anchor a heading gets: lower case, spaces as hyphens, punctuation
// other than hyphens and underscores dropped.
std::string anchorOf(const std::string& heading)
{
    std::string anchor;
    // Unsigned, because isalnum and tolower are undefined for negative values, which bytes of
    // UTF-8 letters are where char is signed. Those bytes, 0x80 and up, are kept. "Two words, and
    // more" becomes "two-words-and-more".
    for (unsigned char c : heading) {
        if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
            anchor += static_cast<char>(std::tolower(c));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

// Anchors of the headings written with '#', outside fenced code. Being a set, it holds headings of
// the same text once.
std::set<std::string> anchorsOf(const std::string& text)
{
    std::set<std::string> anchors;
    bool inCode = false;
    for (const std::string& line : linesOf(text)) {
        if (isFence(line))
            inCode = !inCode;
        // The position of the first other character is the number of hashes: 2 for "## Here",
        // whose text starts at 3. An empty line or one of hashes alone gives npos, which fails
        // `hashes <= 6` before line[hashes] is read.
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
        // Counted before any skip, so that lines in code keep the numbers right.
        ++number;
        if (isFence(line))
            inCode = !inCode;
        if (inCode)
            continue;
        for (const std::string& target : linkTargets(line)) {
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            // Without a '#', `hash` is npos and substr takes the whole target as the file. For
            // "#here" the file is empty, and the heading is sought in this same document.
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const fs::path path = file.empty() ? fs::path() : dir / file;
            const std::string where = "line " + std::to_string(number) + ": " + target;
            if (!file.empty() && !fs::exists(path)) {
                faults.push_back(where + ": no such file");
                // One message per link: a missing file is not reported again for its heading.
                continue;
            }
            if (hash == std::string::npos)
                continue;
            const std::string anchor = target.substr(hash + 1);
            const std::string targetText = file.empty() ? text : readText(path);
            if (anchorsOf(targetText).count(anchor) == 0)
                faults.push_back(where + ": no such heading");
        }
    }
    return faults;
}

// One fault a line and "" for none, so a failed comparison with "" prints the whole list.
std::string joined(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    return all;
}

// `name` becomes part of the test's name, so it takes letters and digits only. `faults` are the
// exact messages in the order tableFaults gives them, empty for a sound text.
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

// In RowRunsOnIntoText one wrapped row makes two faults: its first half has no closing pipe and
// counts as -1, and its second half stands right after the table.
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

// Gives each test a small tree with one document to link to. The process id in the folder's name
// keeps test programs running at once apart.
class DocsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("taravelle-test-docs-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "docs");
        // The temporary stream is closed, and the text written out, at the end of this statement,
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
    const std::string text = "# Top\n\n## Here\n\n"
                             "[a](docs/other.md) [b](docs/other.md#two-words-and-more) "
                             "[c](#here) [d](https://example.org/x#y) ![e](docs/other.md)\n"
                             "```\n[f](not/checked.md)\n```\n";
    // The link in the fenced block leads to no file, so an empty result also shows that code is
    // skipped; the https address is left alone.
    EXPECT_EQ(joined(linkFaults(text, dir_)), "");
    // An anchor must match whole: "two-words" is only the start of a heading's anchor. The last
    // line holds two faults, reported in the order of the links.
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
    const fs::path root = TARAVELLE_SOURCE_DIR;
    std::vector<fs::path> found = {root / "README.md", root / "DEVELOPERS.md"};
    // Only the .md files directly in docs/, as the iterator does not descend. Its order is
    // unspecified, hence the sort below.
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ProjectDocsTest, TablesAreWellFormedAndLinksLeadSomewhere)
{
    const std::vector<fs::path> documents = projectDocuments();
    // The two fixed names plus at least one from docs/. The fixed ones are listed unchecked, so
    // the loop asserts that each is a file; otherwise readText would give an empty text, which has
    // no faults.
    ASSERT_GE(documents.size(), 3u);
    int tables = 0;
    for (const fs::path& path : documents) {
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        const std::string text = readText(path);
        // Counts delimiter rows that begin a line with exactly "|---", so other spellings are left
        // out. The minimum below keeps the test from passing on documents in which no tables were
        // found.
        for (size_t at = text.find("\n|---"); at != std::string::npos;
             at = text.find("\n|---", at + 1))
            ++tables;
        EXPECT_EQ(joined(tableFaults(text)), "") << path;
        // Links are resolved from the document's own folder, as a renderer does.
        EXPECT_EQ(joined(linkFaults(text, path.parent_path())), "") << path;
    }
    EXPECT_GE(tables, 5) << "the README alone has more tables than that";
}

} // namespace
