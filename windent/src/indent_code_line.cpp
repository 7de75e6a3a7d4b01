// A line of code: its column, from its first tokens and the lines before
// it, and what the next lines may line up with.
#include "indent_state.h"

namespace windent {

namespace {

// Whether a line that begins with `t` in a statement of `s` begins with a
// binary operator (or a "*", or a conditional's "?" or its ":"), whose
// operand follows it.
bool LeadingOperator(const Scope &s, Tok t)
{
    return OperatorFirst(t) || t == Tok::Star || t == Tok::Question || (t == Tok::Colon && s.sawQuestion);
}

// Whether a line begins with a call of a macro named for the case labels
// it expands to, gnulib's way ("case_GETOPT_HELP_CHAR;"): a name that
// begins with "case_", and ";" or "(" after it, not a variable's "=".
bool NamedForLabels(std::string_view rest, const Token *batch, size_t got)
{
    return got >= 2 && (batch[1].id == Tok::Semicolon || batch[1].id == Tok::LParen) && rest.size() > 5 &&
           rest.substr(0, 5) == "case_";
}

} // namespace

// Of a line after which trailing_ was cleared, with a comment at `at`.
void Reindenter::State::NoteTrailingComment(std::string_view rest, size_t at, int was, int column)
{
    // Only where lines may stay, and of a line read whole.
    if (!values_.keepContinued || pieceGoesOn_ || midLine_)
        return;
    const std::string_view before = rest.substr(0, at);
    trailing_.was = Columns(before, was);
    trailing_.now = Columns(before, column);
}

// What a continued line may line up with on the line before: the line
// stays where it is in the input until the piece ends.
void Reindenter::State::RememberLine(std::string_view rest, int column, const Token *batch, size_t got, bool item)
{
    previousEnd_ = column + static_cast<int>(std::min<size_t>(rest.size(), static_cast<size_t>(maxColumn_)));
    previousInPiece_ = rest.data();
    previousCopied_ = false;
    previousLength_ = std::min(rest.size(), kPreviousBytes);
    previousColumn_ = column;
    // The first batch holds the first tokens.
    previousItem_ = item;
    const size_t n = std::min(got, kPreviousTokens);
    const size_t length = previousLength_;
    size_t i = 0;
    for (; i < n && batch[i].offset < length; ++i) {
        previousOffsets_[i] = static_cast<uint16_t>(batch[i].offset);
        previousIds_[i] = batch[i].id;
    }
    previousTokens_ = i;
}

// Where a line that begins a row of a list's numbers stays or goes, or -1
// where the settings put it; `end` is where its first number ends.
inline int Reindenter::State::NumberRowColumn(const Scope &s, const LineStart &start, std::string_view rest,
                                       const Token *batch, size_t got, int was, int column, int *end) const
{
    *end = NumberRowEnd(s, rest, batch, got, was);
    if (*end < 0)
        return -1;
    if (*end == numberRow_.end && numberRow_.depth == scopes_.size() && was + numberRow_.moved >= 0)
        return Clamp(was + numberRow_.moved);
    if (!s.rowsBegun && ((column < was && was - column < std::max(unit_, 4)) ||
                         (start.t0 == Tok::Binary && was == column - 1)))
        return was;
    return -1;
}

// Where the first number of a row of a list's numbers ends, in the input's
// columns ("-12," or "0x1f,"), or -1 when the line begins no such row.
inline int Reindenter::State::NumberRowEnd(const Scope &s, std::string_view rest, const Token *batch, size_t got,
                                    int was) const
{
    if (s.inStatement || s.parens > 0 || overflow_ > 0 || got == 0)
        return -1;
    size_t at = batch[0].offset;
    if (batch[0].id == Tok::Binary && got > 1 && batch[1].id == Tok::Number && batch[1].offset == at + 1 &&
        (rest[at] == '-' || rest[at] == '+'))
        at = batch[1].offset;
    else if (batch[0].id != Tok::Number)
        return -1;
    // No table's number is as long as a word that the start of a line
    // read in pieces may not hold whole: such a line begins no row.
    const size_t start = at;
    while (at < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[at])) || rest[at] == '.' ||
                                rest[at] == '_' || rest[at] == '\''))
        if (++at - start >= kLongWord)
            return -1;
    return Columns(rest.substr(0, at), was);
}

