// The indentation of a line follows from the code before it and the first
// tokens on it, never from the blanks it had: that makes the result stable
// under re-indenting. The exceptions are a block comment's inner lines,
// which move with the comment's first line and so keep their own shape,
// and, when asked, preprocessor lines.
//
// All positions are columns. The state kept between lines is plain values
// in containers of bounded size, so that the text can come in pieces and
// no input, however deep its nesting, makes the state grow without bound.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "indent_limits.h"
#include "indent_scope.h"
#include "indenter.h"
#include "lexer.h"
#include "line_buffer.h"
#include "wide_scan.h"

namespace windent {

inline bool ContinuesExpression(Tok t)
{
    switch (t) {
    case Tok::Binary: case Tok::Dot: case Tok::Arrow: case Tok::Question: case Tok::Colon: case Tok::Assign:
    case Tok::Less: case Tok::Greater: case Tok::Shift: case Tok::Comma: case Tok::LParen: case Tok::LBracket:
    case Tok::RParen: case Tok::RBracket: case Tok::Literal:
        return true;
    default:
        return false;
    }
}

// Whether a line that begins with `first` ends the statement of a macro
// alone on the line before: all but a brace, the block that the macro
// heads, and what goes on with an expression.
inline bool EndsLoneMacro(Tok first) { return first != Tok::LBrace && !ContinuesExpression(first); }

// Whether the token at `offset` of `rest` is an "@", which C gives no
// meaning outside its literals: a configure script's placeholder
// ("@PRAGMA_COLUMNS@") or Objective-C's.
inline bool AtSign(Tok t, std::string_view rest, size_t offset)
{
    return t == Tok::Punct && offset < rest.size() && rest[offset] == '@';
}

// Whether `text` begins with a comment, "/*" or "//".
inline bool OpensComment(std::string_view text)
{
    return text.size() >= 2 && text[0] == '/' && (text[1] == '*' || text[1] == '/');
}

// Where the name of the directive that `rest` begins (with its "#") begins
// and ends, and where the blanks after it end.
struct DirectiveName {
    size_t begin;
    size_t end;
    size_t after;
};

inline DirectiveName FindDirectiveName(std::string_view rest)
{
    const auto blanks = [rest](size_t i) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
            ++i;
        return i;
    };
    DirectiveName name;
    name.begin = name.end = blanks(1);
    while (name.end < rest.size() && rest[name.end] >= 'a' && rest[name.end] <= 'z')
        ++name.end;
    name.after = blanks(name.end);
    return name;
}

// The name of a macro that stands for an attribute, or of the compilers'
// own: "__attribute__", "__declspec", or one without a lower-case letter
// ("G_GNUC_PRINTF", "_GL_ATTRIBUTE_FORMAT"), as function names seldom are.
inline bool IsAttributeName(std::string_view word)
{
    if (word == "__attribute__" || word == "__declspec")
        return true;
    bool letter = false;
    for (const char c : word) {
        if (c >= 'a' && c <= 'z')
            return false;
        letter = letter || (c >= 'A' && c <= 'Z');
    }
    // A word as long as kLongWord may not be whole in a piece of a line.
    return letter && word.size() >= 2 && word.size() < kLongWord;
}

// Whether the word at `at` of `text` names an attribute.
inline bool AttributeAt(std::string_view text, size_t at)
{
    return IsAttributeName(text.substr(at, WordEnd(text, at) - at));
}

class Reindenter::State {
public:
    explicit State(const Style &style)
        : values_(style), unit_(style.indentWidth), tabWidth_(style.tabs || style.tabWidth > 0 ? style.TabWidth() : 8),
          maxColumn_(std::max(128, kMaxLevels * style.indentWidth))
    {
        scopes_.reserve(kMaxScopes);
        scopes_.emplace_back();
        counts.fieldsRead = kFieldsAlwaysRead;
    }

