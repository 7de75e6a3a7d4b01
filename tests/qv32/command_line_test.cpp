// The command-line layer: what the interpreter stand-in starts for a line,
// and how a started program's runtime splits its command line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

using Argv = std::vector<std::string>;

// Checks two parsers against tables of lines and expected results. Plan takes an interpreter line
// through parsing, planning and launching, and gathers each planned command as a Start, which the
// tests compare as a whole: program, arguments, and the link to the command after it. The
// executable names and variables that planning asks for come from fixed answers in this file, so
// they do not depend on the machine. SplitArguments is tested apart, on lines that go straight to
// it.
struct Start {
    std::string program;
    Argv argv;
    cmdline::Chain next = cmdline::Chain::End;
    bool operator==(const Start &o) const { return program == o.program && argv == o.argv && next == o.next; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Start.
// The brackets around each argument show where it ends, which tells one argument with a blank from
// two and makes an empty one visible.
void PrintTo(const Start &s, std::ostream *os)
{
    *os << "{" << s.program << " |";
    for (const auto &a : s.argv)
        *os << " [" << a << "]";
    *os << " | next " << static_cast<int>(s.next) << "}";
}

// Stands in for the file system: a path counts as an executable file only if it is listed here.
// C:\Program Files\x.exe is listed and C:\Program Files\y.exe is not, which is why the same quoted
// form stays whole for x.exe and is cut at the blank, starting C:\Program, for y.exe.
const std::set<std::string> kExecutables = {R"(C:\Program Files\x.exe)", "/opt/qv editor/windent.exe"};

std::vector<Start> Plan(const std::string &line, std::string *unsupported = nullptr)
{
    auto request = cmdline::ParseInterpreterRequest(line);
    EXPECT_TRUE(request.has_value()) << line;
    // EXPECT_TRUE records the failure but lets the function go on, so this return keeps the empty
    // optional from being dereferenced below. ASSERT_TRUE would not compile here, as it returns no
    // value.
    if (!request)
        return {};
    auto names = [](const std::string &p) { return kExecutables.count(p) == 1; };
    auto lookup = [](const std::string &name) -> std::optional<std::string> {
        if (name == "TOOLS")
            return std::string(R"(C:\Tools)");
        return std::nullopt;
    };
    const cmdline::Commands plan = cmdline::PlanInterpreterCommands(*request, names, lookup);
    if (unsupported)
        *unsupported = plan.unsupported;
    std::vector<Start> starts;
    for (const auto &command : plan.commands) {
        const cmdline::Launch launch = cmdline::LaunchFor(command.text);
        starts.push_back({launch.program, launch.argv, command.next});
    }
    return starts;
}

const Argv kFiles = {"a0x2y4z6.111", "a0x2y4z6.222"};

Start Formatter(const std::string &program)
{
    Argv argv = {program};
    argv.insert(argv.end(), kFiles.begin(), kFiles.end());
    return {program, argv};
}

struct InterpreterCase {
    const char *line;
    std::vector<Start> starts;
};

TEST(InterpreterLine, StartsWhatTheRulesSay)
{
    const InterpreterCase cases[] = {
        // The command lines the module builds.
        {R"(CMD.EXE  /c ""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222")", {Formatter(R"(C:\ED\windent.exe)")}},
        {R"(CMD.EXE  /c ""C:\Program Files\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222")",
         {Formatter(R"(C:\Program Files\ED\windent.exe)")}},
        {R"(CMD.EXE  /c ""C:\Program Files (x86)\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222")",
         {Formatter(R"(C:\Program Files (x86)\ED\windent.exe)")}},
        {R"(CMD.EXE  /c ""C:\A&B\windent.exe" a0x2y4z6.111 a0x2y4z6.222")", {Formatter(R"(C:\A&B\windent.exe)")}},
        {R"(CMD.EXE  /c ""C:\x^y\windent.exe" a0x2y4z6.111 a0x2y4z6.222")", {Formatter(R"(C:\x^y\windent.exe)")}},
        {R"(CMD.EXE  /c ""/opt/100% ED/windent.exe" a0x2y4z6.111 a0x2y4z6.222")",
         {Formatter("/opt/100% ED/windent.exe")}},
        {R"(CMD.EXE  /c ""/opt/qv editor/windent.exe" a0x2y4z6.111 a0x2y4z6.222")",
         {Formatter("/opt/qv editor/windent.exe")}},
        // The forms without quotes, and what goes wrong with them.
        {R"(CMD.EXE  /c C:\Program Files (x86)\ED\windent.exe a0x2y4z6.111 a0x2y4z6.222)",
         {{R"(C:\Program)", {R"(C:\Program)", "Files", R"((x86)\ED\windent.exe)", kFiles[0], kFiles[1]}}}},
        {R"(CMD.EXE  /c "C:\Program Files (x86)\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222)",
         {{R"(C:\Program)", {R"(C:\Program)", "Files", R"((x86)\ED\windent.exe)", kFiles[0], kFiles[1]}}}},
        {R"(CMD.EXE  /c C:\A&B\windent.exe a0x2y4z6.111 a0x2y4z6.222)",
         {{R"(C:\A)", {R"(C:\A)"}, cmdline::Chain::Always}, Formatter(R"(B\windent.exe)")}},
        {R"(CMD.EXE  /c C:\x^y\windent.exe a0x2y4z6.111 a0x2y4z6.222)", {Formatter(R"(C:\xy\windent.exe)")}},
        // Two quotes around an executable's name with a blank in it are kept...
        {R"(cmd /c "C:\Program Files\x.exe")", {{R"(C:\Program Files\x.exe)", {R"(C:\Program Files\x.exe)"}}}},
        // ...but not with /S, nor when the text names no executable file.
        {R"(cmd /s /c "C:\Program Files\x.exe")", {{R"(C:\Program)", {R"(C:\Program)", R"(Files\x.exe)"}}}},
        {R"(cmd /c "C:\Program Files\y.exe")", {{R"(C:\Program)", {R"(C:\Program)", R"(Files\y.exe)"}}}},
        // Variables are expanded even inside quotes; unknown ones stay.
        {R"(cmd /c ""%TOOLS%\w.exe" %NOPE% 5%")", {{R"(C:\Tools\w.exe)", {R"(C:\Tools\w.exe)", "%NOPE%", "5%"}}}},
        // Any case, any folder for the interpreter; other switches before /c.
        {R"(C:\Windows\System32\cmd.exe /Q /D /C x.exe a)", {{"x.exe", {"x.exe", "a"}}}},
        // The started program's runtime sees backslashes before quotes.
        {R"(cmd /c ""C:\d\x.exe" "C:\dir\\" n")", {{R"(C:\d\x.exe)", {R"(C:\d\x.exe)", R"(C:\dir\)", "n"}}}},
        {R"(cmd /c a.exe && b.exe || c.exe)",
         {{"a.exe", {"a.exe"}, cmdline::Chain::IfSucceeded},
          {"b.exe", {"b.exe"}, cmdline::Chain::IfFailed},
          {"c.exe", {"c.exe"}}}},
    };
    for (const InterpreterCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Plan(c.line), c.starts);
    }
}