// Of a line that may begin a declaration at file level (CodeLine tells),
// whose first batch of tokens these are: a macro alone on its line at the
// file's own level whose name has a part BEGIN or START ("FT_BEGIN_HEADER",
// "PUGI__NS_BEGIN", "G_BEGIN_DECLS", curl's "UNITTEST_START") begins a block
// of declarations or code, as the "extern \"C\" {", the namespace or the
// function's head it stands for would; one with a part END or STOP ends
// the block that such a macro began.
inline Reindenter::State::MacroBlock Reindenter::State::MacroBlockLine(const Scope &s, std::string_view rest,
                                                                const Token *batch, size_t got) const
{
    if (got != 1 || batch[0].id != Tok::Word)
        return MacroBlock::No;
    bool begins = false;
    bool ends = false;
    size_t part = batch[0].offset;
    for (size_t i = part;; ++i) {
        const char c = i < rest.size() ? rest[i] : ' ';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            continue;
        if (c >= 'a' && c <= 'z')
            return MacroBlock::No;  // a macro's name is in capitals
        const std::string_view word = rest.substr(part, i - part);
        begins = begins || word == "BEGIN" || word == "START";
        ends = ends || word == "END" || word == "STOP";
        if (c != '_')
            break;
        part = i + 1;
    }
    // Only at the file's own level: inside a namespace such a macro
    // (libstdc++'s "_GLIBCXX_BEGIN_NAMESPACE_VERSION") stands at column 0
    // whatever the level of the code around it.
    if (begins && scopes_.size() == 1)
        return MacroBlock::Begins;
    if (ends && s.macroBlock)
        return MacroBlock::Ends;
    return MacroBlock::No;
}

void Reindenter::State::OpenMacroBlock(int column, int was)
{
    Scope child = Scope();  // its padding zeroed too: counts compare scopes byte for byte
    child.macroBlock = true;
    child.macroWas = was;
    child.endsParentStatement = false;
    child.closeColumn = column;
    child.base = Clamp(column + (IndentMacroBlocks() ? unit_ : 0));
    scopes_.push_back(child);
}

// Whether a line that may begin a declaration at file level, whose first
// batch of tokens these are, is a function's return type alone, as "static
// int" or "struct node *" before "find (...)": words and stars only, all of
// them in the batch; a structure's name alone ("struct node" before its
// "{") is not.
bool Reindenter::State::ReturnTypeAlone(const Token *batch, size_t got)
{
    if (got == 0 || got >= kBatch)
        return false;
    bool aggregate = false;
    for (size_t i = 0; i < got; ++i) {
        const Tok t = batch[i].id;
        if (t == Tok::Struct || t == Tok::Union || t == Tok::Enum || t == Tok::Class)
            aggregate = true;
        else if (t == Tok::Typedef || t == Tok::Namespace || t == Tok::Template || t == Tok::Using ||
                 t == Tok::Operator || t == Tok::LoopMacro || (t != Tok::Star && !IsWord(t)))
            return false;
    }
    return !aggregate || batch[got - 1].id == Tok::Star;
}

// Read from what was kept of the line before, all of it.
Reindenter::State::HeadPart Reindenter::State::OldStyleHeadPart(bool open) const
{
    const size_t n = previousTokens_;
    if (n == 0 || n >= kPreviousTokens || previousEnd_ - previousColumn_ >= static_cast<int>(kPreviousBytes))
        return HeadPart::None;
    size_t i = 0;
    if (!open) {
        while (i < n && (IsWord(previousIds_[i]) || previousIds_[i] == Tok::Star))
            ++i;  // the return type and the name
        if (i == 0 || i + 1 >= n || previousIds_[i] != Tok::LParen || previousIds_[i - 1] != Tok::Word)
            return HeadPart::None;
        ++i;
    }
    const size_t names = i;
    for (; i < n; ++i) {
        const bool name = (i - names) % 2 == 0;
        if (previousIds_[i] == (name ? Tok::Word : Tok::Comma))
            continue;
        return !name && previousIds_[i] == Tok::RParen && i + 1 == n ? HeadPart::Closed : HeadPart::None;
    }
    return n > names && previousIds_[n - 1] == Tok::Comma ? HeadPart::Open : HeadPart::None;
}