    void Feed(std::string_view text, std::string *out);
    void Finish(std::string *out);
    mutable LineCounts counts;  // mutable for fieldsRead

private:
    size_t Lines(const char *p, size_t n, bool final);
    // `kGoesOn`: `text` is only the start of a line. It is then re-indented
    // only if it decides all that a line's start decides, and the return
    // is how much of it was, or 0 with nothing done.
    template <bool kGoesOn>
    size_t Line(std::string_view text, std::string_view end);
    bool StartDecided(std::string_view rest, bool keepWhole, bool hasContent, bool directive, bool waitedEnough) const;
    // The rest of a line whose start was re-indented, a piece at a time;
    // `final` with the line's end. Returns how much of `piece` was read.
    size_t LinePiece(std::string_view piece, std::string_view end, bool final);
    void EndPiece(std::string_view piece, size_t used);
    void FollowOpeners(std::string_view piece, size_t limit);
    void MaybeReadInPieces();
    void EndLongLine();
    void Put(std::string_view text, std::string_view end);
    // Where a comment that ends a line begins, in the input and in the
    // output, or -1.
    struct TrailingComment {
        int was = -1;
        int now = -1;
    };
    // Returns the line's column; `was` is where its text begins in the input.
    int CodeLine(std::string_view whole, size_t blanks, int was, const TrailingComment &before);
    static bool ReturnTypeAlone(const Token *batch, size_t got);
    // Whether the statement an else begins has not come yet: the else was
    // the last token, and its body is the last one open.
    static bool ElseBodyToCome(const Scope &s)
    {
        return s.justIntroduced && s.bodyCount > 0 && s.previous == Tok::Else;
    }
    // Whether the next line may begin a declaration at the file's level:
    // outside any statement, parenthesis or brace past the deepest.
    bool AtDeclarationLevel(const Scope &s) const
    {
        return s.topLevel && !s.inStatement && s.parens == 0 && overflow_ == 0;
    }
    enum class MacroBlock : uint8_t { No, Begins, Ends };
    MacroBlock MacroBlockLine(const Scope &s, std::string_view rest, const Token *batch, size_t got) const;
    void OpenMacroBlock(int column, int was);
    size_t FeedTokens(std::string_view rest, int column);
    void NoteTrailingComment(std::string_view rest, size_t at, int was, int column);
    void EndLine();
    void Preprocessor(std::string_view rest);
    // Back to the nesting that the conditional began with.
    void RestoreNesting(const Conditional &c);
    class LineTokens;
    // Ends the line, or notes where a piece of it that goes on stopped.
    void LineBreak(const LineTokens &lexer, bool first);
    bool FirstToken(std::string_view rest, Token *token);

    int Column(const LineStart &start) const;
    // Before a switch's first case label, only a macro that expands to
    // labels is likely: such lines go where the labels do.
    int StatementColumn(const Scope &s) const
    {
        const int base = s.kind == ScopeKind::Switch && !s.labelled ? s.labelColumn : s.base;
        return Clamp(base + s.bodyCount * unit_ + s.templateShift);
    }
    int ElseColumn(const Scope &s) const;
    int ParenColumn(const Scope &s, int open) const { return ParenSlotColumn(s, std::min(open, kParenSlots) - 1); }
    int ParenSlotColumn(const Scope &s, int slot) const
    {
        const bool declaration = s.topLevel || s.kind == ScopeKind::Class;
        if (s.parenAligned[slot] >= 0 && AlignContinuation() && (!declaration || AlignDeclarations()))
            return s.parenAligned[slot];
        return Clamp(s.parenLine[slot] + Continuation());
    }
    int Clamp(int column) const { return std::max(0, std::min(column, maxColumn_)); }
    bool FunctionNameLine(const Scope &s, const LineStart &start) const;
    bool FlatContinuation(const Scope &s, const LineStart &start) const;
    int KeptContinuation(const Scope &s, const LineStart &start, int was, std::string_view rest, int computed,
                         std::string_view blanks) const;
    bool CommentedOutCode(std::string_view rest, int was, int column) const;
    bool CommentedOutDirective(std::string_view rest, int was) const;
    bool CommentHeadsALabel(const Scope &s, std::string_view rest, int was) const;
    // What the line before is of an old-style function's head, "find
    // (name, n)", whose parameters have no types: its start, with names
    // and commas after the "(" and a comma last (`open`: its names and
    // commas go on from a start before), or its end with the ")".
    enum class HeadPart : uint8_t { None, Open, Closed };
    HeadPart OldStyleHeadPart(bool open) const;
    static bool GotoLabel(const Scope &s, const LineStart &start);
    bool GotoLabelKept(const Scope &s, const LineStart &start, int was) const;

