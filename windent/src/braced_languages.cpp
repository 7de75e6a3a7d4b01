#include "braced_languages.h"

#include <cstddef>
#include <string_view>

#include "recognise_words.h"

namespace windent::recognition {

namespace {

// Where the word after the blanks at `at` begins: npos where `at` holds
// no blank, or only blanks follow.
std::size_t AfterBlanks(const std::string &code, std::size_t at)
{
    if (at >= code.size() || code[at] != ' ')
        return std::string::npos;
    return code.find_first_not_of(' ', at);
}

// A function declared with a keyword of its own, as Rust ("pub fn
// len(&self) -> usize {"), Go and Swift ("func name("), Kotlin ("fun
// name(") and JavaScript ("function name(") declare them, after any of
// their modifiers. In C such a line would declare a function returning a
// type named "fn", "func", "fun" or "function" (C calls a pointer named
// "function", and a call has no name after the word).
bool IsKeywordFunction(const std::string &code)
{
    std::size_t at = 0;
    for (;;) {
        const std::string word = FirstWord(code, at);
        if (word.empty())
            return false;
        at += word.size();
        if (word == "pub" && at < code.size() && code[at] == '(') {
            const std::size_t close = code.find(')', at);
            if (close == std::string::npos)
                return false;
            at = close + 1;
        } else if (OneOf(word, {"fn", "func", "fun", "function"})) {
            at = AfterBlanks(code, at);
            if (at == std::string::npos)
                return false;
            // Go's method, its receiver first: "func (t *Table) Offset(".
            // In C a call is followed by no name.
            if (word == "func" && code[at] == '(') {
                at = code.find(')', at);
                if (at == std::string::npos)
                    return false;
                at = AfterBlanks(code, at + 1);
                if (at == std::string::npos)
                    return false;
            }
            const std::string name = FirstWord(code, at);
            if (name.empty() || IsDigit(name[0]))
                return false;
            at = code.find_first_not_of(' ', at + name.size());
            return at != std::string::npos && (code[at] == '(' || code[at] == '<');
        } else if (!OneOf(word, {"pub", "async", "unsafe", "const", "private", "public", "internal", "override",
                                 "open", "static", "suspend", "inline", "fileprivate", "mutating", "final", "export",
                                 "default"})) {
            return false;
        }
        at = AfterBlanks(code, at);
        if (at == std::string::npos)
            return false;
    }
}

// Rust's items: "impl<T> Trait for Type {", "pub struct Name {", "pub
// mod name;"; Swift's "extension Name {" and "protocol Name {". C has
// no block after two plain words, and no "pub".
bool IsRustOrSwiftItem(const std::string &code)
{
    const std::string first = FirstWord(code);
    if (first == "impl")
        return code.size() > 4 && (code[4] == '<' || code[4] == ' ') && code.back() == '{';
    std::size_t at = 0;
    if (OneOf(first, {"public", "private", "internal", "fileprivate", "open"}) && first.size() < code.size() &&
        code[first.size()] == ' ')
        at = first.size() + 1;
    const std::string keyword = FirstWord(code, at);
    if (keyword == "extension" || keyword == "protocol") {
        at += keyword.size();
        return at + 1 < code.size() && code[at] == ' ' && !FirstWord(code, at + 1).empty() && code.back() == '{';
    }
    if (first != "pub" || code.size() < 5 || (code[3] != ' ' && code[3] != '('))
        return false;
    at = 3;
    if (code[3] == '(') {
        at = code.find(')', 3);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    at = code.find_first_not_of(' ', at);
    return at != std::string::npos &&
           OneOf(FirstWord(code, at), {"struct", "enum", "mod", "use", "trait", "type", "const", "static", "crate",
                                       "impl", "extern", "union"});
}

// Objective-C's "@interface Name : Base", "@implementation Name" and
// "@end": C has no '@' outside its literals, and Objective-C's methods
// ("- (void)close") are no C that windent could place.
bool IsObjectiveCLine(const std::string &code)
{
    return code[0] == '@' && OneOf(FirstWord(code, 1), {"interface", "implementation", "protocol", "end",
                                                        "property", "synthesize", "dynamic", "class",
                                                        "autoreleasepool", "import", "optional", "required"});
}

// JavaScript's "var x = 1;", "let y;" and "const z = 2;": C has no such
// words, its constants have a type, and these lines end in ';' as C's do.
bool IsScriptVariable(const std::string &code)
{
    const std::string first = FirstWord(code);
    if (first != "var" && first != "let" && first != "const")
        return false;
    std::size_t at = AfterBlanks(code, first.size());
    const std::string name = at == std::string::npos ? std::string() : FirstWord(code, at);
    if (name.empty() || IsDigit(name[0]))
        return false;
    at = code.find_first_not_of(' ', at + name.size());
    const bool assigns = at != std::string::npos && code[at] == '=' && (at + 1 == code.size() || code[at + 1] != '=');
    return assigns || (first != "const" && at != std::string::npos && (code[at] == ';' || code[at] == ','));
}

// A function given as a value, as JavaScript passes them: "x.push(function(a)
// {", "f = function () {". In C a call is followed by no brace, and a
// definition's name comes after a type, not after "(", "=" or ",".
bool HasFunctionValue(const std::string &code)
{
    for (std::size_t at = code.find("function"); at != std::string::npos; at = code.find("function", at + 1)) {
        std::size_t before = at;
        while (before > 0 && code[before - 1] == ' ')
            --before;
        if (before > 0 && std::string_view("(,=:?|&!").find(code[before - 1]) == std::string_view::npos)
            continue;
        std::size_t i = at + 8;
        if (i < code.size() && IsIdentifierChar(code[i]))
            continue;
        while (i < code.size() && code[i] == ' ')
            ++i;
        i += FirstWord(code, i).size();
        while (i < code.size() && code[i] == ' ')
            ++i;
        if (i >= code.size() || code[i] != '(')
            continue;
        const std::size_t close = code.find_first_of("()", i + 1);
        if (close == std::string::npos || code[close] != ')')
            continue;
        const std::size_t brace = code.find_first_not_of(' ', close + 1);
        if (brace != std::string::npos && code[brace] == '{')
            return true;
    }
    return false;
}

// JavaScript's and TypeScript's modules: "import { A } from './a';",
// "import * as fb from 'fb';", "export default", "export interface". C++'s
// modules import a name or a header and export declarations with types.
bool IsScriptModuleLine(const std::string &code)
{
    const std::string first = FirstWord(code);
    const std::size_t at = AfterBlanks(code, first.size());
    if (at == std::string::npos)
        return false;
    if (first == "import")
        return code[at] == '{' || code[at] == '*' || code.find(" from ") != std::string::npos;
    if (first != "export")
        return false;
    const std::string next = FirstWord(code, at);
    if (OneOf(next, {"default", "interface", "type", "let", "var", "abstract", "async", "declare"}))
        return true;
    return code[at] == '*' || (next == "const" && IsScriptVariable(code.substr(at)));
}

} // namespace

const char *BracedLanguageMark(const std::string &code, bool *settles)
{
    // Most lines of C begin with a word that no test below looks for:
    // those are passed over at the cost of finding that word.
    const bool firstTold = OneOf(FirstWordView(code),
                                 {"import", "export", "fn", "func", "fun", "function", "pub", "async", "unsafe",
                                  "const", "private", "public", "internal", "override", "open", "static", "suspend",
                                  "inline", "fileprivate", "mutating", "final", "default", "impl", "extension",
                                  "protocol", "var", "let"});
    if (!firstTold && code[0] != '@')
        return code.find("function") != std::string::npos && HasFunctionValue(code)
                   ? "a function given as a value, as JavaScript writes them"
                   : nullptr;
    if (IsScriptModuleLine(code)) {
        *settles = true;
        return "an import or export of a JavaScript module";
    }
    if (IsObjectiveCLine(code)) {
        *settles = true;
        return "an '@' line of Objective-C's ('@interface', '@end')";
    }
    if (IsKeywordFunction(code) || IsRustOrSwiftItem(code)) {
        *settles = true;
        return "a function declared with 'fn', 'func', 'fun' or 'function', or an item of Rust ('impl', 'pub') or "
               "Swift ('extension', 'protocol')";
    }
    if (HasFunctionValue(code))
        return "a function given as a value, as JavaScript writes them";
    if (IsScriptVariable(code))
        return "a 'var', 'let' or 'const' declaration without a type, as JavaScript writes them";
    return nullptr;
}

} // namespace windent::recognition
