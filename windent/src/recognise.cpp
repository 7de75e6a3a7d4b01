#include "recognise.h"

#include <algorithm>
#include <string>
#include <vector>

#include "braced_languages.h"
#include "recognise_words.h"
#include "sample_lines.h"

namespace windent {

namespace {

using recognition::BracedLanguageMark;
using recognition::FirstWord;
using recognition::IsDigit;
using recognition::IsIdentifierChar;
using recognition::OneOf;
using recognition::SampleLine;

std::vector<std::string> Words(const std::string &code)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : code) {
        if (IsIdentifierChar(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A '#' line that the C preprocessor would take; Python, shell, Makefile and
// YAML comments, Markdown headings and "#!" lines are not.
bool IsDirective(const std::string &code)
{
    std::size_t at = 1;
    while (at < code.size() && (code[at] == ' ' || code[at] == '\t'))
        ++at;
    if (at == code.size() || IsDigit(code[at]))
        return true;  // the null directive, or a line marker of preprocessed output
    const std::string name = FirstWord(code, at);
    std::string rest = code.substr(at + name.size());
    rest.erase(0, rest.find_first_not_of(" \t"));
    if (OneOf(name, {"include", "include_next", "import"}))
        return !rest.empty() && (rest[0] == '<' || rest[0] == '"' || FirstWord(rest).size() == rest.size());
    if (OneOf(name, {"ifdef", "ifndef", "undef", "elifdef", "elifndef"}))
        return !rest.empty() && FirstWord(rest).size() == rest.size();
    if (name == "define")
        return !FirstWord(rest).empty() && !IsDigit(rest[0]);
    if (OneOf(name, {"if", "elif"}))
        return !rest.empty();
    return OneOf(name, {"else", "endif", "error", "warning", "pragma", "line", "ident", "sccs", "assert",
                        "unassert"});
}

// Python's compound statements end with ':'; C's lines never do after these words.
bool IsPythonHeader(const std::string &code)
{
    if (code.back() != ':')
        return false;
    const std::string first = FirstWord(code);
    if (OneOf(first, {"def", "elif", "else", "try", "except", "finally", "with", "async", "lambda", "for",
                      "while", "if"}))
        return true;
    // "class Name:" or "class Name(Base):"; a C++ base list puts a blank before the colon.
    return first == "class" && code[code.size() - 2] != ' ';
}

bool IsShellLine(const std::string &code)
{
    if (OneOf(code, {"fi", "done", "esac", "then"}))
        return true;
    const std::vector<std::string> words = Words(code);
    return code.find(';') != std::string::npos && !words.empty() && OneOf(words.back(), {"then", "do"}) &&
           IsIdentifierChar(code.back());
}

// A unified diff's hunk header, "@@ -12,7 +12,8 @@": the text is a patch,
// whose lines a re-indent would break.
bool IsHunkHeader(const std::string &code)
{
    if (code.empty() || code[0] != '@')
        return false;
    std::size_t at = 0;
    const auto literal = [&](const char *s) {
        const std::size_t n = std::char_traits<char>::length(s);
        if (code.compare(at, n, s) != 0)
            return false;
        at += n;
        return true;
    };
    const auto range = [&]() {
        const std::size_t from = at;
        while (at < code.size() && IsDigit(code[at]))
            ++at;
        if (at == from)
            return false;
        if (at < code.size() && code[at] == ',') {
            const std::size_t count = ++at;
            while (at < code.size() && IsDigit(code[at]))
                ++at;
            return at > count;
        }
        return true;
    };
    return literal("@@ -") && range() && literal(" +") && range() && literal(" @@");
}

// What begins a markup document: "<!DOCTYPE html>", "<?xml", "<html>".
bool IsMarkupStart(const std::string &code)
{
    if (code.empty() || code[0] != '<')
        return false;
    std::string head = code.substr(0, 9);
    for (char &c : head)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return head == "<!doctype" || head.compare(0, 5, "<?xml") == 0 ||
           (head.compare(0, 5, "<html") == 0 && (head.size() == 5 || head[5] == '>' || head[5] == ' '));
}

// A closing tag at the start of a line, "</div>": C has no '<' before '/'.
bool IsClosingTag(const std::string &code)
{
    return code.size() > 2 && code[0] == '<' && code[1] == '/' &&
           ((code[2] >= 'a' && code[2] <= 'z') || (code[2] >= 'A' && code[2] <= 'Z'));
}

// Perl's "use strict;", "package Net::FTP;" and "sub name {": in C such a
// line would declare a variable of a type named "use" or "package", or be
// a block after two words.
bool IsPerlLine(const std::string &code)
{
    const std::string first = FirstWord(code);
    if (!OneOf(first, {"use", "package", "sub"}) || first.size() == code.size() || code[first.size()] != ' ')
        return false;
    const std::vector<std::string> words = Words(code);
    if (OneOf(first, {"use", "package"}))
        return words.size() >= 2 && code.back() == ';';
    return first == "sub" && words.size() == 2 && (code.back() == '{' || code.back() == '}');
}

// C words that may stand side by side in a declaration.
bool IsCKeyword(const std::string &word)
{
    return OneOf(word, {"auto", "bool", "char", "class", "const", "constexpr", "double", "enum", "explicit",
                        "extern", "float", "friend", "inline", "int", "long", "mutable", "operator", "register",
                        "restrict", "return", "short", "signed", "static", "struct", "template", "typedef",
                        "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
                        "namespace", "new", "delete", "throw", "else", "case", "goto", "do", "co_return",
                        "co_await", "co_yield", "consteval", "constinit", "thread_local", "noexcept",
                        "override", "final", "public", "private", "protected", "decltype", "sizeof"});
}

// A command of the scripting languages that share C's braces: Tcl's
// conditions and loops in braces ("if {$x} {", "} elseif {"), its "proc"
// and "foreach" before a name; Lua's and Ruby's "end" and "local x = 1";
// m4's "dnl". C's conditions are in parentheses, and its macros named
// "foreach" take their arguments in them.
bool IsScriptLine(const std::string &code)
{
    std::size_t at = code.find_first_not_of("} ");
    if (at == std::string::npos)
        return false;
    // A Tcl script's expected result after it, "} {1 2}": C has no block
    // without a statement's ';' in it.
    if (at > 0 && code[0] == '}' && code[at] == '{' && code.back() == '}' && code.find(';') == std::string::npos)
        return true;
    const std::string first = FirstWord(code, at);
    if (first.empty())
        return false;
    const std::size_t next = code.find_first_not_of(' ', at + first.size());
    const char after = next == std::string::npos ? '\0' : code[next];
    if (OneOf(first, {"if", "elseif", "while", "for", "switch"}))
        return after == '{';
    if (at > 0)
        return false;
    if (OneOf(first, {"proc", "foreach"}))
        return (IsIdentifierChar(after) || after == '{') && code.back() == '{';
    // A Tcl command with a script in braces, "do_test name-1.2 {": C's
    // words before a brace begin a structure, a namespace or a block
    // after a keyword, or a function whose parameters come first.
    if (code.size() > 2 && code.compare(code.size() - 2, 2, " {") == 0 &&
        code.find_first_of("(=;:<,\"'") == std::string::npos) {
        const std::vector<std::string> words = Words(code);
        return words.size() >= 2 && std::none_of(words.begin(), words.end(), [](const std::string &word) {
                   return IsCKeyword(word) || word == "export";
               });
    }
    if (first == "local")
        return IsIdentifierChar(after) && code.back() != ';';
    return first == "dnl" || code == "end" || code == "end)" || code == "end,";
}

// Four plain words in a row, none of them C's: a sentence, never a declaration.
bool HasProseRun(const std::string &code)
{
    int run = 0;
    std::size_t at = 0;
    while (at < code.size()) {
        std::size_t end = at;
        bool plain = (code[at] >= 'a' && code[at] <= 'z') || (code[at] >= 'A' && code[at] <= 'Z');
        while (end < code.size() && IsIdentifierChar(code[end])) {
            const char c = code[end];
            plain = plain && ((c >= 'a' && c <= 'z') || (end == at && c >= 'A' && c <= 'Z'));
            ++end;
        }
        if (end == at) {
            run = 0;
            ++at;
            continue;
        }
        const std::string word = code.substr(at, end - at);
        run = plain && !IsCKeyword(word) ? run + 1 : 0;
        if (run >= 4)
            return true;
        // Only single blanks join the words of a sentence.
        if (end < code.size() && code[end] == ' ' && end + 1 < code.size() && code[end + 1] != ' ')
            at = end + 1;
        else {
            run = 0;
            at = end;
        }
    }
    return false;
}

// "key: value" as YAML, Makefiles and mail headers write it; a C label or
// case is followed by a statement, which ends in ';' or a brace.
bool IsKeyValue(const std::string &code)
{
    const std::string first = FirstWord(code);
    if (first.empty() || first.size() >= code.size() || code[first.size()] != ':')
        return false;
    const std::size_t after = first.size() + 1;
    return after + 1 < code.size() && code[after] == ' ' && code.back() != ',' && !OneOf(first, {"case", "default", "public", "private",
                                                                       "protected"});
}

// Whether a '$' stands anywhere but inside a name: shells and Makefiles
// expand names, parentheses and braces with it ("$HOME", "$(CC)", "${x}",
// "$@"). One inside a name ("sys$qio", "lib$signal") is part of the name,
// as VMS's C and GCC allow.
bool HasExpansion(const std::string &code)
{
    for (std::size_t at = code.find('$'); at != std::string::npos; at = code.find('$', at + 1)) {
        const bool inName = at > 0 && IsIdentifierChar(code[at - 1]) && at + 1 < code.size() &&
                            IsIdentifierChar(code[at + 1]);
        if (!inName)
            return true;
    }
    return false;
}

// Characters and tokens that have no place in C or C++ outside literals.
const char *ForeignToken(const std::string &code)
{
    if (HasExpansion(code))
        return "a '$', as shells and Makefiles use it";
    if (code.find('@') != std::string::npos)
        return "an '@' outside any literal";
    if (code.find(":=") != std::string::npos)
        return "':=', as Makefiles assign";
    if (code.find("===") != std::string::npos)
        return "'==='";
    if (code.find("=>") != std::string::npos)
        return "'=>', as Perl's lists and JavaScript's functions have it";
    if (code.find_first_not_of("-") == std::string::npos || code.find_first_not_of("=") == std::string::npos ||
        code.find_first_not_of("*") == std::string::npos)
        return "a line of only '-', '=' or '*', as documents draw rules";
    return nullptr;
}

// "key: value," as Python's and JavaScript's dictionaries hold them; C's
// colons come after '?', a label's word or a blank (bit-fields, base lists).
bool IsDictionaryEntry(const std::string &code)
{
    if (code.back() != ',' || code.find('?') != std::string::npos ||
        OneOf(FirstWord(code), {"case", "default", "public", "private", "protected"}))
        return false;
    for (std::size_t at = 1; at + 1 < code.size(); ++at)
        if (code[at] == ':' && code[at + 1] == ' ' && code[at - 1] != ' ' && code[at - 1] != ':' &&
            code[at - 1] != ')')
            return true;
    return false;
}

bool IsImport(const std::string &code)
{
    const std::vector<std::string> words = Words(code);
    return words.size() >= 2 && (words[0] == "import" || (words[0] == "from" && words.size() >= 4 &&
                                                          std::find(words.begin(), words.end(), "import") !=
                                                              words.end()));
}

// "name = value" with nothing after: a statement of a language without ';'
// (C breaks such a line before an operator, and the next line ends it).
bool IsBareAssignment(const std::string &code)
{
    std::size_t at = 0;
    while (at < code.size() && (IsIdentifierChar(code[at]) || code[at] == '.'))
        ++at;
    if (at == 0 || IsDigit(code[0]) || code[0] == '.')
        return false;  // a number, or a designated initializer continued below
    while (at < code.size() && code[at] == ' ')
        ++at;
    if (at + 1 >= code.size() || code[at] != '=' || code[at + 1] == '=')
        return false;
    const char last = code.back();
    return IsIdentifierChar(last) || last == ')' || last == ']' || last == '"' || last == '\'';
}

// "names = {" or "items = [": a literal given to a name without a type.
bool IsUntypedLiteral(const std::string &code)
{
    const char last = code.back();
    if (last != '{' && last != '[')
        return false;
    std::size_t at = 0;
    while (at < code.size() && (IsIdentifierChar(code[at]) || code[at] == '.'))
        ++at;
    if (at == 0 || IsDigit(code[0]))
        return false;
    std::string rest = code.substr(at);
    rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
    return rest == "={" || rest == "=[";
}

// A comma-ended line of C: with C's punctuation ("A = 1,", "{ 1, 2 },",
// "f(a,") or a row of single tokens ("0x00, 0x01,", "name,"); a line of a
// list in prose has words apart.
bool IsListItem(const std::string &code)
{
    if (code.find_first_of("()={}[]\"'") != std::string::npos)
        return true;
    std::size_t start = 0;
    while (start < code.size()) {
        std::size_t end = code.find(',', start);
        if (end == std::string::npos)
            end = code.size();
        std::string item = code.substr(start, end - start);
        const std::size_t first = item.find_first_not_of(" \t");
        const std::size_t last = item.find_last_not_of(" \t");
        if (first != std::string::npos) {
            item = item.substr(first, last - first + 1);
            if (item[0] == '-' || item[0] == '+' || item[0] == '~')
                item.erase(0, 1);
            // A number may hold '.', a name may not ("hgcd.c, gcd.c," are file names).
            for (char c : item)
                if (!IsIdentifierChar(c) && !(c == '.' && IsDigit(item[0])))
                    return false;
        }
        start = end + 1;
    }
    return true;
}

// "FT_USE_MODULE( a, b )" or "X(name)": a line of a table that a macro expands.
bool IsMacroCall(const std::string &code)
{
    const std::string name = FirstWord(code);
    if (name.empty() || IsDigit(name[0]) || code.back() != ')')
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_'))
            return false;
    std::size_t at = name.size();
    while (at < code.size() && (code[at] == ' ' || code[at] == '\t'))
        ++at;
    if (at == code.size() || code[at] != '(')
        return false;
    int depth = 0;
    for (; at < code.size(); ++at) {
        depth += code[at] == '(' ? 1 : code[at] == ')' ? -1 : 0;
        if (depth == 0)
            return at + 1 == code.size();
    }
    return false;
}

enum class Verdict { Neutral, CShaped, Foreign };

// `settles`: whatever the verdict, the line bears a mark that settles the
// text as another language's (a docstring, a diff's hunk, a markup
// document's start), even above a long table of data.
Verdict Judge(const SampleLine &line, std::string *why, bool *settles)
{
    const std::string &code = line.code;
    const bool hunk = IsHunkHeader(code);
    const bool markupStart = IsMarkupStart(code);
    *settles = line.tripleQuote || hunk || markupStart;
    if (line.directive) {
        if (IsDirective(code))
            return Verdict::CShaped;
        *why = code.compare(0, 2, "#!") == 0 ? "a '#!' line, as scripts start" : "a '#' line that is no preprocessor directive";
        return Verdict::Foreign;
    }
    if (const char *mark = BracedLanguageMark(code, settles)) {
        *why = mark;
        return Verdict::Foreign;
    }
    if (line.backtick) {
        *why = "a '`' outside any literal";
        return Verdict::Foreign;
    }
    if (line.tripleQuote) {
        *why = "a triple-quoted string, as Python writes them";
        return Verdict::Foreign;
    }
    if (hunk) {
        *why = "a diff's '@@' line";
        return Verdict::Foreign;
    }
    if (markupStart || IsClosingTag(code)) {
        *why = "a markup tag";
        return Verdict::Foreign;
    }
    if (line.quotedWord) {
        *why = "a string in single quotes, as Python and shells write them";
        return Verdict::Foreign;
    }
    if (line.unterminated) {
        *why = "a quote that no literal closes";
        return Verdict::Foreign;
    }
    if (IsKeyValue(code) && code.back() != ';') {
        *why = "a 'key: value' line";
        return Verdict::Foreign;
    }
    if (IsUntypedLiteral(code)) {
        *why = "a literal given to a name without a type";
        return Verdict::Foreign;
    }
    if (const char *token = ForeignToken(code)) {
        *why = token;
        return Verdict::Foreign;
    }
    if (IsPerlLine(code)) {
        *why = "a 'use', 'package' or 'sub' line, as Perl writes them";
        return Verdict::Foreign;
    }
    if (IsScriptLine(code)) {
        *why = "a command of Tcl, Lua or m4";
        return Verdict::Foreign;
    }
    const char last = code.back();
    if (last == ';' || last == '{' || last == '}')
        return Verdict::CShaped;
    if (IsPythonHeader(code)) {
        *why = "a statement ending in ':', as Python writes them";
        return Verdict::Foreign;
    }
    if (IsShellLine(code)) {
        *why = "a shell keyword";
        return Verdict::Foreign;
    }
    if (IsDictionaryEntry(code)) {
        *why = "a 'key: value,' entry, as Python and JavaScript write them";
        return Verdict::Foreign;
    }
    if (IsImport(code)) {
        *why = "an import, as Python writes it";
        return Verdict::Foreign;
    }
    if (IsBareAssignment(code)) {
        *why = "an assignment without ';'";
        return Verdict::Foreign;
    }
    if (IsKeyValue(code)) {
        *why = "a 'key: value' line";
        return Verdict::Foreign;
    }
    if (HasProseRun(code)) {
        *why = "words in a row, as in a sentence";
        return Verdict::Foreign;
    }
    if ((last == ',' && IsListItem(code)) || IsMacroCall(code))
        return Verdict::CShaped;
    if ((last == '.' && code.compare(code.size() - std::min<std::size_t>(3, code.size()), 3, "...") != 0) ||
        last == '!') {
        *why = "a line ending in '.' or '!', as sentences do";
        return Verdict::Foreign;
    }
    return Verdict::Neutral;
}

// NUL bytes, or many control characters, are no text of any language.
bool LooksBinary(std::string_view sample, std::string *why)
{
    std::size_t controls = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sample[i]);
        if (c == 0) {
            *why = "it is binary data (a NUL byte at offset " + std::to_string(i) + ")";
            return true;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1b)
            ++controls;
    }
    if (controls * 100 > sample.size()) {
        *why = "it is binary data (control characters)";
        return true;
    }
    return false;
}

} // namespace

Recognition RecogniseCFamily(std::string_view text)
{
    Recognition result;
    std::string_view sample = text.substr(0, kRecognitionSample);
    bool partialLine = false;
    if (sample.size() < text.size()) {
        // Judge whole lines only; a line longer than the sample can only be
        // judged by what its start does not have.
        const std::size_t end = sample.find_last_of("\r\n");
        if (end != std::string_view::npos)
            sample = sample.substr(0, end + 1);
        else
            partialLine = true;
    }
    if (sample.size() >= 3 && sample.compare(0, 3, "\xEF\xBB\xBF") == 0)
        sample.remove_prefix(3);
    std::string why;
    if (LooksBinary(sample, &why)) {
        result.accepted = false;
        result.reason = why;
        return result;
    }

    const std::vector<SampleLine> lines = recognition::SampleLines(sample);
    std::size_t cShaped = 0, foreign = 0, foreignLines = 0, firstForeign = 0;
    std::string firstWhy;
    // The first line that settles it is what the refusal names, rather
    // than a line that C's odd ones share ("use" in a Rust file).
    bool settled = false;
    // Lines inside parentheses or brackets are arguments and list items, whose
    // trailing commas Python's calls and imports have as much as C's; the
    // depth starts again after a line that ends a statement or opens a block,
    // so that the two branches of an "#if" cannot leave it wrong for good.
    // Such a line that closes them all and ends a statement with ';'
    // ("\tconst char *name);", the last of a declaration with a parameter
    // a line) still tells C from a text that has nothing of another
    // language.
    int depth = 0;
    std::size_t closingLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // None of these appears in C outside comments and literals, and each is everywhere in
        // its own language (Python's docstrings; Markdown's code spans and JavaScript's
        // templates and arrow functions; C#'s verbatim and interpolated strings, which C's
        // lexer would misread); a docstring, a diff's hunk or a markup document's start
        // settles it even above a long table of data, or the C code that a patch or a page
        // quotes.
        const std::string &code = lines[i].code;
        const bool foreignLiteral = lines[i].backtick || code.find("@\"") != std::string::npos ||
                                    code.find("$\"") != std::string::npos || code.find(")=>") != std::string::npos ||
                                    code.find(") =>") != std::string::npos;
        bool settles = false;
        Verdict verdict = Judge(lines[i], &why, &settles);
        const std::size_t weight = settles ? lines.size() * 2 : foreignLiteral ? 10 : 1;
        const bool insideParentheses = verdict == Verdict::CShaped && depth > 0;
        if (insideParentheses)
            verdict = Verdict::Neutral;
        if (!lines[i].directive) {
            for (char c : lines[i].code)
                depth += c == '(' || c == '[' ? 1 : c == ')' || c == ']' ? -1 : 0;
            if (insideParentheses && depth <= 0 && lines[i].code.back() == ';')
                ++closingLines;
            const char last = lines[i].code.back();
            if (depth < 0 || last == ';' || last == '{' || last == '}')
                depth = 0;
        }
        switch (verdict) {
        case Verdict::CShaped:
            ++cShaped;
            break;
        case Verdict::Foreign:
            foreign += weight;
            ++foreignLines;
            if (firstForeign == 0 || (settles && !settled)) {
                firstForeign = lines[i].number;
                firstWhy = why;
                settled = settles;
            }
            break;
        case Verdict::Neutral:
            break;
        }
    }
    // C code has a few lines of odd shape (macro calls, text under "#if 0");
    // other languages and prose have few of C's.
    if (lines.empty() || (cShaped > 0 && cShaped >= 2 * foreign) ||
        (foreign == 0 && (partialLine || closingLines > 0)))
        return result;
    result.accepted = false;
    if (cShaped == 0)
        result.reason = "it does not read as C or C++: none of its first " + std::to_string(lines.size()) +
                        " lines of code ends in ';', '{' or '}' or is a preprocessor directive";
    else
        result.reason = "it does not read as C or C++: " + std::to_string(foreignLines) + " of its first " +
                        std::to_string(lines.size()) + " lines of code do not" +
                        (settled ? ", one at line " : ", the first at line ") + std::to_string(firstForeign) + " (" +
                        firstWhy + ")";
    return result;
}

} // namespace windent