    void Feed(Token token, std::string_view rest, int lineColumn, bool firstOnLine);
    // Feeds a batch of the line's tokens, noting each as the one before the next.
    void FeedBatch(const Token *batch, size_t got, std::string_view rest, int lineColumn, bool *first);
    void StartStatement(Scope &s, Tok t, int lineColumn, bool firstOnLine, bool atSign);
    void EndStatement(Scope &s);
    static void ResetStatement(Scope &s);
    static void CloseTemplateHeader(Scope &s);
    bool TemplateArgumentsOpen(std::string_view rest, size_t offset) const;
    bool IsAngle(Scope &s, Tok t, std::string_view rest, size_t offset);
    // Whether the `count` innermost open parentheses are angle brackets.
    static bool AngleOnTop(const Scope &s, int count = 1)
    {
        if (s.parens < count || s.parens > kParenSlots)
            return false;
        const unsigned top = ((1u << count) - 1) << (s.parens - count);
        return (s.angleSlots & top) == top;
    }
    void PushBody(Scope &s, Body body);
    void OpenBrace(int lineColumn, bool firstOnLine, std::string_view rest);
    // Whether the token before the one being fed is `word`, on its line.
    bool PreviousWordIs(std::string_view rest, std::string_view word) const;
    void CloseBrace();
    static bool IsLabelColon(const Scope &s);

    int Columns(std::string_view blanks, int from = 0) const;
    // The blanks that start a line in the piece being read and the column
    // after them, when found quickly, and then leadingTabs_; false when the
    // caller must count.
    bool LeadingColumns(std::string_view whole, size_t *blanks, int *columns)
    {
        leadingTabs_ = -1;
#if defined(WINDENT_WIDE_SCAN)
        size_t tabs = 0;
        if (pieceEnd_ - whole.data() >= 16 && LeadingBlanks(whole.data(), whole.size(), blanks, &tabs)) {
            *columns = static_cast<int>(tabs) * tabWidth_ + static_cast<int>(*blanks - tabs);
            leadingTabs_ = static_cast<int>(tabs);
            return true;
        }
#else
        (void)whole, (void)blanks, (void)columns;
#endif
        return false;
    }
    // How many tabs begin the line being read, all of them before its
    // spaces, or -1 when that is not known: a line's blanks are then told
    // from the ones it would be given without a comparison a byte at a
    // time, which mispredicts at its end.
    int leadingTabs_ = -1;
    // `was`: the line's column before, -1 where the line had no blanks of
    // its own to keep.
    void Indent(int columns, std::string_view original, bool counted, int was = -1);
    // A line that is no evidence for the style keeps its own blanks when
    // it does not move.
    void PlaceUncounted(int column, int was)
    {
        if (column == was)
            keptBlanks_ = true;
        else
            Indent(column, std::string_view(), false);
    }

