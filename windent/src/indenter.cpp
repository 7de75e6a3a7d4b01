// The indentation of a line follows from the code before it and the first
// tokens on it, never from the blanks it had: that makes the result stable
// under re-indenting. The one exception is a block comment's inner lines,
// which move with the comment's first line and so keep their own shape.
#include "indenter.h"

#include <algorithm>
#include <vector>

#include "lexer.h"

namespace windent {
namespace {

// Deeper nesting than this is indented no further, so that the output stays
// within a constant factor of the input whatever the input is.
const int kMaxLevel = 64;

enum class ScopeKind { Code, Class, List, Switch };

// A statement that governs the next one without braces: the body of an if,
// an else, a loop or a switch.
struct Body {
    bool isIf = false;
    bool isSwitch = false;
};

struct Scope {
    ScopeKind kind = ScopeKind::Code;
    int level = 0;  // the level of the scope's statements (labels, in a switch)
    bool isBodyBlock = false;
    Body ownerBody;
    bool endsParentStatement = true;

    int parens = 0;
    std::vector<Body> bodies;
    std::vector<Body> completed;  // the bodies that the last statement ended, for an else
    bool justIntroduced = false;  // a body was just opened and nothing has come yet

    // The statement under way.
    bool inStatement = false;
    size_t tokenCount = 0;
    std::string_view first;
    std::string_view previous;
    bool awaitingCondition = false;
    bool conditionOpen = false;
    std::string_view conditionKeyword;
    bool sawAssign = false;
    bool sawClassKey = false;
    bool sawEnum = false;
    bool sawTopParen = false;
    bool isTemplate = false;
    int angles = 0;
    bool templateHeaderClosed = false;
};

bool IsKeyword(std::string_view w)
{
    static const std::string_view keywords[] = {
        "if", "else", "for", "while", "do", "switch", "case", "default", "return", "break", "continue",
        "goto", "public", "private", "protected", "class", "struct", "union", "enum", "namespace",
        "template", "typedef", "using", "sizeof", "new", "delete", "throw", "try", "catch", "static",
        "const", "constexpr", "extern", "inline", "virtual", "operator", "typename", "auto", "int",
        "char", "void", "long", "short", "unsigned", "signed", "float", "double", "bool"};
    return std::find(std::begin(keywords), std::end(keywords), w) != std::end(keywords);
}

class Indenter {
public:
    explicit Indenter(const Style &style) : style_(style), tabWidth_(style.tabs ? style.indentWidth : 8)
    {
        scopes_.push_back(Scope());
    }

    std::string Run(std::string_view text);

private:
    int Level(const std::vector<Token> &tokens) const;
    int StatementLevel(const Scope &s) const { return Base(s) + static_cast<int>(s.bodies.size()); }
    static int Base(const Scope &s) { return s.level + (s.kind == ScopeKind::Switch ? 1 : 0); }
    static int ElseLevel(const Scope &s);

    void Feed(const Token &token, int lineLevel, bool lineIsContinuation);
    void StartStatement(Scope &s, std::string_view word);
    void EndStatement(Scope &s);
    void ResetStatement(Scope &s);
    void PushBody(Scope &s, Body body);
    void OpenBrace(int lineLevel, bool lineIsContinuation);
    void CloseBrace();

    int Columns(std::string_view blanks) const;
    void Indent(int columns);