namespace {

// Whether a line that begins with `t` declares something other than a
// parameter.
bool BeginsADeclarationOfItsOwn(Tok t)
{
    return t == Tok::Static || t == Tok::Extern || t == Tok::Typedef || t == Tok::Inline || t == Tok::Template ||
           t == Tok::Namespace || t == Tok::Using || t == Tok::Class || t == Tok::Virtual || t == Tok::Constexpr;
}

} // namespace

int Reindenter::State::CodeLine(std::string_view whole, size_t blanks, int was, const TrailingComment &before)
{
    const std::string_view rest = whole.substr(blanks);
    // The line's first tokens decide its column: the first two and the
    // closers that lead the line (as many as the first batch holds).
    Token batch[kBatch];
    LineTokens lexer(*this, rest);
    size_t got = lexer.Next(batch, kBatch);
    LineStart start;
    start.empty = got == 0;
    if (got > 0)
        start.t0 = batch[0].id;
    if (got > 1)
        start.t1 = batch[1].id;
    if (got > 2)
        start.t2 = batch[2].id;
    while (start.closers < static_cast<int>(got) &&
           (batch[start.closers].id == Tok::RParen || batch[start.closers].id == Tok::RBracket))
        ++start.closers;
    if (got < kBatch) {
        size_t braces = 0;
        while (braces < got && batch[braces].id == Tok::RBrace)
            ++braces;
        size_t end = braces;
        while (end < got && batch[end].id == Tok::Semicolon)
            ++end;
        if (end == got)
            start.braces = static_cast<int>(braces);
    }

    Scope &s = scopes_.back();
    // A function's head after a return type that is one word ("size_t\n
    // f (a)") reads as two macros alone on their lines: its old-style
    // parameter declarations follow the second, and begin with no call
    // (as a table of macros would) nor with what no parameter has
    // ("static void f(void);" after "RB_GENERATE_STATIC(a, b)").
    bool afterLoneMacro = false;
    if (s.macroPending && !start.empty) {
        s.macroPending = false;
        afterLoneMacro = s.topLevel && EndsLoneMacro(start.t0) && start.t1 != Tok::LParen &&
                         !BeginsADeclarationOfItsOwn(start.t0);
        if (EndsLoneMacro(start.t0))
            EndStatement(s);
        else
            s.macro = Macro::No;
        start.afterMacro = !s.topLevel && s.kind == ScopeKind::Code;
    }
    const std::string_view original = whole.substr(0, blanks);
    if (s.flatBase >= 0 && !GotoLabel(s, start)) {
        // Some code puts a block that only one branch of a conditional
        // has on the level of the code around it ("#ifndef X\n{\n\tint
        // n;"): its first line tells. Not only where lines are kept: the
        // counts that find the style must see its body where it stands,
        // or its braces inside pass for another style's. A goto label
        // tells nothing: it goes to column 0 at any level, where it would
        // tell otherwise once re-indented.
        if (!start.empty && start.t0 != Tok::RBrace && was == s.flatBase)
            s.base = s.flatBase;
        s.flatBase = -1;
    }
    // A line of a whole that may begin a declaration at file level.
    const bool declares = AtDeclarationLevel(s) && !pieceGoesOn_ && !midLine_;
    const MacroBlock macroBlock = declares ? MacroBlockLine(s, rest, batch, got) : MacroBlock::No;
    if (s.macroWas >= 0) {
        // Only a block whose first line stands where the other value of
        // the setting puts it can make that value keep more lines: further
        // in than the macro, by whatever unit, or at its column. The
        // comments before its first code line tell too: in a header of
        // directives they may be all that the block holds.
        const bool elsewhere = values_.indentMacroBlocks ? was == s.macroWas : was > s.macroWas;
        if (macroBlock == MacroBlock::No && elsewhere)
            ++counts.macroBlocksElsewhere;
        if (!start.empty)
            s.macroWas = -1;
    }
    // A switch whose first two labels stand at column 0, further in in a
    // text indented elsewhere, has its labels and their statements flush
    // left (sqlite's opcode switch, to spare the left margin): the first
    // stays there, and the second settles it. One label at column 0 may
    // be a slip.
    bool flushLabel = false;
    if (s.kind == ScopeKind::Switch && !s.inStatement && (start.t0 == Tok::Case || start.t0 == Tok::Default)) {
        const bool flush = was == 0 && s.labelColumn > 0 && indentedSoFar_ && KeepContinued();
        if (flush && !s.labelled) {
            s.firstLabelFlush = flushLabel = true;
        } else if (flush && s.firstLabelFlush) {
            s.base -= s.labelColumn;
            s.labelColumn = 0;
        }
        s.firstLabelFlush = s.firstLabelFlush && flush;
    }
    int column = macroBlock == MacroBlock::Ends ? s.closeColumn : Clamp(Column(start));
    if (flushLabel)
        column = 0;
    // A macro named for the labels it expands to stands where the labels
    // do, after them as before them (coreutils' "case_GETOPT_HELP_CHAR;").
    // Macros named in capitals (protobuf's "CASE_TYPE(...)") are as often
    // placed as statements.
    if (s.kind == ScopeKind::Switch && s.labelled && !s.inStatement && s.parens == 0 && start.t0 == Tok::Word &&
        NamedForLabels(rest, batch, got))
        column = Clamp(s.labelColumn);
    // GNU's braces put a case's where the indented blocks do: such a
    // brace tells for both.
    if (s.afterCaseLabel && start.t0 == Tok::LBrace && s.parens == 0 &&
        was == Clamp(s.labelColumn + (values_.indentCaseBlocks && !values_.gnuBraces ? 0 : unit_)))
        ++counts.caseBlocksElsewhere;
    // A return type a level in still starts its declaration at its level.
    const int level = column;
    const bool returnType = declares && macroBlock == MacroBlock::No && ReturnTypeAlone(batch, got);
    const bool returnTypeIn = returnType && IndentReturnType();
    if (returnTypeIn)
        column = Clamp(column + unit_);
    if (returnType && was == (returnTypeIn ? level : Clamp(level + unit_)))
        ++counts.returnTypesElsewhere;
    if (s.inStatement && s.operandColumn >= 0 && s.parens <= start.closers && OperatorFirst(start.t0))
        ++counts.operatorLinesAfterOperands;
    if (s.inStatement && s.tightAngles > 0)
        ++counts.linesInTemplateArguments;
    const int computed = column;  // where the settings put the line, before any rule keeps it
    // A table's item on a line of its own, after the list's first line:
    // one kept apart from where the settings put it leads the next.
    const bool itemLine = s.kind == ScopeKind::List && !s.inStatement && s.rowsBegun && !start.empty &&
                          start.t0 != Tok::RBrace && start.t0 != Tok::LBrace;
    if (values_.keepContinued) {
        // Where the declaration's level stood, for the lines that go on
        // from it: as far left of the line as that is placed left of it.
        lineWas_ = was - (column - level);
        // A line keeps its place only where the output can hold it: one
        // moved back to the deepest column would not keep it again.
        const bool holds = was <= maxColumn_;
        // Old-style parameter declarations stay where the first of them
        // stands, near its function's head (bash has them 5 columns in,
        // screen at column 0), until the function's brace.
        // A head may span lines ("f (a,\n   b)"); a comment alone on a line
        // between its lines is passed over, as the line before is.
        const bool mayFollowHead = s.topLevel && (s.inStatement || afterLoneMacro) && !start.empty &&
                                   (s.parens > 0 || (was <= 8 && start.t0 != Tok::LBrace));
        const HeadPart head = mayFollowHead ? OldStyleHeadPart(oldStyleHeadOpen_) : HeadPart::None;
        if (!start.empty)
            oldStyleHeadOpen_ = head == HeadPart::Open && s.parens > 0;
        const bool oldStyleFirst = head == HeadPart::Closed && s.parens == 0;
        const bool oldStyleNext = oldStyleColumn_ >= 0 && s.topLevel && !s.inStatement && was == oldStyleColumn_ &&
                                  !start.empty && start.t0 != Tok::LBrace && start.t0 != Tok::RBrace;
        if (oldStyleFirst || oldStyleNext)
            oldStyleColumn_ = was;
        else if (!start.empty)
            oldStyleColumn_ = -1;
        // A table's rows at file level may stand at its brace's column, at
        // column 0 most often, as generated tables have them: from its first
        // row on, while they all do. A row's own continued lines may stand
        // elsewhere ("EXCMD(a,\n\tb),", vim's) and end nothing.
        const bool row = s.kind == ScopeKind::List && !start.empty && start.t0 != Tok::RBrace;
        const bool flushRow = row && indentedSoFar_ && s.flushColumn >= 0 && was == s.flushColumn;
        if (row && !flushRow && !s.inStatement)
            s.flushColumn = -1;
        // A table's first row of numbers may stand a little right of its
        // level, its first number padded on the left, or its sign a column
        // left of it; the rows after it go with it while their numbers end
        // where its did.
        int numberEnd = -1;
        const int rowColumn = row && (start.t0 == Tok::Number || start.t0 == Tok::Binary)
                                  ? NumberRowColumn(s, start, rest, batch, got, was, column, &numberEnd)
                                  : -1;
        // A comment alone on its line under one that ended the line before
        // goes on with that one, moved as far as it was.
        const bool goesOnComment =
            start.empty && was == before.was && before.now > column && OpensComment(rest);
        // Rows that another file includes (see Column) have no level of
        // their own: the first stays where it stands (nettle's keymap.h
        // has them all one column in).
        const bool includedRows = !s.inStatement && start.t0 == Tok::Number && scopes_.size() == 1;
        // Whether what follows the line's first token stands where the
        // line would go: the comma or operator that begins it then stands
        // out to the left of what lines up.
        const auto secondTokenAtColumn = [&] {
            return got > 1 && Columns(rest.substr(0, batch[1].offset), was) == column;
        };
        if (holds && column != was && (oldStyleFirst || oldStyleNext || flushRow || includedRows)) {
            column = was;
        } else if (holds && rowColumn >= 0) {
            column = rowColumn;
        } else if (column != was && was == 0 && row && start.t0 == Tok::Literal && !s.inStatement &&
                   s.closeColumn > 0 && s.openWas > 0 && indentedSoFar_) {
            // A list's rows of text at column 0 inside a function, its brace
            // standing further in, read there as they print (redis's help
            // texts), and the rows after them there stay too (the NULL that
            // ends them).
            column = 0;
            s.flushColumn = 0;
        } else if (holds && column < was && goesOnComment) {
            column = Clamp(before.now);
        } else if (holds && column > was && s.kind == ScopeKind::List && start.t0 == Tok::Comma &&
                   secondTokenAtColumn()) {
            // "{ a\n, b": the comma left of the items, so that what follows
            // it lines up with them (lame's lists, lighttpd's ",{").
            column = was;
        } else if (holds && column > was && s.inStatement && got > 1 && LeadingOperator(s, start.t0) &&
                   (((rest[batch[1].offset - 1] == ' ' || rest[batch[1].offset - 1] == '\t') &&
                     secondTokenAtColumn()) ||
                    (was == s.startColumn && was > 0 && s.parens > 0 && start.closers == 0))) {
            // "if( a\n   && b": the operator left of the operands, so that
            // they line up (sqlite's conditions, rsync's), or under the
            // statement's first word ("if( a\n&& b", some of sqlite's);
            // but not at column 0, where a text stripped of its blanks
            // has every line.
            column = was;
        } else if (holds && column != was && start.t0 == Tok::LBrace && s.inStatement && s.parens == 0 &&
                   !s.topLevel && s.previous == Tok::Assign && was == s.startWas && s.startColumn == s.startWas) {
            // Such a brace at its statement's column, as some of GNU's
            // code has it too, stays there, where that line stayed.
            column = was;
        } else if (holds && column != was && !start.empty && got > 0 && OpensComment(rest) && rest[1] == '*' &&
                   Columns(rest.substr(0, batch[0].offset), was) == column) {
            // A comment in the margin before code that stands where the line
            // goes ("/*28*/  __u32 i_block;", e2fsprogs' offsets).
            column = was;
        } else if (holds && column != was && s.kind == ScopeKind::List && s.inStatement && s.parens == 0 &&
                   start.t0 == Tok::Literal && s.previous == Tok::Literal && was == s.startWas && was > 0 &&
                   s.startColumn > 0) {
            // A list's item of strings joined over lines, each at the
            // item's column (openssl's and libsodium's test vectors); not
            // at column 0, where a text stripped of its blanks has them,
            // and so not moved there either.
            column = s.startColumn;
        } else if (column != was && s.inStatement && s.topLevel && s.sawAssign && s.parens == 0 &&
                   s.previous == Tok::RParen && was == s.startColumn && start.t0 == Tok::Word &&
                   start.t1 == Tok::LParen) {
            // A macro at the declaration's level after a declaration that
            // macros build ("ASN1_ITEM_TEMPLATE(X) =" then its template's
            // macro, then "ASN1_ITEM_TEMPLATE_END(X)", openssl's) closes
            // it, and may end it as a macro alone on its line does.
            column = was;
            s.macro = Macro::AfterList;
        } else if (holds && column != was && was > 0 && s.inStatement && s.parens > 0 && got > 1 &&
                   LeadingOperator(s, start.t0) &&
                   (rest[batch[1].offset - 1] == ' ' || rest[batch[1].offset - 1] == '\t') &&
                   UnderTheLineBefore(Columns(rest.substr(0, batch[1].offset), was), Under::Operand)) {
            // "assert( a==b" then "     || c": the operator left of the
            // operands inside a parenthesis, so that what follows it lines
            // up with an operand of the line before (sqlite's); not at
            // column 0, where a text stripped of its blanks has every line.
            column = was;
        } else if (column != was && s.inStatement) {
            const int kept = KeptContinuation(s, start, was, rest, column, original);
            if (kept >= 0)
                column = kept;
        } else if (holds && column != was && start.empty &&
                   (CommentedOutCode(rest, was, column) || CommentHeadsALabel(s, rest, was) ||
                    CommentedOutDirective(rest, was))) {
            column = was;
        } else if (holds && column < was && (ListItemLinedUp(s, start, was) || GotoLabelKept(s, start, was))) {
            column = was;
        } else if (column != was && itemLine && followColumn_ >= 0 && followDepth_ == scopes_.size()) {
            // A table's item on a line of its own that stands nowhere in
            // particular goes under the one before, which its author set
            // apart from where the settings put it (nginx's headers, each
            // row's items under its first call's argument).
            column = followColumn_;
        } else if (holds && column != was && afterConditional_ && start.t0 == Tok::LBrace && !s.inStatement &&
                   !s.justIntroduced && s.parens == 0 && !s.topLevel && was == s.closeColumn) {
            column = was;  // such a block's brace may stand where its function's does
        } else if (holds && start.t0 == Tok::If && ElseBodyToCome(s) && was == s.startWas && column != s.startColumn) {
            // "}else\nif (b) {": the chain goes on where the else went. An
            // else that begins on a continued line may stand where its body
            // goes: the if there is its body, as wherever else it stands.
            column = s.startColumn;
            elseChain_ = true;
        } else if (holds && column > was && afterEndif_ && ElseBodyToCome(s)) {
            // "else\n#endif\nswitch (c) {": without the conditional's
            // code there is no else, and much code puts the statement
            // after it where the else stands rather than in as its body.
            // A comment between goes where the else is, and the line
            // after it tells which the code means: there a second run
            // finds the comment as the first left it.
            const Scope before = s;
            EndStatement(s);
            const bool statementAfter = Clamp(Column(start)) == was;
            if (statementAfter || start.empty)
                column = Clamp(Column(start));
            if (!statementAfter || start.empty)
                s = before;
            endifHeld_ = start.empty;
        }
        // A comment left of that body that stays where it stands for a
        // reason of its own (code commented out, lined up with the body)
        // leaves it to the next line too, as it would at the else's column.
        if (start.empty && computed > was && afterEndif_ && ElseBodyToCome(s))
            endifHeld_ = true;
        if (row) {
            s.rowsBegun = true;
            numberRow_ = NumberRow{numberEnd, column - was, scopes_.size()};
        } else if (!start.empty) {
            numberRow_.end = -1;
        }
    }
    // A block after a goto label on its line goes with the label, which
    // kept lines leave where it stands (llhttp's a level out, dash's at
    // column 0); where labels all go to column 0, it stands where a block
    // on a line of its own would, which a second run finds the same.
    if (!values_.keepContinued && GotoLabel(s, start) && got > 2 && batch[2].id == Tok::LBrace) {
        LineStart brace;
        brace.empty = false;
        brace.t0 = Tok::LBrace;
        labelledBlock_ = Clamp(Column(brace));
    }
    // The declaration after a template header alone on its line goes on
    // a level in from the header (see Column).
    if (s.inStatement && s.templateHeaderClosed && !start.empty && IndentTemplateDeclarations())
        s.templateShift += unit_;
    // A word on the line after a function's head at file level may begin
    // an old-style parameter declaration, whose column is a convention of
    // its own: no evidence of how far continued lines go in.
    const bool mayDeclareParameters = !values_.keepContinued && s.topLevel && s.inStatement && s.parens == 0 &&
                                      s.previous == Tok::RParen && !start.empty && IsWord(start.t0);
    // Where formatting is off the line stands where it is, and what comes
    // after it goes on from there, as from a line kept whole.
    if (formatOff_)
        column = was;
    Indent(column, original, !mayDeclareParameters, was);
    indentedSoFar_ = indentedSoFar_ || (was > 0 && column == was);
    // A lambda's body opened on this line of its trailing return type goes
    // from the line before, whose column RememberLine is about to replace.
    if (values_.keepContinued && start.t0 == Tok::Arrow && s.parens > 0)
        trailingReturnFrom_ = previousColumn_;
    if ((start.t0 == Tok::Colon || start.t0 == Tok::Question) && got > 1)
        expressionColumn_ = Columns(rest.substr(0, batch[1].offset), column);
    // A comment alone on its line is passed over: the next line lines up
    // with the code before it.
    if (values_.keepContinued && !start.empty) {
        RememberLine(rest, column, batch, got, BeginsAnItem(s));
        followColumn_ = itemLine && column == was && column != computed ? column : -1;
        followDepth_ = scopes_.size();
    }
    bool first = true;
    StartCounting(column);
    if (macroBlock == MacroBlock::Begins)
        OpenMacroBlock(column, was);
    else if (macroBlock == MacroBlock::Ends)
        scopes_.pop_back();
    while (got > 0) {
        if (macroBlock == MacroBlock::No)
            FeedBatch(batch, got, rest, returnTypeIn && !formatOff_ ? level : column, &first);
        got = lexer.Next(batch, kBatch);
    }
    elseChain_ = false;
    labelledBlock_ = -1;
    trailingReturnFrom_ = -1;
    LineBreak(lexer, first);
    const size_t comment = lexer.TrailingComment();
    if (comment != std::string_view::npos)
        NoteTrailingComment(rest, comment, was, column);
    return column;
}

} // namespace windent