    // The style is read through these, each noting what it read, and as
    // late as possible: a setting that no line needs is not read at all.
    // Not const, so that a count can take over another's state (ResumeFrom).
    Style values_;
    bool Read(unsigned field) const
    {
        counts.fieldsRead |= field;
        return true;
    }
    bool Tabs() const { return Read(kFieldTabs) && values_.tabs; }
    bool IndentNamespace() const { return Read(kFieldNamespace) && values_.indentNamespace; }
    bool IndentTemplateDeclarations() const
    {
        return Read(kFieldTemplateDeclarations) && values_.indentTemplateDeclarations;
    }
    // Whether a namespace inside another's body has its body a level in.
    bool IndentNestedNamespace() const
    {
        Read(kFieldNestedNamespace);
        if (values_.indentNestedNamespace)
            return true;
        return !values_.flatNestedNamespace && IndentNamespace();
    }
    bool IndentExternC() const { return Read(kFieldExternC) && values_.indentExternC; }
    bool IndentCase() const { return Read(kFieldCase) && values_.indentCase; }
    bool HalfCase() const { return Read(kFieldCase) && values_.halfCase; }
    int AccessOffset() const { return Read(kFieldAccess) ? values_.accessOffset : 0; }
    int Continuation() const { return Read(kFieldContinuation) ? values_.Continuation() : 0; }
    bool AlignContinuation() const { return Read(kFieldAlign) && values_.alignContinuation; }
    bool AlignDeclarations() const { return Read(kFieldAlignDeclarations) && values_.alignDeclarations; }
    bool AlignLists() const { return Read(kFieldAlignLists) && values_.alignLists; }
    bool NestTemplateArguments() const { return Read(kFieldTemplateArguments) && values_.nestTemplateArguments; }
    // Whether a continued line goes under its statement's operand, from
    // whether it begins with an operator.
    bool AlignOperands(bool operatorFirst) const
    {
        return Read(kFieldAlignOperands) &&
               (values_.alignOperands || (values_.alignOperandsButOperators && !operatorFirst));
    }
    bool ListContinuation(bool enumeration) const
    {
        return Read(kFieldListBody) &&
               (values_.listContinuation || (values_.initialiserListContinuation && !enumeration));
    }
    bool FunctionNameFlat() const { return Read(kFieldFunctionName) && values_.functionNameFlat; }
    bool IndentReturnType() const { return Read(kFieldReturnType) && values_.indentReturnType; }
    bool IndentMacroBlocks() const { return Read(kFieldMacroBlocks) && values_.indentMacroBlocks; }
    bool IndentCaseBlocks() const { return Read(kFieldCaseBlocks) && values_.indentCaseBlocks; }
    bool KeepPreprocessor() const { return Read(kFieldPreprocessor) && values_.keepPreprocessor; }
    int CommentStars() const { return Read(kFieldCommentStars) ? values_.commentStars : 0; }
    // Where the comment being read puts its stars, from its "/*".
    int StarOffset() const
    {
        const int stars = CommentStars();
        return stars == kOwnCommentStars ? commentOwnStars_ : stars;
    }
    bool GnuBraces() const { return Read(kFieldGnuBraces) && values_.gnuBraces; }
    // Whether a file-level structure's braces (or, with `initialiser`, an
    // initialiser's) go in half a level.
    bool GnuDataBraces(bool initialiser) const
    {
        return Read(kFieldGnuDataBraces) && (values_.gnuDataBraces || (initialiser && values_.gnuInitialiserBraces));
    }
    bool Whitesmiths() const { return Read(kFieldWhitesmiths) && values_.whitesmiths; }
    bool KeepContinued() const { return Read(kFieldKeepContinued) && values_.keepContinued; }
    int unit_;
    int tabWidth_;
    int maxColumn_;
    // Every member from here on that carries from one line to the next is
    // also compared in SameState.
    std::vector<Scope> scopes_;
    size_t overflow_ = 0;  // braces open beyond kMaxScopes
    std::vector<Conditional> conditionals_;
    size_t conditionalOverflow_ = 0;
    LexerState lexer_;
    int commentShift_ = 0;     // columns that a block comment's inner lines move by
    int commentColumn_ = -1;   // of the "/*" that opened the comment, when known
    int commentText_ = -1;     // of the text after it on its line, if any
    // The column in the output of the comment's last inner line that was
    // text, not a star's, or -1, and whether a star's came before it: a
    // "*" after such a line is a list's bullet, unless that line went on
    // a star's text right of it. Columns in the output, which the next
    // run reads as they are, make that run decide the same.
    int commentTextColumn_ = -1;
    bool commentStarSeen_ = false;
    // How far right of its "/*" the comment's first "*" line stood in the
    // input, when that was 0 or 1, else 1; -1 before that line.
    int commentOwnStars_ = -1;
    // A block comment begins that its first line left open.
    void OpenComment(int shift, int column, int text)
    {
        commentShift_ = shift;
        commentColumn_ = column;
        commentText_ = text;
        commentTextColumn_ = -1;
        commentStarSeen_ = false;
        commentOwnStars_ = -1;
    }
    bool firstLine_ = true;
    bool afterConditional_ = false;  // the last line that was not blank began or switched a conditional
    bool afterEndif_ = false;        // it ended one
    bool endifHeld_ = false;         // a comment alone after such an "else\n#endif" leaves it to the next line
    bool elseChain_ = false;         // this line's "if" stands where the else before it does: "else\nif (b)"
    int labelledBlock_ = -1;         // where a block opened after this line's goto label goes ("again: {")
    // Where a lambda's body opened on a line of its trailing return type
    // goes from: the column of the line before ("[](int a)\n    -> int {").
    int trailingReturnFrom_ = -1;
    // Where the expression of a line that begins with ":" or "?" begins,
    // after it: what a parenthesis that ends such a line holds goes on
    // from there ("    : base<\n          A, B>"). -1 on other lines.
    int expressionColumn_ = -1;
    // Some code line so far stood further in than column 0 and stays so:
    // the text was indented, and a line at column 0 may have been put there
    // by hand. What stays, stays on the next run, so that run decides the
    // same.
    bool indentedSoFar_ = false;
    // The column of old-style parameter declarations ("f (a)\n     int a;")
    // that stayed where they stand, while more of them may come, or -1.
    int oldStyleColumn_ = -1;
    bool oldStyleHeadOpen_ = false;  // the code lines so far began such a head and have not ended it
    // The comment that ended the line before: one alone on the next line
    // at its column goes on with it ("x = 1;\t// why\n\t\t// and why not").
    TrailingComment trailing_;
    int lineWas_ = 0;      // the column of the line being read, in the input
    int previousEnd_ = 0;  // about where the last code line's text ended, in columns
    // The start of the last code line and where its first tokens begin, for
    // telling a continued line lined up under one of them.
    static constexpr size_t kPreviousBytes = 256;
    // The column after the last character of a line that fills a text of
    // 80 columns, where a line set against the right margin ends.
    static constexpr int kMarginEnd = 79;
    static constexpr int kMarginSlack = 4;
    static constexpr size_t kPreviousTokens = 32;
    char previousCopy_[kPreviousBytes];
    // The line is read where it stands in the piece, and from the copy once
    // the piece ends; a flag rather than a pointer to the copy, so that the
    // state can be copied.
    const char *previousInPiece_ = nullptr;
    bool previousCopied_ = true;
    size_t previousLength_ = 0;
    const char *PreviousText() const { return previousCopied_ ? previousCopy_ : previousInPiece_; }
    void KeepPreviousLine()
    {
        if (!previousCopied_) {
            std::memcpy(previousCopy_, previousInPiece_, previousLength_);
            previousCopied_ = true;
        }
    }
    int previousColumn_ = 0;
    uint16_t previousOffsets_[kPreviousTokens];
    Tok previousIds_[kPreviousTokens];
    size_t previousTokens_ = 0;
    bool previousItem_ = false;  // the line before began a list's item
    // The column of the line before where it began an item of a list off
    // the column the settings give it, and stayed there, with the scopes
    // open at its start; -1 where it did not.
    int followColumn_ = -1;
    size_t followDepth_ = 0;
    bool LinedUp(const Scope &s, int was, bool byLevels = true) const;
    // Whether a column is that of one of the line before's first tokens,
    // or (Item) of one that a table's item continued on the next line may
    // line up with: one that follows a "(" or a "{", and the first when
    // the line itself began an item; or (Operand) of one that begins an
    // operand, the first or one after "=", "return", "(" or ",".
    enum class Under : uint8_t { AnyToken, Item, Operand };
    bool UnderTheLineBefore(int was, Under what = Under::AnyToken) const;
    bool ListItemLinedUp(const Scope &s, const LineStart &start, int was) const;
    // Whether the next token begins another of a list's items.
    static bool BeginsAnItem(const Scope &s)
    {
        return s.kind == ScopeKind::List && !s.inStatement && s.previous == Tok::Comma;
    }
    void RememberLine(std::string_view rest, int column, const Token *batch, size_t got, bool item);
    // The row of numbers that the last code line began in a list, if it
    // did: where its first number ended in the input, how far the line
    // moved and in which scope. Tables pad their numbers to line them up
    // on the right ("   7,  12,\n  130,   9,"), and a row whose first number
    // ends where the row before's did moves as far as that one, so that
    // the columns stay lined up.
    struct NumberRow {
        int end = -1;
        int moved = 0;
        size_t depth = 0;
    };
    NumberRow numberRow_;
    int NumberRowEnd(const Scope &s, std::string_view rest, const Token *batch, size_t got, int was) const;
    int NumberRowColumn(const Scope &s, const LineStart &start, std::string_view rest, const Token *batch,
                        size_t got, int was, int column, int *end) const;
    // A directive continued over lines: where its continued lines go.
    static constexpr int kDirectiveParens = 8;
    struct DirectiveText {
        int column = 0;      // of its "#", and the blanks after it
        int condition = -1;  // of an #if's condition
        int braces = 0;
        int parens = 0;
        int parenColumn[kDirectiveParens] = {};
        // Those of the braces open at the end of its first line, and
        // whether that line is still being read.
        int firstBraces = 0;
        bool onFirstLine = false;
        // The body of an if, else, for, while or do without braces goes a
        // level in, as in code: the levels such statements add to the
        // line being read and to the next, whether the statement on it
        // began with one of those words, and its last character that
        // counts (none of a literal or a comment).
        int bodies = 0;
        int next = 0;
        bool head = false;
        bool elseOrDo = false;
        char last = 0;
        // A macro's body whose first line stands at the directive's own
        // column, as code at file level would (jemalloc's): its lines
        // there stay, as the others already in from it do.
        bool bodyBegun = false;
        bool flatBody = false;
    };
    DirectiveText directive_;
    // As it was before a directive read in pieces, which is scanned before
    // it is known to be continued: a directive that is not leaves it so.
    DirectiveText directiveBefore_;
    // `resume`: `text` goes on from where the last call stopped, in a line
    // read in pieces.
    void ScanDirective(std::string_view text, int column, bool first, bool resume = false);
    // Where ScanDirective stands in a line read in pieces.
    char scanQuote_ = 0;       // the quote of the literal it is in, if any
    bool scanEscape_ = false;  // the literal's next byte is escaped
    bool scanSlash_ = false;   // a "/" came last
    bool scanComment_ = false;  // inside a "/*" comment, which may end further on
    bool scanStar_ = false;     // the comment's last byte was a "*"
    bool scanDone_ = false;    // a line comment began: what follows does not count
    int DirectiveLineColumn(std::string_view rest) const;
    // The levels that statements without braces add to a directive's
    // continued line that begins with `rest`.
    int DirectiveBodies(std::string_view rest) const;
    bool afterLoneReturn_ = false;  // the line before ended with a "\r" alone
    // The end of the piece that the line being read lies in: the lexer
    // may read on to it.
    const char *pieceEnd_ = nullptr;
    LineBuffer carry_;  // an unfinished line
    void Carry(const char *data, size_t size) { carry_.Append(data, size); }