    Style style_;
    int tabWidth_;
    std::vector<Scope> scopes_;
    std::string out_;
};

int Indenter::Columns(std::string_view blanks) const
{
    int columns = 0;
    for (char c : blanks)
        columns = c == '\t' ? (columns / tabWidth_ + 1) * tabWidth_ : columns + 1;
    return columns;
}

void Indenter::Indent(int columns)
{
    if (style_.tabs) {
        out_.append(static_cast<size_t>(columns / tabWidth_), '\t');
        columns %= tabWidth_;
    }
    out_.append(static_cast<size_t>(columns), ' ');
}

int Indenter::ElseLevel(const Scope &s)
{
    for (size_t i = s.completed.size(); i-- > 0;)
        if (s.completed[i].isIf)
            return Base(s) + static_cast<int>(i);
    return Base(s) + static_cast<int>(s.bodies.size());
}

// The level of a line from the state before it and its first tokens.
int Indenter::Level(const std::vector<Token> &tokens) const
{
    const Scope &s = scopes_.back();
    if (tokens.empty())
        return StatementLevel(s) + (s.inStatement && s.parens > 0 ? 1 : 0);
    const std::string_view t0 = tokens[0].text;
    const std::string_view t1 = tokens.size() > 1 ? tokens[1].text : std::string_view();

    if (t0 == "}" && scopes_.size() > 1)
        return s.level - 1;
    if (t0 == "{" && s.parens == 0) {
        if (s.justIntroduced && !s.bodies.empty())
            return StatementLevel(s) - 1;
        return StatementLevel(s);
    }
    if (s.inStatement) {
        int closers = 0;
        for (const Token &t : tokens) {
            if (t.text != ")" && t.text != "]")
                break;
            ++closers;
        }
        const int open = std::max(0, s.parens - closers);
        int continuation = open > 0 ? open : (closers > 0 ? 0 : 1);
        if (open == 0 && s.templateHeaderClosed)
            continuation = 0;
        return StatementLevel(s) + continuation;
    }
    if (t0 == "else")
        return ElseLevel(s);
    const bool label = tokens.size() > 1 && t1 == ":" && tokens[0].kind == TokenKind::Identifier;
    if (s.kind == ScopeKind::Switch && (t0 == "case" || t0 == "default"))
        return s.level;
    if (s.kind == ScopeKind::Class && label)
        return std::max(0, s.level - 1);
    if ((s.kind == ScopeKind::Code || s.kind == ScopeKind::Switch) && label && !IsKeyword(t0))
        return 0;
    return StatementLevel(s);
}

void Indenter::ResetStatement(Scope &s)
{
    s.inStatement = false;
    s.tokenCount = 0;
    s.first = std::string_view();
    s.awaitingCondition = false;
    s.conditionOpen = false;
    s.sawAssign = s.sawClassKey = s.sawEnum = s.sawTopParen = false;
    s.isTemplate = false;
    s.angles = 0;
    s.templateHeaderClosed = false;
}

void Indenter::EndStatement(Scope &s)
{
    s.completed = std::move(s.bodies);
    s.bodies.clear();
    s.justIntroduced = false;
    ResetStatement(s);
}

void Indenter::PushBody(Scope &s, Body body)
{
    s.bodies.push_back(body);
    s.justIntroduced = true;
    ResetStatement(s);
}

void Indenter::StartStatement(Scope &s, std::string_view word)
{
    if (word == "else") {
        // The else belongs to the innermost if that the last statement
        // ended; the bodies around that if are open again.
        for (size_t i = s.completed.size(); i-- > 0;) {
            if (s.completed[i].isIf) {
                s.bodies = std::move(s.completed);
                s.bodies.resize(i);
                break;
            }
        }
        s.completed.clear();
        return;
    }
    // "else if": the if takes the place of the else's body.
    if (word == "if" && s.justIntroduced && !s.bodies.empty() && !s.bodies.back().isIf &&
        !s.bodies.back().isSwitch && s.previous == "else")
        s.bodies.pop_back();
    s.completed.clear();
    s.justIntroduced = false;
    s.inStatement = true;
    s.first = word;
    if (word == "if" || word == "for" || word == "while" || word == "switch") {
        s.awaitingCondition = true;
        s.conditionKeyword = word;
    }
    if (word == "template")
        s.isTemplate = true;
}

void Indenter::OpenBrace(int lineLevel, bool lineIsContinuation)
{
    Scope &s = scopes_.back();
    Scope child;
    const std::string_view p = s.previous;
    const int from = lineIsContinuation ? StatementLevel(s) : lineLevel;
    child.level = std::min(kMaxLevel, from + 1);
    if (s.justIntroduced && !s.bodies.empty() && s.parens == 0) {
        child.isBodyBlock = true;
        child.ownerBody = s.bodies.back();
        child.kind = child.ownerBody.isSwitch ? ScopeKind::Switch : ScopeKind::Code;
        s.bodies.pop_back();
        s.justIntroduced = false;
    } else if (s.kind == ScopeKind::List || s.sawEnum || p == "=" || p == "," || p == "(" || p == "[" ||
               p == "{" || p == "return" || p == "?") {
        child.kind = ScopeKind::List;
        child.endsParentStatement = false;
    } else if (s.sawClassKey && !s.sawTopParen && !s.sawAssign && s.parens == 0) {
        child.kind = ScopeKind::Class;
        child.endsParentStatement = false;
    } else {
        child.kind = ScopeKind::Code;
        child.endsParentStatement = s.parens == 0 && !s.sawAssign;
    }
    if (!s.inStatement && !child.isBodyBlock) {
        s.inStatement = true;  // a block on its own is a statement
        s.completed.clear();
    }
    scopes_.push_back(std::move(child));
}

void Indenter::CloseBrace()
{
    if (scopes_.size() < 2)
        return;  // unbalanced: nothing to close
    Scope child = std::move(scopes_.back());
    scopes_.pop_back();
    Scope &s = scopes_.back();
    s.previous = "}";
    if (child.isBodyBlock) {
        s.bodies.push_back(child.ownerBody);
        EndStatement(s);
    } else if (child.endsParentStatement) {
        EndStatement(s);
    }
}

// Whether the ":" just read ends a label: a case or default label in a
// switch, an access specifier in a class, a goto label in code.
static bool IsLabelColon(const Scope &s)
{
    if (s.kind == ScopeKind::Switch && (s.first == "case" || (s.first == "default" && s.tokenCount == 2)))
        return true;
    if (s.tokenCount != 2)
        return false;
    if (s.kind == ScopeKind::Class)
        return true;
    return s.kind != ScopeKind::List && !IsKeyword(s.first);
}

void Indenter::Feed(const Token &token, int lineLevel, bool lineIsContinuation)
{
    const std::string_view t = token.text;
    if (t == "{") {
        OpenBrace(lineLevel, lineIsContinuation);
        return;
    }
    if (t == "}") {
        CloseBrace();
        return;
    }
    Scope &s = scopes_.back();
    if (!s.inStatement)
        StartStatement(s, t);
    if (t == "else" && !s.inStatement) {
        PushBody(s, Body{});
        s.previous = t;
        return;
    }
    if (t == "do" && s.tokenCount == 0) {
        PushBody(s, Body{});
        s.previous = t;
        return;
    }
    ++s.tokenCount;

    if (t == "(" || t == "[") {
        if (t == "(" && s.parens == 0) {
            s.sawTopParen = true;
            if (s.awaitingCondition) {
                s.awaitingCondition = false;
                s.conditionOpen = true;
            }
        }
        ++s.parens;
    } else if (t == ")" || t == "]") {
        if (s.parens > 0)
            --s.parens;
        if (s.parens == 0 && s.conditionOpen && t == ")") {
            const bool isSwitch = s.conditionKeyword == "switch";
            PushBody(s, Body{s.conditionKeyword == "if", isSwitch});
            s.previous = t;
            return;
        }
    } else if (s.parens == 0) {
        if (t == ";") {
            EndStatement(s);
        } else if (t == "," && s.kind == ScopeKind::List) {
            ResetStatement(s);
        } else if (t == ":" && IsLabelColon(s)) {
            ResetStatement(s);
        } else if (t == "=") {
            s.sawAssign = true;
        } else if ((t == "class" || t == "struct" || t == "union") && s.angles == 0) {
            s.sawClassKey = true;
        } else if (t == "enum") {
            s.sawEnum = true;
        } else if (s.isTemplate && (t == "<" || t == ">" || t == ">>")) {
            const int before = s.angles;
            s.angles += t == "<" ? 1 : (t == ">" ? -1 : -2);
            s.angles = std::max(0, s.angles);
            s.templateHeaderClosed = before > 0 && s.angles == 0;
            s.previous = t;
            return;
        }
    }
    s.templateHeaderClosed = false;
    s.previous = t;
}

std::string Indenter::Run(std::string_view text)
{
    out_.reserve(text.size() + text.size() / 8);
    LexerState lexer;
    LineTokens line;
    int commentShift = 0;  // columns that a block comment's inner lines move by

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool hasNewline = end != std::string_view::npos;
        if (!hasNewline)
            end = text.size();
        const std::string_view whole = text.substr(start, end - start);
        start = hasNewline ? end + 1 : end;

        const bool keepWhole = lexer.continued || lexer.mode == Mode::RawString || lexer.mode == Mode::String;
        const bool inComment = lexer.mode == Mode::BlockComment;
        size_t blanks = 0;
        while (blanks < whole.size() && (whole[blanks] == ' ' || whole[blanks] == '\t'))
            ++blanks;
        const std::string_view rest = whole.substr(blanks);

        LexLine(rest, lexer, line);
        int tokensLevel = 0;
        bool tokensContinue = scopes_.back().inStatement;
        if (keepWhole) {
            out_.append(whole.data(), blanks);
            commentShift = 0;
            tokensLevel = StatementLevel(scopes_.back());
        } else if (!line.hasContent) {
            // A blank line keeps only its line end.
        } else if (inComment) {
            Indent(std::max(0, Columns(whole.substr(0, blanks)) + commentShift));
            tokensLevel = Level(line.tokens);
        } else {
            if (!line.startsDirective) {
                tokensLevel = std::min(kMaxLevel, Level(line.tokens));
                tokensContinue = tokensContinue && !line.tokens.empty() && line.tokens[0].text != "{" &&
                                 line.tokens[0].text != "}";
            }
            Indent(tokensLevel * style_.indentWidth);
            commentShift = tokensLevel * style_.indentWidth - Columns(whole.substr(0, blanks));
        }
        for (const Token &token : line.tokens)
            Feed(token, tokensLevel, tokensContinue);
        out_.append(rest.data(), rest.size());
        if (hasNewline)
            out_ += '\n';
    }
    return std::move(out_);
}

} // namespace

std::string Reindent(std::string_view text, const Style &style)
{
    Indenter indenter(style);
    return indenter.Run(text);
}

} // namespace windent
