// Preprocessor lines: the nesting that a conditional's branches restore,
// and where a directive's continued lines go.
#include "indent_state.h"

namespace windent {

namespace {

enum class Directive { Other, If, Else, Endif };

// "#if 0", perhaps with a comment after it.
bool NeverTaken(std::string_view rest)
{
    const DirectiveName name = FindDirectiveName(rest);
    if (rest.substr(name.begin, name.end - name.begin) != "if" || rest.substr(name.after, 1) != "0")
        return false;
    const std::string_view after = rest.substr(name.after + 1);
    const size_t next = after.find_first_not_of(" \t\r");
    return next == std::string_view::npos || after.substr(next, 2) == "/*" || after.substr(next, 2) == "//";
}

Directive DirectiveKind(std::string_view rest)
{
    const DirectiveName name = FindDirectiveName(rest);
    const std::string_view word = rest.substr(name.begin, name.end - name.begin);
    if (word == "if" || word == "ifdef" || word == "ifndef")
        return Directive::If;
    if (word == "else" || word == "elif" || word == "elifdef" || word == "elifndef")
        return Directive::Else;
    if (word == "endif")
        return Directive::Endif;
    return Directive::Other;
}

} // namespace

void Reindenter::State::Preprocessor(std::string_view rest)
{
    const Directive kind = DirectiveKind(rest);
    afterConditional_ = kind == Directive::If || kind == Directive::Else;
    // "else\n#endif\n#if B\nif (b) {": the statement comes after the
    // else's conditional still, with another of its own.
    afterEndif_ = kind == Directive::Endif || (afterEndif_ && kind == Directive::If);
    switch (kind) {
    case Directive::If:
        if (conditionals_.size() < kMaxConditionals) {
            // Zeroed first, its padding too: counts compare them byte for byte.
            Conditional c = Conditional();
            c.depth = scopes_.size();
            c.overflow = overflow_;
            c.top = scopes_.back();
            c.dead = NeverTaken(rest);
            conditionals_.push_back(c);
        } else {
            ++conditionalOverflow_;
        }
        break;
    case Directive::Else:
        // Each branch starts from the nesting the conditional began with,
        // so that a brace opened in both branches counts once.
        if (conditionalOverflow_ == 0 && !conditionals_.empty()) {
            RestoreNesting(conditionals_.back());
            conditionals_.back().dead = false;
        }
        break;
    case Directive::Endif:
        if (conditionalOverflow_ > 0) {
            --conditionalOverflow_;
        } else if (!conditionals_.empty()) {
            // What "#if 0" opened or closed is not there after it.
            if (conditionals_.back().dead)
                RestoreNesting(conditionals_.back());
            conditionals_.pop_back();
        }
        break;
    case Directive::Other:
        break;
    }
}

void Reindenter::State::RestoreNesting(const Conditional &c)
{
    if (scopes_.size() > c.depth)
        scopes_.resize(c.depth);
    while (scopes_.size() < c.depth)
        scopes_.push_back(c.top);
    scopes_.back() = c.top;
    alignWaiting_ = true;
    overflow_ = c.overflow;
}

// Follows a directive's text far enough to place its continued lines: a
// condition goes on where an #if's starts, inside an open parenthesis
// under what follows it, and a macro's body a level in, and a level more
// inside each open brace but those open at the end of its first line;
// both further in by the blanks that nest the directive after its "#".
void Reindenter::State::ScanDirective(std::string_view text, int column, bool first, bool resume)
{
    size_t i = 0;
    if (!resume) {
        scanQuote_ = 0;
        scanEscape_ = scanSlash_ = scanComment_ = scanStar_ = scanDone_ = false;
    }
    if (!first && !resume) {
        directive_.onFirstLine = false;
        directive_.bodies = DirectiveBodies(text);
        if (directive_.parens == 0) {
            directive_.head = false;
            // "} else" and "else if (x)" too, the latter a head like an if.
            const size_t word = text.empty() || text[0] != '}' ? 0 : text.find_first_not_of(" \t", 1);
            if (word != std::string_view::npos) {
                const size_t end = WordEnd(text, word);
                const std::string_view name = text.substr(word, end - word);
                const size_t after = std::min(text.size(), text.find_first_not_of(" \t", end));
                const bool elseIf = name == "else" && text.substr(after, WordEnd(text, after) - after) == "if";
                directive_.elseOrDo = (name == "else" && !elseIf) || name == "do";
                directive_.head = name == "else" || name == "do" || name == "if" || name == "for" ||
                                  name == "while" || name == "switch";
            }
        }
    }
    if (first && !resume) {
        directive_.parens = directive_.braces = directive_.firstBraces = 0;
        directive_.onFirstLine = true;
        directive_.condition = -1;
        directive_.bodies = directive_.next = 0;
        directive_.head = directive_.elseOrDo = false;
        directive_.bodyBegun = directive_.flatBody = false;
        const DirectiveName found = FindDirectiveName(text);
        const size_t word = found.begin;
        const std::string_view name = text.substr(word, found.end - word);
        i = found.after;
        // Directives nested by blanks after the "#" nest their text too.
        const int nested = Columns(text.substr(1, word - 1), column + 1) - column - 1;
        directive_.column = column + nested;
        // A condition goes on where an #if's would start, #elif's too.
        if (DirectiveKind(text) != Directive::Other && name != "else" && name != "endif" && i < text.size() &&
            text[i] != '\\')
            directive_.condition = Clamp(directive_.column + 4);
    }
    // Columns are counted only as far as an open parenthesis needs them.
    int at = column;
    size_t counted = 0;
    for (; i < text.size() && !scanDone_; ++i) {
        const char c = text[i];
        if (scanQuote_ != 0) {
            // A literal's text does not count.
            if (scanEscape_)
                scanEscape_ = false;
            else if (c == '\\')
                scanEscape_ = true;
            else if (c == scanQuote_)
                scanQuote_ = 0;
            continue;
        }
        if (scanComment_) {
            // A comment that ends on the line is passed over ("(type, \\"
            // then "/* unused */ size)"), in whatever pieces the line is
            // read; nothing after one that does not end counts.
            if (scanStar_ && c == '/')
                scanComment_ = false;
            scanStar_ = c == '*';
            continue;
        }
        if (scanSlash_) {
            scanSlash_ = false;
            if (c == '*') {
                scanComment_ = true;
                scanStar_ = false;
                continue;
            }
            if (c == '/') {  // a line comment
                scanDone_ = true;
                break;
            }
        }
        if (c != ' ' && c != '\t' && c != '\\' && c != '\r' && c != '/')
            directive_.last = c;
        if (c == '"' || c == '\'') {
            scanQuote_ = c;
        } else if (c == '/') {
            scanSlash_ = true;
        } else if (c == '(') {
            at = Columns(text.substr(counted, i - counted), at);
            counted = i;
            if (directive_.parens < kDirectiveParens)
                directive_.parenColumn[directive_.parens] = Clamp(at + 1);
            ++directive_.parens;
        } else if (c == ')') {
            directive_.parens = std::max(0, directive_.parens - 1);
        } else if (c == '{') {
            ++directive_.braces;
        } else if (c == '}') {
            directive_.braces = std::max(0, directive_.braces - 1);
        }
    }
    if (directive_.onFirstLine)
        directive_.firstBraces = directive_.braces;
    // As far as the line has been read: its last piece decides.
    const char last = directive_.last;
    if (directive_.onFirstLine || last == ';' || last == '{' || last == '}')
        directive_.next = 0;
    else if (directive_.parens == 0 && directive_.head && (directive_.elseOrDo || last == ')'))
        directive_.next = directive_.bodies + 1;
    else
        directive_.next = directive_.bodies;
}

int Reindenter::State::DirectiveLineColumn(std::string_view rest) const
{
    if (directive_.parens > 0)
        return directive_.parenColumn[std::min(directive_.parens, kDirectiveParens) - 1];
    if (directive_.condition >= 0)
        return directive_.condition;
    const int braces = directive_.braces - (!rest.empty() && rest[0] == '}' ? 1 : 0);
    // A brace open at the end of the directive's own line begins the
    // macro's body, as a function's brace does ("#define F(x) do { \\"):
    // that body goes a level in, and the brace that closes it at the
    // directive's column.
    if (braces < directive_.firstBraces)
        return directive_.column;
    return directive_.column + unit_ * (1 + braces - directive_.firstBraces + DirectiveBodies(rest));
}

int Reindenter::State::DirectiveBodies(std::string_view rest) const
{
    // A brace that begins its line stands where the statement that it is
    // the body of does.
    return !rest.empty() && rest[0] == '{' ? std::max(0, directive_.next - 1) : directive_.next;
}

} // namespace windent