    // The blanks that begin an unfinished line, once there are too many to
    // hold and no text has come yet: what decides the line's place is the
    // column they reach, and what it keeps, where it may keep them, is
    // their runs of tabs and of spaces (those of a line that cannot keep
    // them are not recorded). Where a line may keep its blanks and they
    // run in more runs than that, they are held until its text comes (or
    // the line is placed anyway: decideAnyway_).
    struct BlankRun {
        char blank;
        uint64_t count;  // more than a 32-bit size may hold
    };
    static const int kFoldedRuns = 16;
    bool folded_ = false;  // false: the carried line holds its blanks itself
    int foldedColumns_ = 0;
    BlankRun foldedRuns_[kFoldedRuns] = {};
    int foldedRunCount_ = 0;
    bool foldedRunsKept_ = true;  // the runs above are all of them
    bool FoldBlankStart();
    bool MayKeepBlanks() const;
    // A directive's continued lines are code; a literal's are not.
    bool DirectiveGoesOn() const { return lexer_.continued && lexer_.directive && lexer_.mode == Mode::Code; }
    bool KeepWhole() const
    {
        return !DirectiveGoesOn() &&
               (lexer_.continued || lexer_.mode == Mode::RawString || lexer_.mode == Mode::String);
    }
    void PutFolded();
    void ClearFold()
    {
        folded_ = false;
        foldedColumns_ = 0;
        foldedRunCount_ = 0;
        foldedRunsKept_ = true;
    }
    std::function<void(std::string_view)> flush_;

