// The column a line goes to, from the nesting it begins in and its first
// tokens, and the columns that its text reaches.
#include "indent_state.h"

#include <cstdlib>

namespace windent {

namespace {

// Whether a declaration's line that ends with `last` may end its type.
bool EndsType(Tok last)
{
    switch (last) {
    case Tok::Word: case Tok::Star: case Tok::Amp: case Tok::Greater: case Tok::Shift: case Tok::Int:
    case Tok::Char: case Tok::Void: case Tok::Long: case Tok::Short: case Tok::Unsigned: case Tok::Signed:
    case Tok::Float: case Tok::Double: case Tok::Bool: case Tok::Const: case Tok::Auto:
        return true;
    default:
        return false;
    }
}

} // namespace

int Reindenter::State::Columns(std::string_view text, int from) const
{
    int columns = from;
    const char *p = text.data();
    const char *const end = p + text.size();
    // Eight bytes at a time while they are ASCII without a tab: a column each.
    const uint64_t kHigh = 0x8080808080808080u;
    const uint64_t kLow = 0x7F7F7F7F7F7F7F7Fu;
    const uint64_t kTabs = 0x0909090909090909u;
    // Past any column a line can be put at, counting on only risks overflow.
    const int kEnough = 1 << 30;
    while (end - p >= 8 && columns < kEnough) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t x = word ^ kTabs;  // a zero byte where a tab was
        const uint64_t nonzero = ((x & kLow) + kLow) | x;
        if ((word & kHigh) != 0 || (nonzero & kHigh) != kHigh)
            break;
        columns += 8;
        p += 8;
    }
    for (; p < end && columns < kEnough; ++p) {
        const char c = *p;
        if (c == '\t')
            columns = (columns / tabWidth_ + 1) * tabWidth_;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)  // not inside a UTF-8 character
            ++columns;
    }
    // Exactly the limit once past it, so that blanks counted in parts
    // come to what they would counted at once.
    return std::min(columns, kEnough);
}

inline int Reindenter::State::ElseColumn(const Scope &s) const
{
    for (int i = std::min(s.completedCount, kBodySlots); i-- > 0;)
        if (s.completed[i].isIf)
            return Clamp(s.base + i * unit_);
    return StatementColumn(s);
}

// Whether the line goes on with a declaration at file level with the
// function's name, as in "static int\nname(void)".
inline bool Reindenter::State::FunctionNameLine(const Scope &s, const LineStart &start) const
{
    // A member function's name too, in a class (libstdc++), on the line
    // after its type: not a data member's, nor a declarator after a comma.
    if ((!s.topLevel || s.kind != ScopeKind::Code) && s.kind != ScopeKind::Class)
        return false;
    if (s.kind == ScopeKind::Class &&
        (!EndsType(s.previous) || !(start.t1 == Tok::LParen || start.t1 == Tok::Scope || start.t0 == Tok::Operator ||
                                    start.t0 == Tok::Tilde)))
        return false;
    // Nor after an array's declarator, which ends no return type: what
    // follows it goes on with it ("char e_msg[]\n\tINIT(= \"x\");", vim's).
    // An attribute's brackets do ("[[nodiscard]]\npath absolute(...)").
    // An attribute's parentheses do not, where the name and its own
    // parameters follow ("static void LIBXML_ATTR_FORMAT(4,0)\nf(int a)"),
    // though another attribute may ("__nonnull ((1))", "__wur (x)").
    const bool afterAttribute = s.attributeParens &&
                                (s.previous == Tok::RParen || s.previous == Tok::Star || s.previous == Tok::Amp) &&
                                start.t0 == Tok::Word && start.t1 == Tok::LParen && start.t2 != Tok::LParen &&
                                start.t2 != Tok::Literal;
    // Nor inside a class's template arguments or base list, which go on as
    // any continued line does ("struct is_iterator<\n    It, T,"); after
    // its body, or its key alone ("struct\nname {"), a name stays as a
    // function's does.
    const Tok p = s.previous;
    const bool classHead = s.sawClassKey && s.kind == ScopeKind::Code && p != Tok::RBrace && p != Tok::Struct &&
                           p != Tok::Class && p != Tok::Union && p != Tok::Enum &&
                           (!EndsType(p) || p == Tok::Greater || p == Tok::Shift);
    if (s.bodyCount > 0 || s.sawAssign || (s.sawTopParen && !afterAttribute) ||
        (s.previous == Tok::RBracket && s.first != Tok::LBracket) || classHead)
        return false;
    switch (start.t0) {
    case Tok::Word: case Tok::Operator: case Tok::Star: case Tok::Amp: case Tok::Tilde: case Tok::Scope:
        return true;
    // After a line of specifiers alone ("static\nvoid *f(void)"), the
    // return type goes on at the declaration's level too.
    case Tok::Void: case Tok::Int: case Tok::Char: case Tok::Long: case Tok::Short: case Tok::Unsigned:
    case Tok::Signed: case Tok::Float: case Tok::Double: case Tok::Bool: case Tok::Const:
        return s.previous == Tok::Static || s.previous == Tok::Inline || s.previous == Tok::Extern ||
               s.previous == Tok::Constexpr;
    default:
        return false;
    }
}

