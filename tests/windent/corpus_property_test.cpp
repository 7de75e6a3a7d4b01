// Over every C and C++ file on the machine: windent changes nothing but the
// blanks at the start of lines, and re-indenting its output changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "indenter.h"
#include "stripped_lines.h"

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path &path)
{
    static const std::string extensions[] = {".h", ".hpp", ".hh", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inc", ".tcc"};
    const std::string extension = path.extension().string();
    for (const std::string &e : extensions)
        if (extension == e)
            return true;
    // The C++ library's headers have no extension.
    return extension.empty() && path.string().find("/c++/") != std::string::npos;
}

std::vector<fs::path> Corpus()
{
    std::vector<fs::path> files;
    for (const char *root : {"/usr/include", "/usr/src/googletest"}) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             it != end; it.increment(error)) {
            if (!error && it->is_regular_file() && !it->is_symlink() && IsSource(it->path()))
                files.push_back(it->path());
        }
    }
    return files;
}

TEST(CorpusProperty, ContentIsPreservedAndReindentingIsStable)
{
    const std::vector<fs::path> files = Corpus();
    ASSERT_GT(files.size(), 100u) << "the machine's headers are missing";
    size_t failures = 0;
    for (const windent::Style style : {windent::Style(), windent::Style{2, true}}) {
        for (const fs::path &path : files) {
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string once = windent::Reindent(text, style);
            const bool preserved = StrippedLines(once) == StrippedLines(text);
            const bool stable = preserved && windent::Reindent(once, style) == once;
            EXPECT_TRUE(preserved) << path << ": a byte other than leading blanks changed";
            EXPECT_TRUE(stable || !preserved) << path << ": re-indenting the output changed it";
            failures += preserved && stable ? 0 : 1;
            ASSERT_LT(failures, 20u) << "stopping after many failures";
        }
    }
    RecordProperty("files", static_cast<int>(files.size()));
}

// Real code with its lines joined into long ones (every few lines one,
// so that comments, literals and directives run on) comes out the same
// when its long lines are read in pieces as when they are held whole.
TEST(CorpusProperty, LongLinesReadInPiecesComeOutAsTheyWouldWhole)
{
    const std::vector<fs::path> files = Corpus();
    ASSERT_GT(files.size(), 100u) << "the machine's headers are missing";
    size_t failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t joined = 5 + i % 40;  // lines to a line
        size_t count = 0;
        for (char &c : text)
            if (c == '\n' && ++count % joined != 0)
                c = ' ';
        const windent::Style style{static_cast<int>(2 + i % 3), i % 2 == 0};
        const std::string whole = windent::Reindent(text, style);
        windent::Reindenter reindenter(style);
        reindenter.SetLongLine(256 + i % 512);
        std::string pieces;
        const size_t piece = 61 + i % 4000;
        for (size_t at = 0; at < text.size(); at += piece)
            reindenter.Feed(std::string_view(text).substr(at, piece), &pieces);
        reindenter.Finish(&pieces);
        EXPECT_TRUE(pieces == whole) << files[i] << ": read in pieces of " << piece << ", it came out otherwise";
        failures += pieces == whole ? 0 : 1;
        ASSERT_LT(failures, 20u) << "stopping after many failures";
    }
}

TEST(CorpusProperty, HoldsForTheRuleFixturesUnderEveryStyle)
{
    // Inputs that exercise each rule at once, in every style.
    const std::string text =
        "#include <x>\nnamespace n {\nclass A {\npublic:\nA(int a,\nint b) : a_(a) {}\n};\n}\n"
        "int f() {\n/* c\n   d */\nswitch (x) {\ncase 1: {\nbreak;\n}\n}\nif (a)\nb();\nelse\nc();\n"
        "auto s = R\"(\n  raw\n)\";\nlabel:\nreturn g(1,\n2);\n}\r\n\t\r\n}";
    for (int width : {1, 2, 3, 4, 8, 32})
        for (bool tabs : {false, true}) {
            const windent::Style style{width, tabs};
            const std::string once = windent::Reindent(text, style);
            EXPECT_EQ(StrippedLines(once), StrippedLines(text)) << width << tabs;
            EXPECT_EQ(windent::Reindent(once, style), once) << width << tabs;
        }
}

} // namespace