    LexedText *lexed_ = nullptr;
    size_t lexedLine_ = 0;    // the line being read back
    size_t lexedCursor_ = 0;  // its next token

    // A line too long to hold, read in pieces: its start is re-indented
    // as soon as it decides the line's column, and the rest is lexed and
    // copied as it comes.
    size_t longLine_ = kLongLine;
    size_t tryPiecesAt_ = kLongLine;  // the unfinished line's size at which to try
    size_t decideAnyway_ = kDecideAnyway;
    bool inPieces_ = false;    // the unfinished line's start was re-indented
    bool pieceGoesOn_ = false;  // the text being lexed is a piece of a line that goes on
    bool midLine_ = false;      // a piece after the line's start
    size_t pieceUsed_ = 0;      // where the lexer stopped in such a piece
    bool pieceFirst_ = true;    // no token of the line has been read yet
    bool pieceSeen_ = false;    // a token or a comment has: a "#" begins no directive
    int pieceColumn_ = 0;       // the output column at the piece's start
    int longColumn_ = 0;        // the line's column
    int longWas_ = 0;           // its column in the input
    bool longInComment_ = false;  // it began inside a block comment
    bool longDirective_ = false;  // it is a directive's
    // The line's last "/*" so far, and the text after it, for a line that
    // ends inside a comment. openerScan_: 0 when the text is found or
    // there is no "/*", 1 while passing its stars, 2 its blanks.
    int openerColumn_ = -1;
    int openerText_ = -1;
    int openerScan_ = 0;

public:
    void SetFlush(std::function<void(std::string_view)> flush) { flush_ = std::move(flush); }
    void UseLexed(LexedText *lexed) { lexed_ = lexed; }
    void SetLongLine(size_t bytes) { longLine_ = tryPiecesAt_ = bytes; }
    void SetDecideAnyway(size_t bytes) { decideAnyway_ = bytes; }
    size_t HeldBytes() const { return carry_.Size(); }

private:
    std::string *out_ = nullptr;
    // Whether the innermost scope may have an alignment waiting for the
    // next token (alignSlot, alignBase, initPending): set wherever one is
    // set or another scope becomes the innermost, so that most tokens
    // test one value instead of three.
    bool alignWaiting_ = false;
    // How far the line being read has had its columns counted: each
    // alignment counts on from the last, so that a long line with many
    // open parentheses costs time in proportion to its length. Set at
    // the start of every line, so not carried.
    size_t countedTo_ = 0;
    int countedColumn_ = 0;
    // The token before the one being read, on its line: in a scope just
    // opened, the scope's own record of its previous token is not it.
    size_t lastOffset_ = 0;  // kBeforePiece: in an earlier piece of the line, at lastColumn_
    Tok lastId_ = Tok::Punct;
    bool lastAttribute_ = false;  // with kBeforePiece: lastId_ is a word that names an attribute
    bool lastEndsPiece_ = false;  // with kBeforePiece: lastId_ is a word that ended that piece
    int lastColumn_ = 0;
    int lineColumn_ = 0;  // where the line being counted begins
    int countedFrom_ = 0;  // the column where `rest`, the line or the piece of it being read, begins
    void StartCounting(int column)
    {
        countedTo_ = 0;
        countedColumn_ = lineColumn_ = countedFrom_ = column;
    }
    // The column of `offset` in the line, or in the piece of it being
    // read. Tokens come in order, so each count goes on from the last; an
    // offset before it (the name before a parenthesis, counted after what
    // follows it) is counted from the start again.
    int CountTo(std::string_view rest, size_t offset)
    {
        if (offset < countedTo_) {
            countedTo_ = 0;
            countedColumn_ = countedFrom_;
        }
        const char *from = rest.data() + countedTo_;
        const size_t span = offset - countedTo_;
#if defined(WINDENT_WIDE_SCAN)
        if (span <= 16 && countedColumn_ < maxColumn_ && pieceEnd_ - from >= 16 && OneColumnEach(from, span))
            countedColumn_ += static_cast<int>(span);
        else
#endif
            countedColumn_ = Columns(std::string_view(from, span), countedColumn_);
        countedTo_ = offset;
        return Clamp(countedColumn_);
    }
    // The line's own leading blanks stay: they go out with its text, in
    // one append.
    bool keptBlanks_ = false;
    // Between a comment that turns formatting off ("// clang-format off",
    // "/* *INDENT-OFF* */") and the one of the same tool that turns it on
    // again, every line keeps its blanks and is no evidence for the style;
    // its tokens still count for the structure around it. 0 where it is
    // on, else which tool's comment turned it off (FormattingSwitch).
    uint8_t formatOff_ = 0;
    // Whether a line's text in code begins with a comment long enough to
    // say more than its opener: the only lines asked FormattingSwitch.
    static bool BeginsWithComment(std::string_view rest)
    {
        return rest.size() > 3 && rest[0] == '/' && (rest[1] == '/' || rest[1] == '*');
    }
    static int FormattingSwitch(std::string_view rest);