// Such a line stays at the declaration's level where the style has it.
inline bool Reindenter::State::FlatContinuation(const Scope &s, const LineStart &start) const
{
    return FunctionNameLine(s, start) && FunctionNameFlat();
}

// How a long call or condition is lined up is more often its author's
// choice than any rule's: a continued line that already sits deeper than
// its statement's first line, and not past the end of the line before it,
// stays where it is. What a rule puts at its statement's level (a closing
// parenthesis, a function's name) is not a continued line.
// A statement moved as a whole (code pasted at another depth) takes its
// continued lines along: a line that does not line up where it is may
// where its statement's first line moved it, with the line before or a
// parenthesis there; a level or two in from the statement is where any
// stray line may stand.
// A line indented with a tab in a text of spaces, no tab's width given,
// was not lined up as the text's own lines are (code pasted from
// elsewhere): that it happens to line up with something keeps it nowhere.
int Reindenter::State::KeptContinuation(const Scope &s, const LineStart &start, int was, std::string_view rest,
                                         int computed, std::string_view blanks) const
{
    if (!s.inStatement || overflow_ > 0 || start.t0 == Tok::RBrace || (start.t0 == Tok::LBrace && s.parens == 0))
        return -1;
    if (s.parens - start.closers <= 0 && (start.closers > 0 || s.templateHeaderClosed))
        return -1;
    // A function's name that goes on as a continued line may stand
    // further in by hand, as wide as its return type: libxml2's headers
    // set every name at one column ("XMLPUBFUN int XMLCALL\n\t\t    name").
    if (s.parens == 0 && FunctionNameLine(s, start))
        return !FunctionNameFlat() && was > s.startColumn && was <= previousEnd_ ? was : -1;
    // A file-level initialiser's text may go on at the declaration's
    // level, a translation macro's too ("N_(\"...\""), and so may the ";"
    // that ends it.
    if (was == s.startColumn && s.topLevel && s.sawAssign && s.parens == 0 &&
        (start.t0 == Tok::Literal || start.t0 == Tok::Semicolon ||
         (start.t0 == Tok::Word && start.t1 == Tok::LParen && start.t2 == Tok::Literal)))
        return was;
    // A constructor's initialisers may begin at its own column ("A(int
    // x)\n: a(x)", as libstdc++ has them), though not at column 0, where a
    // text stripped of its blanks has every line.
    if (was == s.startColumn && was > 0 && start.t0 == Tok::Colon && s.parens == 0 && s.sawTopParen &&
        !s.sawQuestion && !s.sawClassKey && s.kind != ScopeKind::Switch)
        return was;
    // So may the next declarator of a list of them with their values
    // ("static const float\na = 1.0,\nb = 2.0;", as fdlibm has them).
    if (was == s.startColumn && s.topLevel && s.sawAssign && s.parens == 0 && s.previous == Tok::Comma &&
        start.t0 == Tok::Word && start.t1 == Tok::Assign)
        return was;
    // Text that goes on at column 0 inside a function, a usage message's
    // say, reads there as it prints: from the line after the statement's
    // first, which stands further in and stays so (in a text that stands
    // at column 0 throughout, nothing was placed by hand).
    if (was == 0 && start.t0 == Tok::Literal && (s.parens > 0 || s.sawAssign) && s.startWas > 0 &&
        s.startColumn > 0 && (previousColumn_ == 0 || previousColumn_ == s.startColumn))
        return was;
    const bool foreignTab = blanks.find('\t') != std::string_view::npos && !Tabs() && values_.tabWidth == 0 &&
                            !values_.keepBlanks;
    if (was > s.startColumn && was <= std::min(previousEnd_, maxColumn_) && !foreignTab &&
        (LinedUp(s, was) ||
         // A conditional's "?" that begins its line may go in by a
         // continuation from where its condition begins on the line
         // before (clang-format's "x = a\n        ? b"), or inside a
         // parenthesis from where what follows it begins; so may a member
         // called on an operand ("auto out = std::get<N>(f)\n .format(x)").
         ((start.t0 == Tok::Question || start.t0 == Tok::Dot || start.t0 == Tok::Arrow) &&
          (UnderTheLineBefore(was - Continuation(), Under::Operand) ||
           (s.parens > 0 && s.parens <= kParenSlots && was - Continuation() == ParenSlotColumn(s, s.parens - 1))))))
        return was;
    // A file-level declaration's attributes on a line of their own after
    // its parameters ("extern int atoi (const char *__nptr)" then
    // "     __THROW __wur;"), which GNU's headers set five columns in.
    if (s.topLevel && s.parens == 0 && s.sawTopParen && !s.sawAssign && s.previous == Tok::RParen &&
        start.t0 == Tok::Word && was > s.startColumn && was <= previousEnd_)
        return was;
    const int moved = was + s.startColumn - s.startWas;
    if (!foreignTab && moved != was && moved > s.startColumn && moved <= std::min(previousEnd_, maxColumn_) && LinedUp(s, moved, false))
        return moved;
    // Vim's continued lines are set to end at the right margin, wherever
    // that puts their start, most often far from where a rule would. One
    // within a few columns of there may be a line that fills its text,
    // moved by an edit: it goes there. A line that long in bytes may be
    // read in pieces, which could not tell.
    if (was > s.startColumn && std::abs(was - computed) > kMarginSlack && rest.size() < kPreviousBytes) {
        const size_t last = rest.find_last_not_of(" \t\r");
        const int end = last == std::string_view::npos ? was : Columns(rest.substr(0, last + 1), was);
        if (end == kMarginEnd || end == kMarginEnd - 1)
            return was;
    }
    return -1;
}