TEST(InterpreterLine, PipesAndRedirectionsAreRefusedOutsideQuotesOnly)
{
    std::string unsupported;
    Plan(R"(cmd /c a.exe | b.exe)", &unsupported);
    EXPECT_EQ(unsupported, "a pipe");
    Plan(R"(cmd /c a.exe > out)", &unsupported);
    EXPECT_EQ(unsupported, "a redirection");
    // The outer quotes are dropped and the inner pair still covers | and >, so both are plain
    // characters of the path. The string still holds "a redirection" from the call before, so the
    // check after this one also shows that Plan overwrites it.
    EXPECT_EQ(Plan(R"(cmd /c ""C:\a|b>c\x.exe" y")", &unsupported),
              (std::vector<Start>{{R"(C:\a|b>c\x.exe)", {R"(C:\a|b>c\x.exe)", "y"}}}));
    EXPECT_EQ(unsupported, "");
}

TEST(InterpreterLine, OtherLinesAreNotForTheInterpreter)
{
    // In turn: another program, a name that merely begins with cmd, no switch, a switch other than
    // /c, an empty line, and a quote that is not closed.
    for (const char *line : {"windent.exe a b", "cmdx /c a", "cmd", "cmd /k a", "", "\"cmd.exe"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(cmdline::ParseInterpreterRequest(line).has_value());
    }
}

struct SplitCase {
    const char *line;
    Argv argv;
};

TEST(ProgramArguments, FollowTheRuntimeRules)
{
    // Backslashes are special only before a quote: three and a quote give one backslash and a
    // literal quote, four and a quote give two backslashes and a quote that opens or closes.
    // Inside quotes, a doubled quote is a literal one, so """a b""" yields "a b" with its quotes.
    // The program's name follows other rules: in C:\d\"x y"\z.exe the backslash does not escape
    // the quote.
    const SplitCase cases[] = {
        {R"(x.exe "abc" d e)", {"x.exe", "abc", "d", "e"}},
        {R"(x.exe a\\b d"e f"g h)", {"x.exe", R"(a\\b)", "de fg", "h"}},
        {R"(x.exe a\\\"b c d)", {"x.exe", R"(a\"b)", "c", "d"}},
        {R"(x.exe a\\\\"b c" d e)", {"x.exe", R"(a\\b c)", "d", "e"}},
        {R"(x.exe "C:\dir\\" n)", {"x.exe", R"(C:\dir\)", "n"}},
        {R"(x.exe "C:\dir\" n)", {"x.exe", R"(C:\dir" n)"}},
        {R"(x.exe "" b)", {"x.exe", "", "b"}},
        {"x.exe   a\tb   ", {"x.exe", "a", "b"}},
        {R"(x.exe "open a)", {"x.exe", "open a"}},
        {R"(x.exe """a b""")", {"x.exe", R"("a b")"}},
        {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
        {R"(C:\d\"x y"\z.exe a)", {R"(C:\d\x y\z.exe)", "a"}},
        {"", {}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(cmdline::SplitArguments(c.line), c.argv);
    }
}

} // namespace