    // A count's record of where it stands (CountCheckpoints), or null.
    // While it records, counts.fieldsRead holds what the lines since the
    // last checkpoint read, and readsBefore_ what the lines before did.
    CountCheckpoints *checkpoints_ = nullptr;
    size_t run_ = 0;  // this count's entry in checkpoints_
    const char *textStart_ = nullptr;
    size_t nextCheckpoint_ = kCheckpointBytes;  // offsets in the text
    size_t stopAt_ = SIZE_MAX;  // Lines stops at the first line end from here
    unsigned readsBefore_ = 0;
    LineCounts atCheckpoint_;  // the counts at the last checkpoint
    // A count that may stop once its lines can no longer keep mustKeep_
    // of their blanks, each of the text's textLines_ that may keep its
    // blanks (LexedText::countableFrom) keeping at most one.
    size_t mustKeep_ = 0;
    size_t textLines_ = 0;
    bool gaveUp_ = false;
    void TakeCheckpoint(size_t offset);
    friend struct CountCheckpoints;
    friend LineCounts CountUnchanged(std::string_view text, const Style &style, LexedText *lexed, size_t mustKeep);
    static bool SameState(const State &a, const State &b);
    static bool SameDirective(const State &a, const State &b);
    static bool SameLineBefore(const State &a, const State &b);
    // Takes over another count's state where this count would have the
    // same, keeping its own style, counts and record.
    void ResumeFrom(const State &from);
};