// A table's item continued on a line of its own, lined up by hand with
// what follows a parenthesis or a brace on the line before
// ("{ name(\"a\"), offset,\n         handler }"), or with the line before
// when that one was. Rows of numbers that happen to line up with the row
// before do not count.
bool Reindenter::State::ListItemLinedUp(const Scope &s, const LineStart &start, int was) const
{
    return BeginsAnItem(s) && overflow_ == 0 && !start.empty && start.t0 != Tok::LBrace &&
           start.t0 != Tok::RBrace && was <= previousEnd_ && UnderTheLineBefore(was, Under::Item);
}

bool Reindenter::State::GotoLabel(const Scope &s, const LineStart &start)
{
    return !start.empty && !s.inStatement && start.t1 == Tok::Colon && IsWord(start.t0) && !IsKeyword(start.t0) &&
           (s.kind == ScopeKind::Code || s.kind == ScopeKind::Switch);
}

// Projects put goto labels at column 0, one column in, at their
// statements' level or half or a whole level out of it: a label already
// at one of those stays.
bool Reindenter::State::GotoLabelKept(const Scope &s, const LineStart &start, int was) const
{
    if (!GotoLabel(s, start))
        return false;
    const int level = StatementColumn(s);
    return was == 1 || was == level || was == level - unit_ || (unit_ >= 2 && was == level - unit_ / 2);
}

// Code commented out is often kept lined up with the code around it, its
// comment opener standing out to the left: such a line stays as it is.
// Not a documentation comment ("/** Formats", "/// Formats"), whose text
// may line up by chance: "/** " is as wide as a level of four.
bool Reindenter::State::CommentedOutCode(std::string_view rest, int was, int column) const
{
    if (was >= column || rest.size() < 3 || !OpensComment(rest) || rest[2] == rest[1])
        return false;
    const size_t text = rest.find_first_not_of(" \t", 2);
    return text != std::string_view::npos && Columns(rest.substr(0, text), was) == column && KeepContinued();
}