// The tokens of the line being read: lexed (and kept, when asked), or
// read back from an earlier count of the same text. Each line is read to
// its end, where Next returns 0 and the lexer's state is final.
class Reindenter::State::LineTokens {
public:
    LineTokens(State &state, std::string_view rest)
        : state_(state), text_(rest.data()),
          lexer_(rest, state.lexer_, static_cast<size_t>(state.pieceEnd_ - rest.data())),
          readBack_(state.lexed_ && state.lexed_->complete && state.lexedLine_ < state.lexed_->lineEnds.size())
    {
        if (state.pieceGoesOn_ || state.midLine_)
            lexer_.ReadPiece(state.pieceGoesOn_, state.midLine_ && state.pieceSeen_);
    }
    size_t Consumed() const { return lexer_.Consumed(); }
    bool SeenAnything() const { return lexer_.SeenAnything(); }
    // Once Next has returned 0.
    size_t TrailingComment() const
    {
        if (!readBack_)
            return lexer_.TrailingComment();
        const uint32_t comment = state_.lexed_->trailingComments[state_.lexedLine_ - 1];
        return comment == UINT32_MAX ? std::string_view::npos : comment;
    }

    size_t Next(Token *out, size_t max)
    {
        LexedText *lexed = state_.lexed_;
        if (lexed && lexed->complete && state_.lexedLine_ < lexed->lineEnds.size()) {
            const size_t cursor = state_.lexedCursor_;
            const size_t count = std::min(max, lexed->lineEnds[state_.lexedLine_] - cursor);
            const LexedText::Compact *from = lexed->tokens.data() + cursor;
            for (size_t i = 0; i < count; ++i)
                out[i] = Token{from[i].id, from[i].offset};
            state_.lexedCursor_ = cursor + count;
            if (count == 0)
                state_.lexer_ = lexed->states[lexed->lineStates[state_.lexedLine_++]];
            return count;
        }
        const size_t got = lexer_.Next(out, max);
        if (lexed && !lexed->complete)
            Keep(*lexed, out, got);
        return got;
    }

private:
    // Kept apart from Next, which every count calls for every line: only
    // the first count of a text keeps its tokens.
    void Keep(LexedText &lexed, const Token *out, size_t got);

    State &state_;
    const char *text_;  // the line's text that the lexer reads
    LineLexer lexer_;
    Tok previous_ = Tok::Punct;  // the token before on the line
    // A line read back is not lexed: its trailing comment is the one kept.
    const bool readBack_;
};

} // namespace windent