// A directive commented out at column 0 ("/* #define X */", "//#endif")
// stays where directives go, when they go to column 0.
bool Reindenter::State::CommentedOutDirective(std::string_view rest, int was) const
{
    if (was != 0 || rest.size() < 4 || !OpensComment(rest))
        return false;
    const size_t hash = rest.find_first_not_of(" \t", 2);
    if (hash == std::string_view::npos || rest[hash] != '#')
        return false;
    const size_t name = rest.find_first_not_of(" \t", hash + 1);
    return name != std::string_view::npos && rest[name] >= 'a' && rest[name] <= 'z' && !KeepPreprocessor() &&
           KeepContinued();
}

// A comment at the column of case labels, between statements, heads the
// next case: "// Errors:" before a group of cases.
bool Reindenter::State::CommentHeadsALabel(const Scope &s, std::string_view rest, int was) const
{
    return s.kind == ScopeKind::Switch && !s.inStatement && overflow_ == 0 && was == s.labelColumn &&
           OpensComment(rest) && KeepContinued();
}

// Whether a column lines up with something: one or two levels or
// continuations from the statement's start (where `byLevels`), an open
// parenthesis (or a continuation from it after an operator), a
// continuation from the name a call's parenthesis follows, or a token of
// the line before. A line given a stray indentation seldom does, and is
// put where the settings say.
inline bool Reindenter::State::LinedUp(const Scope &s, int was, bool byLevels) const
{
    const int from = s.startColumn;
    for (int k = 1; k <= 2 && byLevels; ++k)
        if (was == from + k * unit_ || was == from + k * Continuation())
            return true;
    // An expression broken after an operator goes on a continuation in.
    const Tok p = s.previous;
    const bool afterOperator = p == Tok::Binary || p == Tok::Assign || p == Tok::Question || p == Tok::Colon ||
                               p == Tok::Shift || p == Tok::Less || p == Tok::Greater || p == Tok::Amp ||
                               p == Tok::Star || p == Tok::Not;
    // So does one inside a parenthesis that ended its line, from where
    // what follows an outer one begins ("decltype(f().format(" then the
    // arguments four in from "f").
    const bool openAtEnd = s.parens > 1 && s.parens <= kParenSlots && s.parenAligned[s.parens - 1] < 0;
    for (int open = 1; open <= std::min(s.parens, kParenSlots); ++open) {
        const int column = ParenSlotColumn(s, open - 1);
        if (was == column || ((afterOperator || (openAtEnd && open < s.parens)) && was == column + Continuation()) ||
            (s.calleeColumn[open - 1] >= 0 && was == s.calleeColumn[open - 1] + Continuation()))
            return true;
    }
    return UnderTheLineBefore(was);
}

namespace {

// Inside a qualified name or a member access.
bool Qualifies(Tok t) { return t == Tok::Scope || t == Tok::Dot || t == Tok::Arrow; }

// Whether the token after `before` begins an operand of its own: a
// value after "=" or "return", an argument after "(" or ",", a branch of
// a conditional after "?" or ":".
bool BeginsOperand(Tok before)
{
    return before == Tok::Assign || before == Tok::Return || before == Tok::LParen || before == Tok::Comma ||
           before == Tok::Question || before == Tok::Colon;
}

} // namespace

bool Reindenter::State::UnderTheLineBefore(int was, Under what) const
{
    if (was < previousColumn_)
        return false;
    const char *const previousText = PreviousText();
    int column = previousColumn_;
    size_t at = 0;
    for (size_t i = 0; i < previousTokens_; ++i) {
        // No line lines up with the middle of a qualified name or a
        // member access ("A::B", "a.b").
        const Tok t = previousIds_[i];
        if (Qualifies(t) || (i > 0 && Qualifies(previousIds_[i - 1])))
            continue;
        if (what == Under::Item && !(i > 0 ? previousIds_[i - 1] == Tok::LParen || previousIds_[i - 1] == Tok::LBrace
                                          : previousItem_))
            continue;
        if (what == Under::Operand && i > 0 && !BeginsOperand(previousIds_[i - 1]))
            continue;
        column = Columns(std::string_view(previousText + at, previousOffsets_[i] - at), column);
        at = previousOffsets_[i];
        if (column == was)
            return true;
    }
    return false;
}

// The column of a line from the state before it and its first tokens.
int Reindenter::State::Column(const LineStart &start) const
{
    const Scope &s = scopes_.back();
    if (start.empty)
        return s.inStatement && s.parens > 0 ? ParenColumn(s, s.parens) : StatementColumn(s);
    const Tok t0 = start.t0;
    if (t0 == Tok::RBrace && overflow_ > 0)
        return StatementColumn(s);
    // A line of closing braces alone stands where the last one's block
    // closes: exiv2's "}}" after two namespaces, lz4's "}   }   }".
    if (t0 == Tok::RBrace && start.braces > 1 && scopes_.size() > static_cast<size_t>(start.braces))
        return scopes_[scopes_.size() - start.braces].closeColumn;
    if (t0 == Tok::RBrace && scopes_.size() > 1)
        return s.closeColumn;
    if (t0 == Tok::LBrace && s.parens == 0) {
        if (s.afterCaseLabel)  // a case's block
            return s.labelColumn + (GnuBraces() || IndentCaseBlocks() ? unit_ : 0);
        if (s.justIntroduced && s.bodyCount > 0)
            return StatementColumn(s) - unit_ + (GnuBraces() ? unit_ : 0);
        // A macro that opens a block ("TRY_CATCH\n{"), as a statement's
        // head does: GNU code moves its brace in.
        if (start.afterMacro)
            return StatementColumn(s) + (GnuBraces() ? unit_ : 0);
        // Some GNU code also moves in the braces of a structure or an
        // initialiser at file level, though never a function's.
        const bool gnuData = s.topLevel && s.inStatement && !s.sawTopParen &&
                             (s.sawClassKey || s.sawEnum || s.sawAssign) && GnuDataBraces(s.sawAssign);
        // Inside a function, GNU code moves in an initialiser's brace on
        // the line after its "=" as it does a statement's.
        const bool gnuLocal = !s.topLevel && s.inStatement && s.previous == Tok::Assign && GnuBraces();
        return StatementColumn(s) + (gnuData || gnuLocal ? unit_ : 0);
    }
    if (s.inStatement) {
        const int open = std::max(0, s.parens - start.closers);
        const bool branch = start.t0 == Tok::Question || start.t0 == Tok::Colon;  // a conditional's
        if (open > 0) {
            // Under what follows the parenthesis, a conditional's branches
            // go a continuation in from it, as from an operand.
            const int column = ParenColumn(s, open);
            const int aligned = s.parenAligned[std::min(open, kParenSlots) - 1];
            if (branch && aligned >= 0 && column == aligned && AlignOperands(false))
                return Clamp(column + Continuation());
            return column;
        }
        if (s.templateHeaderClosed && start.closers == 0)
            return StatementColumn(s) + (IndentTemplateDeclarations() ? unit_ : 0);
        // A list's item after a comma that begins its line ("    , RS_MOPEN"
        // in vim's enums) stands where the items do.
        if (s.kind == ScopeKind::List && start.t0 == Tok::Comma && start.closers == 0)
            return StatementColumn(s);
        if (start.closers > 0 || FlatContinuation(s, start))
            return StatementColumn(s);
        // No statement begins with a number: such text is a table's rows
        // that another file includes inside its braces (musl's locale
        // tables). Its rows go on under its first, or stay where kept.
        if (s.topLevel && s.kind == ScopeKind::Code && s.first == Tok::Number)
            return s.startColumn;
        // "    : a(x)\n    , b(y)": a comma that begins the line goes under
        // the colon, so that the names line up.
        if (s.initColumn >= 0 && start.t0 == Tok::Comma && s.colonColumn >= 0)
            return s.colonColumn;
        if (s.initColumn >= 0 && start.t0 != Tok::Colon)
            return s.initColumn;
        // "x = a +\n    b", "return a &&\n       b": under the operand;
        // a conditional's branches a continuation in from it.
        if (s.operandColumn >= 0 && AlignOperands(OperatorFirst(start.t0)))
            return Clamp(s.operandColumn + (branch ? Continuation() : 0));
        return StatementColumn(s) + Continuation();
    }
    if (t0 == Tok::Else)
        return ElseColumn(s);
    const bool label = !start.empty && ((start.t1 == Tok::Colon && IsWord(t0)) ||
                                        (IsAccessKeyword(t0) && start.t1 == Tok::Word && start.t2 == Tok::Colon));
    if (GotoLabel(s, start))
        return 0;
    if (s.kind == ScopeKind::Switch && (t0 == Tok::Case || t0 == Tok::Default))
        return s.labelColumn;
    // A class's access specifiers are placed from its brace when one comes,
    // so that a class without one reads no setting for them.
    if (s.kind == ScopeKind::Class && label)
        return Clamp(s.closeColumn + AccessOffset());
    return StatementColumn(s);
}

} // namespace windent
