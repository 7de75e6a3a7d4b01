// The indentation of a line follows from the code before it and the first
// tokens on it, never from the blanks it had: that makes the result stable
// under re-indenting. The exceptions are a block comment's inner lines,
// which move with the comment's first line and so keep their own shape,
// and, when asked, preprocessor lines.
//
// All positions are columns. The state kept between lines is plain values
// in containers of bounded size, so that the text can come in pieces and
// no input, however deep its nesting, makes the state grow without bound.
#include "indenter.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "lexer.h"
#include "line_memory.h"
#include "wide_scan.h"

namespace windent {

bool Style::operator==(const Style &o) const
{
    return indentWidth == o.indentWidth && tabs == o.tabs && tabWidth == o.tabWidth &&
           indentNamespace == o.indentNamespace && flatNestedNamespace == o.flatNestedNamespace &&
           indentNestedNamespace == o.indentNestedNamespace &&
           indentTemplateDeclarations == o.indentTemplateDeclarations &&
           indentExternC == o.indentExternC && indentCase == o.indentCase &&
           halfCase == o.halfCase &&
           accessOffset == o.accessOffset && continuation == o.continuation &&
           alignContinuation == o.alignContinuation &&
           alignDeclarations == o.alignDeclarations && functionNameFlat == o.functionNameFlat &&
           indentReturnType == o.indentReturnType && indentMacroBlocks == o.indentMacroBlocks &&
           indentCaseBlocks == o.indentCaseBlocks &&
           keepPreprocessor == o.keepPreprocessor && commentStars == o.commentStars &&
           listContinuation == o.listContinuation && gnuDataBraces == o.gnuDataBraces && gnuBraces == o.gnuBraces &&
           gnuInitialiserBraces == o.gnuInitialiserBraces &&
           whitesmiths == o.whitesmiths && keepContinued == o.keepContinued && alignLists == o.alignLists &&
           keepBlanks == o.keepBlanks;
}

bool SameFields(const Style &a, const Style &b, unsigned f)
{
    return (!(f & kFieldIndentWidth) || a.indentWidth == b.indentWidth) && (!(f & kFieldTabs) || a.tabs == b.tabs) &&
           (!(f & kFieldTabWidth) || a.tabWidth == b.tabWidth) &&
           (!(f & kFieldNamespace) || a.indentNamespace == b.indentNamespace) &&
           (!(f & kFieldNestedNamespace) ||
            (a.flatNestedNamespace == b.flatNestedNamespace && a.indentNestedNamespace == b.indentNestedNamespace)) &&
           (!(f & kFieldTemplateDeclarations) || a.indentTemplateDeclarations == b.indentTemplateDeclarations) &&
           (!(f & kFieldExternC) || a.indentExternC == b.indentExternC) &&
           (!(f & kFieldCase) || (a.indentCase == b.indentCase && a.halfCase == b.halfCase)) &&
           (!(f & kFieldAccess) || a.accessOffset == b.accessOffset) &&
           (!(f & kFieldContinuation) || a.continuation == b.continuation) &&
           (!(f & kFieldAlign) || a.alignContinuation == b.alignContinuation) &&
           (!(f & kFieldAlignDeclarations) || a.alignDeclarations == b.alignDeclarations) &&
           (!(f & kFieldListBody) || a.listContinuation == b.listContinuation) &&
           (!(f & kFieldFunctionName) || a.functionNameFlat == b.functionNameFlat) &&
           (!(f & kFieldReturnType) || a.indentReturnType == b.indentReturnType) &&
           (!(f & kFieldMacroBlocks) || a.indentMacroBlocks == b.indentMacroBlocks) &&
           (!(f & kFieldCaseBlocks) || a.indentCaseBlocks == b.indentCaseBlocks) &&
           (!(f & kFieldPreprocessor) || a.keepPreprocessor == b.keepPreprocessor) &&
           (!(f & kFieldCommentStars) || a.commentStars == b.commentStars) &&
           (!(f & kFieldGnuBraces) || a.gnuBraces == b.gnuBraces) &&
           (!(f & kFieldGnuDataBraces) ||
            (a.gnuDataBraces == b.gnuDataBraces && a.gnuInitialiserBraces == b.gnuInitialiserBraces)) &&
           (!(f & kFieldWhitesmiths) || a.whitesmiths == b.whitesmiths) &&
           (!(f & kFieldKeepContinued) || a.keepContinued == b.keepContinued) &&
           (!(f & kFieldAlignLists) || a.alignLists == b.alignLists);
}

namespace {

// Deeper nesting than this is indented no further, so that the output stays
// within a constant factor of the input whatever the input is.
const int kMaxLevels = 64;
// Braces beyond this depth are only counted.
const size_t kMaxScopes = 256;
// Unbraced bodies and open parentheses beyond these are only counted.
const int kBodySlots = 32;
const int kParenSlots = 16;
// Preprocessor conditionals nested deeper than this do not restore the
// nesting at their #else.
const size_t kMaxConditionals = 64;
// Output is handed on once this much has gathered.
const size_t kFlushAt = 1 << 20;
// A line at least this long is re-indented in pieces once its start has
// come, so that no line need be held whole.
const size_t kLongLine = 1 << 20;
// A line whose start has not come in this many bytes (a comment as long
// before its first tokens, say) is placed by what has come: memory stays
// bounded, even in a 32-bit process, whatever the line.
const size_t kDecideAnyway = size_t(64) << 20;
// The token before a piece of a line, in place of its offset.
const size_t kBeforePiece = SIZE_MAX;
// Tokens are lexed this many at a time.
const size_t kBatch = 64;
// A count of a text keeps its state at the first line end after every so
// many bytes, within a budget for all the counts of the text. The shorter
// the stretch, the fewer lines a count that differs in a rarely read
// setting (access specifiers' offset, a template's declaration) counts
// again; the budget bounds what the points cost in memory.
const size_t kCheckpointBytes = 2048;
const size_t kCheckpointBudget = 6 << 20;
// The fields that every line reads: the unit, the tab width and the
// deepest column come from them, and whether continued lines may stay
// decides what is remembered of a line.
const unsigned kFieldsAlwaysRead = kFieldIndentWidth | kFieldTabs | kFieldTabWidth | kFieldKeepContinued;

enum class ScopeKind : uint8_t { Code, Class, List, Switch };

// A statement that governs the next one without braces: the body of an if,
// an else, a loop or a switch.
struct Body {
    bool isIf = false;
    bool isSwitch = false;
};

// A macro invocation standing alone: a word, perhaps with its arguments.
enum class Macro : uint8_t { No, Word, InArguments, Closed };

struct Scope {
    ScopeKind kind = ScopeKind::Code;
    bool topLevel = true;  // the file, a namespace or an extern block
    bool namespaceBody = false;
    int base = 0;          // the column of the scope's statements
    int labelColumn = 0;   // of a switch's case labels
    bool labelled = false;  // a case label has been read
    int closeColumn = 0;   // of the closing brace
    // A block on its own right after "#if" or "#else" whose body may stay
    // at the level of the code around it: the column of that code, until
    // the block's first line tells. Code after the brace on its own line
    // tells nothing, and the block's body then stays a level in: were the
    // next line to tell, it would tell differently once re-indented.
    int flatBase = -1;
    bool isBodyBlock = false;
    Body ownerBody;
    bool endsParentStatement = true;
    bool macroBlock = false;  // opened by a macro alone on its line, "FT_BEGIN_HEADER"
    int macroWas = -1;        // that line's column in the input, until the block's first code line
    // A braced list that a declaration at file level opened, where its
    // brace stays: the brace's column, which its rows may keep; else -1.
    int flushColumn = -1;
    bool rowsBegun = false;  // a list's line has begun inside it

    int parens = 0;
    // Where the lines inside each open parenthesis go is worked out when
    // one comes, from the column of the parenthesis's line and of what
    // follows it on its line (-1: nothing): a parenthesis closed on its
    // own line then reads no setting, and leaves the same values under
    // every style that puts its line at the same column.
    int parenLine[kParenSlots] = {};
    int parenAligned[kParenSlots] = {};
    int calleeColumn[kParenSlots] = {};  // of the name a call's parenthesis follows, or -1
    int alignSlot = -1;                 // a parenthesis waiting for the column of what follows it
    bool alignBase = false;             // a list waiting for the column of its first item

    int bodyCount = 0;
    Body bodies[kBodySlots];
    int completedCount = 0;  // the bodies that the last statement ended, for an else
    Body completed[kBodySlots];
    bool justIntroduced = false;  // a body was just opened and nothing has come yet
    bool afterCaseLabel = false;  // a case label was just read and nothing has come yet
    int startColumn = 0;          // of the line where the last statement or condition began
    int startWas = 0;             // that line's column in the input

    // The statement under way.
    bool inStatement = false;
    int tokenCount = 0;
    Tok first = Tok::Word;
    Tok previous = Tok::Word;
    Tok conditionKeyword = Tok::Word;
    bool awaitingCondition = false;
    bool conditionOpen = false;
    bool sawAssign = false;
    bool sawClassKey = false;
    bool sawEnum = false;
    bool sawNamespace = false;
    bool sawTopParen = false;
    // At file level, each parenthesis at the statement's level so far
    // follows an attribute's name after a type ("static void
    // LIBXML_ATTR_FORMAT(4,0)", "void * __attribute__((weak))") and closed
    // on its line: a function's name may still come.
    bool attributeParens = false;
    // The last parenthesis at the statement's level opened right after
    // "=" (not "operator=") or "return": a brace after it begins a
    // compound literal's list.
    bool castAfterValue = false;
    bool externLiteral = false;
    bool sawLiteral = false;  // outside parentheses ("INCLUDE \"x.h\"", a macro's line)
    bool isTemplate = false;
    bool templateHeaderClosed = false;
    // Columns that the statement's lines go in for the template headers
    // alone on their lines before it (--template-declarations=indented).
    int templateShift = 0;
    int angles = 0;
    int initColumn = -1;        // where a constructor's initialisers after ":" go
    int colonColumn = -1;       // where that ":" stands, as a comma that begins a line does
    bool initPending = false;   // the ":" was read; the next token sets initColumn
    bool sawQuestion = false;
    bool sawInitialisers = false;  // a constructor's ":" after its parameters
    Macro macro = Macro::No;
    bool macroPending = false;  // a macro invocation ended its line: the statement may be over

    Body BodyAt(int i) const { return i < kBodySlots ? bodies[i] : Body(); }
};

struct Conditional {
    size_t depth;
    size_t overflow;
    Scope top;
    bool dead;  // the branch so far is "#if 0"'s, whose code never counts
};

// The first tokens of a line, which decide its column.
struct LineStart {
    bool empty = true;
    Tok t0 = Tok::Word;
    Tok t1 = Tok::Word;
    Tok t2 = Tok::Word;
    int closers = 0;  // ")" and "]" at its start
    int braces = 0;   // "}" at its start, where the line holds nothing else ("}}", "}   };")
    bool afterMacro = false;  // the line before was a lone macro invocation, inside a function
};

// Whether a line that begins with `first` ends the statement of a macro
// alone on the line before: all but a brace, the block that the macro
// heads, and what goes on with an expression.
bool EndsLoneMacro(Tok first);

bool ContinuesExpression(Tok t)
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

bool EndsLoneMacro(Tok first) { return first != Tok::LBrace && !ContinuesExpression(first); }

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

// The tokens that a rule of a statement outside parentheses looks at (the
// cases of Feed's switch on them, which must match), from a table: a test
// of it is better predicted than the switch's jump, which most tokens,
// looked at by none, would otherwise take.
struct StatementRules {
    bool has[256] = {};
    StatementRules()
    {
        for (Tok t : {Tok::Semicolon, Tok::Comma, Tok::Question, Tok::Colon, Tok::Assign, Tok::Class, Tok::Struct,
                      Tok::Union, Tok::Enum, Tok::Namespace, Tok::Literal})
            has[static_cast<uint8_t>(t)] = true;
    }
};
const StatementRules kStatementRules;

// Whether `t` after `previous` is what only C++ has: "::", "namespace"
// before a name or a brace, "template" before "<". In C, both words are
// names that a variable may have.
bool OnlyCpp(Tok previous, Tok t)
{
    return t == Tok::Scope || (previous == Tok::Template && t == Tok::Less) ||
           (previous == Tok::Namespace && (t == Tok::Word || t == Tok::LBrace));
}

enum class Directive { Other, If, Else, Endif };

// Where the name of the directive that `rest` begins (with its "#") begins
// and ends, and where the blanks after it end.
struct DirectiveName {
    size_t begin;
    size_t end;
    size_t after;
};

DirectiveName FindDirectiveName(std::string_view rest)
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

// An unfinished line, which may grow to any length (see LineMemory).
class LineBuffer {
public:
    LineBuffer() = default;
    LineBuffer(const LineBuffer &other) { Append(other.memory_.data, other.size_); }
    LineBuffer &operator=(const LineBuffer &other)
    {
        if (this != &other) {
            Clear();
            Append(other.memory_.data, other.size_);
        }
        return *this;
    }
    ~LineBuffer() { FreeLineMemory(memory_); }

    void Append(const char *data, size_t size)
    {
        if (size == 0)
            return;
        if (size > memory_.capacity - size_) {
            const size_t needed = size_ + size;
            if (needed < size_ || !GrowLineMemory(memory_, size_, needed))
                throw std::bad_alloc();
        }
        std::memcpy(memory_.data + size_, data, size);
        size_ += size;
    }
    void Clear() { size_ = 0; }
    void DropFront(size_t n)
    {
        std::memmove(memory_.data, memory_.data + n, size_ - n);
        size_ -= n;
    }
    void Release()
    {
        FreeLineMemory(memory_);
        size_ = 0;
    }
    const char *Data() const { return memory_.data; }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    char Back() const { return memory_.data[size_ - 1]; }

private:
    LineMemory memory_;
    size_t size_ = 0;
};

} // namespace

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
    // Returns the line's column; `was` is where its text begins in the input.
    // Where a comment that ends a line begins, in the input and in the
    // output, or -1.
    struct TrailingComment {
        int was = -1;
        int now = -1;
    };
    int CodeLine(std::string_view whole, size_t blanks, int was, const TrailingComment &before);
    static bool ReturnTypeAlone(const Token *batch, size_t got);
    // Whether the next line may begin a declaration at the file's level:
    // outside any statement, parenthesis or brace past the deepest.
    // Whether the statement an else begins has not come yet: the else was
    // the last token, and its body is the last one open.
    static bool ElseBodyToCome(const Scope &s)
    {
        return s.justIntroduced && s.bodyCount > 0 && s.previous == Tok::Else;
    }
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
    bool FlatContinuation(const Scope &s, const LineStart &start) const;
    int KeptContinuation(const Scope &s, const LineStart &start, int was) const;
    bool CommentedOutCode(std::string_view rest, int was, int column) const;
    bool CommentHeadsALabel(const Scope &s, std::string_view rest, int was) const;
    bool OldStyleHeadBefore() const;
    static bool GotoLabel(const Scope &s, const LineStart &start);
    bool GotoLabelKept(const Scope &s, const LineStart &start, int was) const;

    void Feed(Token token, std::string_view rest, int lineColumn, bool firstOnLine);
    // Feeds a batch of the line's tokens, noting each as the one before the next.
    void FeedBatch(const Token *batch, size_t got, std::string_view rest, int lineColumn, bool *first)
    {
        for (size_t i = 0; i < got; ++i) {
            Feed(batch[i], rest, lineColumn, *first);
            lastOffset_ = batch[i].offset;
            lastId_ = batch[i].id;
            *first = false;
        }
    }
    void StartStatement(Scope &s, Tok t, int lineColumn, bool firstOnLine);
    void EndStatement(Scope &s);
    static void ResetStatement(Scope &s);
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
    bool ListContinuation() const { return Read(kFieldListBody) && values_.listContinuation; }
    bool FunctionNameFlat() const { return Read(kFieldFunctionName) && values_.functionNameFlat; }
    bool IndentReturnType() const { return Read(kFieldReturnType) && values_.indentReturnType; }
    bool IndentMacroBlocks() const { return Read(kFieldMacroBlocks) && values_.indentMacroBlocks; }
    bool IndentCaseBlocks() const { return Read(kFieldCaseBlocks) && values_.indentCaseBlocks; }
    bool KeepPreprocessor() const { return Read(kFieldPreprocessor) && values_.keepPreprocessor; }
    int CommentStars() const { return Read(kFieldCommentStars) ? values_.commentStars : 0; }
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
    // A block comment begins that its first line left open.
    void OpenComment(int shift, int column, int text)
    {
        commentShift_ = shift;
        commentColumn_ = column;
        commentText_ = text;
        commentTextColumn_ = -1;
        commentStarSeen_ = false;
    }
    bool firstLine_ = true;
    bool afterConditional_ = false;  // the last line that was not blank began or switched a conditional
    bool afterEndif_ = false;        // it ended one
    bool endifHeld_ = false;         // a comment alone after such an "else\n#endif" leaves it to the next line
    bool elseChain_ = false;         // this line's "if" stands where the else before it does: "else\nif (b)"
    int labelledBlock_ = -1;         // where a block opened after this line's goto label goes ("again: {")
    // Some code line so far stood further in than column 0 and stays so:
    // the text was indented, and a line at column 0 may have been put there
    // by hand. What stays, stays on the next run, so that run decides the
    // same.
    bool indentedSoFar_ = false;
    // The column of old-style parameter declarations ("f (a)\n     int a;")
    // that stayed where they stand, while more of them may come, or -1.
    int oldStyleColumn_ = -1;
    // The comment that ended the line before: one alone on the next line
    // at its column goes on with it ("x = 1;\t// why\n\t\t// and why not").
    TrailingComment trailing_;
    int lineWas_ = 0;      // the column of the line being read, in the input
    int previousEnd_ = 0;  // about where the last code line's text ended, in columns
    // The start of the last code line and where its first tokens begin, for
    // telling a continued line lined up under one of them.
    static constexpr size_t kPreviousBytes = 256;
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
    bool LinedUp(const Scope &s, int was) const;
    // Whether a column is that of one of the line before's first tokens,
    // or (`items`) of one that a table's item continued on the next line
    // may line up with: one that follows a "(" or a "{", and the first
    // when the line itself began an item.
    bool UnderTheLineBefore(int was, bool items = false) const;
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
    bool scanDone_ = false;    // a comment began: what follows does not count
    int DirectiveLineColumn(std::string_view rest) const;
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
    int lastColumn_ = 0;
    int lineColumn_ = 0;  // where the line being counted begins
    void StartCounting(int column)
    {
        countedTo_ = 0;
        countedColumn_ = lineColumn_ = column;
    }
    // The column of `offset` in the line. Tokens come in order, so each
    // count goes on from the last; an offset before it (none is expected)
    // is counted from the line's start.
    int CountTo(std::string_view rest, size_t offset)
    {
        if (offset < countedTo_)
            StartCounting(lineColumn_);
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

void Reindenter::State::LineTokens::Keep(LexedText &lexed, const Token *out, size_t got)
{
    for (size_t i = 0; i < got; ++i) {
        lexed.tokens.push_back(LexedText::Compact{static_cast<uint32_t>(out[i].offset), out[i].id});
        // Keywords have their own spacing: "if (", "sizeof (".
        if (out[i].id == Tok::LParen && previous_ == Tok::Word && out[i].offset > 0) {
            const char before = text_[out[i].offset - 1];
            lexed.spacedCalls += before == ' ' ? 1 : 0;
            lexed.tightCalls += before != ' ' && before != '\t' ? 1 : 0;
        }
        lexed.cppTokens += OnlyCpp(previous_, out[i].id) ? 1 : 0;
        previous_ = out[i].id;
    }
    if (got == 0) {
        lexed.lineEnds.push_back(static_cast<uint32_t>(lexed.tokens.size()));
        // Most lines end in the state the line before ended in.
        if (lexed.states.empty() ||
            std::memcmp(&lexed.states.back(), &state_.lexer_, sizeof(LexerState)) != 0)
            lexed.states.push_back(state_.lexer_);
        lexed.lineStates.push_back(static_cast<uint32_t>(lexed.states.size() - 1));
        const size_t comment = lexer_.TrailingComment();
        lexed.trailingComments.push_back(comment == std::string_view::npos ? UINT32_MAX : static_cast<uint32_t>(comment));
    }
}

// The line's first token, if any, without reading it.
bool Reindenter::State::FirstToken(std::string_view rest, Token *token)
{
    if (lexed_ && lexed_->complete && lexedLine_ < lexed_->lineEnds.size()) {
        if (lexedCursor_ >= lexed_->lineEnds[lexedLine_])
            return false;
        *token = Token{lexed_->tokens[lexedCursor_].id, lexed_->tokens[lexedCursor_].offset};
        return true;
    }
    LexerState peek = lexer_;
    LineLexer lexer(rest, peek);
    return lexer.Next(token, 1) == 1;
}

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

const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
const char kSpaces[] = "                                                                ";

void Reindenter::State::Indent(int columns, std::string_view original, bool counted, int was)
{
    columns = Clamp(columns);
    const bool useTabs = Tabs();
    // Blanks kept must stand for their column in the editor too: spaces
    // alone, tabs read as 8 columns, as most editors show them and as a
    // style of spaces reads them, or the tabs of a style that writes them.
    // Only the first two are evidence for the style: tabs read as a level
    // of 4 would make a style with such tabs fit spaces that line code up
    // under tabs of 8 ("\t\t    foo(" in git). A space before a tab,
    // which the tab swallows, is never kept, nor are folded blanks, held
    // as a column and runs rather than as themselves.
    const bool atColumn = values_.keepBlanks && !folded_ && was == columns &&
                          original.find(" \t") == std::string_view::npos;
    const bool anyTabWidth = atColumn && (tabWidth_ == 8 || original.find('\t') == std::string_view::npos);
    const bool kept = anyTabWidth || (atColumn && useTabs);
    size_t tabs = 0;
    if (useTabs) {
        tabs = static_cast<size_t>(columns / tabWidth_);
        columns %= tabWidth_;
    }
    const size_t spaces = static_cast<size_t>(columns);
    if (counted) {
        ++counts.lines;
        bool same = !folded_ && original.size() == tabs + spaces;  // folded blanks are never the same
        if (leadingTabs_ >= 0) {
            same = same && static_cast<size_t>(leadingTabs_) == tabs;
        } else {
            for (size_t i = 0; same && i < original.size(); ++i)
                same = original[i] == (i < tabs ? '\t' : ' ');
        }
        counts.styledBlanks += same ? 1 : 0;
        // A line whose blanks are kept whatever a tab is comes out
        // unchanged too.
        same = same || anyTabWidth;
        counts.unchanged += same ? 1 : 0;
        if (same) {
            keptBlanks_ = true;
            return;
        }
    }
    if (kept) {
        keptBlanks_ = true;
        return;
    }
    if (!out_)
        return;
    for (size_t n = tabs; n > 0;) {
        const size_t step = std::min(n, sizeof kTabs - 1);
        out_->append(kTabs, step);
        n -= step;
    }
    for (size_t n = spaces; n > 0;) {
        const size_t step = std::min(n, sizeof kSpaces - 1);
        out_->append(kSpaces, step);
        n -= step;
    }
}

int Reindenter::State::ElseColumn(const Scope &s) const
{
    for (int i = std::min(s.completedCount, kBodySlots); i-- > 0;)
        if (s.completed[i].isIf)
            return Clamp(s.base + i * unit_);
    return StatementColumn(s);
}

namespace {
// The name of a macro that stands for an attribute, or of the compilers'
// own: "__attribute__", "__declspec", or one without a lower-case letter
// ("G_GNUC_PRINTF", "_GL_ATTRIBUTE_FORMAT"), as function names seldom are.
bool IsAttributeName(std::string_view word)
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
bool AttributeAt(std::string_view text, size_t at)
{
    return IsAttributeName(text.substr(at, WordEnd(text, at) - at));
}
} // namespace

// A declaration continued at file level with the function's name, as in
// "static int\nname(void)", stays at its level.
bool Reindenter::State::FlatContinuation(const Scope &s, const LineStart &start) const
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
    if (s.bodyCount > 0 || s.sawAssign || (s.sawTopParen && !afterAttribute) ||
        (s.previous == Tok::RBracket && s.first != Tok::LBracket))
        return false;
    switch (start.t0) {
    case Tok::Word: case Tok::Operator: case Tok::Star: case Tok::Amp: case Tok::Tilde: case Tok::Scope:
        return FunctionNameFlat();
    // After a line of specifiers alone ("static\nvoid *f(void)"), the
    // return type goes on at the declaration's level too.
    case Tok::Void: case Tok::Int: case Tok::Char: case Tok::Long: case Tok::Short: case Tok::Unsigned:
    case Tok::Signed: case Tok::Float: case Tok::Double: case Tok::Bool: case Tok::Const:
        return (s.previous == Tok::Static || s.previous == Tok::Inline || s.previous == Tok::Extern ||
                s.previous == Tok::Constexpr) &&
               FunctionNameFlat();
    default:
        return false;
    }
}

// How a long call or condition is lined up is more often its author's
// choice than any rule's: a continued line that already sits deeper than
// its statement's first line, and not past the end of the line before it,
// stays where it is. What a rule puts at its statement's level (a closing
// parenthesis, a function's name) is not a continued line.
// A statement moved as a whole (code pasted at another depth) takes its
// continued lines along: a line that does not line up where it is may
// where its statement's first line moved it.
int Reindenter::State::KeptContinuation(const Scope &s, const LineStart &start, int was) const
{
    if (!s.inStatement || overflow_ > 0 || start.t0 == Tok::RBrace || (start.t0 == Tok::LBrace && s.parens == 0))
        return -1;
    if (s.parens - start.closers <= 0 &&
        (start.closers > 0 || s.templateHeaderClosed || FlatContinuation(s, start)))
        return -1;
    // A file-level initialiser's text may go on at the declaration's
    // level, a translation macro's too ("N_(\"...\""), and so may the ";"
    // that ends it.
    if (was == s.startColumn && s.topLevel && s.sawAssign && s.parens == 0 &&
        (start.t0 == Tok::Literal || start.t0 == Tok::Semicolon ||
         (start.t0 == Tok::Word && start.t1 == Tok::LParen && start.t2 == Tok::Literal)))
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
    if (was > s.startColumn && was <= std::min(previousEnd_, maxColumn_) && LinedUp(s, was))
        return was;
    const int moved = was + s.startColumn - s.startWas;
    if (moved != was && moved > s.startColumn && moved <= std::min(previousEnd_, maxColumn_) && LinedUp(s, moved))
        return moved;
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
           start.t0 != Tok::RBrace && was <= previousEnd_ && UnderTheLineBefore(was, true);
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
    if (was >= column || rest.size() < 3 || rest[0] != '/' || (rest[1] != '*' && rest[1] != '/') ||
        rest[2] == rest[1])
        return false;
    size_t text = 2;
    while (text < rest.size() && (rest[text] == ' ' || rest[text] == '\t'))
        ++text;
    return text < rest.size() && Columns(rest.substr(0, text), was) == column && KeepContinued();
}

// A comment at the column of case labels, between statements, heads the
// next case: "// Errors:" before a group of cases.
bool Reindenter::State::CommentHeadsALabel(const Scope &s, std::string_view rest, int was) const
{
    return s.kind == ScopeKind::Switch && !s.inStatement && overflow_ == 0 &&
           was == s.labelColumn && rest.size() >= 2 && rest[0] == '/' && (rest[1] == '*' || rest[1] == '/') &&
           KeepContinued();
}

// Whether a column lines up with something: one or two levels or
// continuations from the statement's start, an open parenthesis (or a
// continuation from it after an operator), a continuation from the name
// a call's parenthesis follows, or a token of the line before. A line
// given a stray indentation seldom does, and is put where the settings say.
bool Reindenter::State::LinedUp(const Scope &s, int was) const
{
    const int from = s.startColumn;
    for (int k = 1; k <= 2; ++k)
        if (was == from + k * unit_ || was == from + k * Continuation())
            return true;
    // An expression broken after an operator goes on a continuation in.
    const Tok p = s.previous;
    const bool afterOperator = p == Tok::Binary || p == Tok::Assign || p == Tok::Question || p == Tok::Colon ||
                               p == Tok::Shift || p == Tok::Less || p == Tok::Greater || p == Tok::Amp ||
                               p == Tok::Star || p == Tok::Not;
    for (int open = 1; open <= std::min(s.parens, kParenSlots); ++open) {
        const int column = ParenSlotColumn(s, open - 1);
        if (was == column || (afterOperator && was == column + Continuation()) ||
            (s.calleeColumn[open - 1] >= 0 && was == s.calleeColumn[open - 1] + Continuation()))
            return true;
    }
    return UnderTheLineBefore(was);
}

namespace {

// Inside a qualified name or a member access.
bool Qualifies(Tok t) { return t == Tok::Scope || t == Tok::Dot || t == Tok::Arrow; }

} // namespace

bool Reindenter::State::UnderTheLineBefore(int was, bool items) const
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
        if (items && !(i > 0 ? previousIds_[i - 1] == Tok::LParen || previousIds_[i - 1] == Tok::LBrace
                             : previousItem_))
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
        return StatementColumn(s) + (gnuData ? unit_ : 0);
    }
    if (s.inStatement) {
        const int open = std::max(0, s.parens - start.closers);
        if (open > 0)
            return ParenColumn(s, open);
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
        return StatementColumn(s) + Continuation();
    }
    if (t0 == Tok::Else)
        return ElseColumn(s);
    const bool label = !start.empty && start.t1 == Tok::Colon && IsWord(t0);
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

void Reindenter::State::ResetStatement(Scope &s)
{
    s.inStatement = false;
    s.tokenCount = 0;
    s.first = Tok::Word;
    s.awaitingCondition = s.conditionOpen = false;
    s.sawAssign = s.sawClassKey = s.sawEnum = s.sawNamespace = s.sawTopParen = s.externLiteral = false;
    s.attributeParens = s.castAfterValue = false;
    s.sawLiteral = false;
    s.isTemplate = s.templateHeaderClosed = false;
    s.templateShift = 0;
    s.angles = 0;
    s.initColumn = s.colonColumn = -1;
    s.initPending = s.sawQuestion = s.sawInitialisers = false;
    s.macro = Macro::No;
    s.macroPending = false;
}

void Reindenter::State::EndStatement(Scope &s)
{
    s.completedCount = s.bodyCount;
    std::copy(s.bodies, s.bodies + std::min(s.bodyCount, kBodySlots), s.completed);
    s.bodyCount = 0;
    s.justIntroduced = false;
    ResetStatement(s);
}

void Reindenter::State::PushBody(Scope &s, Body body)
{
    if (s.bodyCount < kBodySlots)
        s.bodies[s.bodyCount] = body;
    ++s.bodyCount;
    s.justIntroduced = true;
    ResetStatement(s);
}

void Reindenter::State::StartStatement(Scope &s, Tok t, int lineColumn, bool firstOnLine)
{
    s.flatBase = -1;
    s.startColumn = lineColumn;
    s.startWas = lineWas_;
    if (t == Tok::Else) {
        // The else belongs to the innermost if that the last statement
        // ended; the bodies around that if are open again.
        for (int i = std::min(s.completedCount, kBodySlots); i-- > 0;) {
            if (s.completed[i].isIf) {
                std::copy(s.completed, s.completed + i, s.bodies);
                s.bodyCount = i;
                break;
            }
        }
        s.completedCount = 0;
        return;
    }
    // "else if", "else switch (c)": a statement that begins on the
    // else's line takes the place of the else's body, as does an if on
    // the next line that stands where the else does or that follows a
    // conditional's directive ("else\n#endif\nif (b)", an if that one
    // branch of it chains to the else). Any other is the else's body.
    const bool head = t == Tok::If || t == Tok::Switch || t == Tok::For || t == Tok::While || t == Tok::Do;
    const bool chained = !firstOnLine || (t == Tok::If && (elseChain_ || afterConditional_ || afterEndif_));
    if (head && chained && ElseBodyToCome(s)) {
        const Body last = s.BodyAt(s.bodyCount - 1);
        if (!last.isIf && !last.isSwitch)
            --s.bodyCount;
    }
    s.completedCount = 0;
    s.justIntroduced = false;
    s.inStatement = true;
    s.first = t;
    // Outside a function a word like hash_do_for_each names a function.
    if (t == Tok::If || t == Tok::For || t == Tok::While || t == Tok::Switch || (t == Tok::LoopMacro && !s.topLevel)) {
        s.awaitingCondition = true;
        s.conditionKeyword = t;
    }
    if (t == Tok::Template)
        s.isTemplate = true;
    s.macro = t == Tok::Word && firstOnLine ? Macro::Word : Macro::No;
}

bool Reindenter::State::PreviousWordIs(std::string_view rest, std::string_view word) const
{
    return lastOffset_ != kBeforePiece && lastOffset_ < rest.size() &&
           rest.substr(lastOffset_, WordEnd(rest, lastOffset_) - lastOffset_) == word;
}

void Reindenter::State::OpenBrace(int lineColumn, bool firstOnLine, std::string_view rest)
{
    if (scopes_.size() >= kMaxScopes) {
        ++overflow_;
        return;
    }
    Scope &s = scopes_.back();
    if (labelledBlock_ >= 0 && !s.inStatement)
        lineColumn = labelledBlock_;
    s.macroPending = false;
    s.afterCaseLabel = false;
    s.flatBase = -1;
    s.rowsBegun = true;
    Scope child;
    child.topLevel = false;
    const Tok p = s.previous;
    int brace;  // the column of the brace's line or statement
    bool indentBody = true;
    if (s.justIntroduced && s.bodyCount > 0 && s.parens == 0) {
        child.isBodyBlock = true;
        child.ownerBody = s.BodyAt(s.bodyCount - 1);
        child.kind = child.ownerBody.isSwitch ? ScopeKind::Switch : ScopeKind::Code;
        --s.bodyCount;
        s.justIntroduced = false;
        brace = firstOnLine ? lineColumn : s.startColumn + (GnuBraces() ? unit_ : 0);
    } else {
        brace = firstOnLine || !s.inStatement || s.parens > 0 ? lineColumn : s.startColumn;
        // After a constructor's ":", a member's name or a base's template
        // arguments before a brace make it the member's initialiser.
        const bool initialiser =
            s.sawInitialisers && s.parens == 0 && (p == Tok::Word || p == Tok::Greater || p == Tok::Shift);
        // A range-based for's colon before a brace begins the list that
        // the loop goes over ("for (auto x :\n{\na,\nb\n})").
        const bool rangeList = p == Tok::Colon && s.parens > 0;
        // So does a brace on the line of the declaration's name or type it
        // follows ("std::vector<int> v{", "auto x = Foo{"): a function's
        // body comes after its parameters, a class's after its key, and a
        // brace of its own after a word is a body whose parameters a macro
        // holds ("f SIGDEFARG\n{"). Objective-C's "@interface A : B {",
        // C++'s "requires requires {" and a block after lines of macros
        // with a string each ("INCLUDE \"input.h\"\nINIT {", dash's) open
        // no list either.
        const bool braceInitialiser =
            (p == Tok::Word || p == Tok::Greater || p == Tok::Shift) && !firstOnLine && s.parens == 0 &&
            s.inStatement && s.tokenCount >= 2 && !s.sawTopParen && !s.sawClassKey && !s.sawNamespace &&
            !s.sawLiteral && s.first != Tok::Punct && !PreviousWordIs(rest, "requires");
        // A cast's parentheses after "=" or "return" before it make it a
        // compound literal's ("*p = (struct point) {").
        const bool compoundLiteral = p == Tok::RParen && s.parens == 0 && s.castAfterValue;
        if (s.kind == ScopeKind::List || (s.sawEnum && !s.sawTopParen) || p == Tok::Assign || p == Tok::Comma ||
            p == Tok::LParen || p == Tok::LBracket || p == Tok::LBrace || p == Tok::Return || p == Tok::Question ||
            initialiser || rangeList || braceInitialiser || compoundLiteral) {
            child.kind = ScopeKind::List;
            child.endsParentStatement = false;
            if (values_.keepContinued && s.topLevel && s.parens == 0 && (p == Tok::Assign || s.sawEnum) &&
                (firstOnLine ? lineColumn == lineWas_ : s.startColumn == s.startWas))
                child.flushColumn = brace;
        } else if (s.sawClassKey && !s.sawTopParen && !s.sawAssign && s.parens == 0) {
            child.kind = ScopeKind::Class;
            child.endsParentStatement = false;
        } else {
            child.kind = ScopeKind::Code;
            child.endsParentStatement = s.parens == 0 && !s.sawAssign;
            if (s.parens == 0 && s.sawNamespace) {
                child.topLevel = true;
                child.namespaceBody = true;
                indentBody = s.namespaceBody ? IndentNestedNamespace() : IndentNamespace();
            } else if (s.parens == 0 && s.externLiteral) {
                child.topLevel = true;
                indentBody = IndentExternC();
            }
        }
    }
    brace = Clamp(brace);
    child.closeColumn = brace;
    child.alignBase = child.kind == ScopeKind::List && AlignLists();
    // Only a brace that begins its line asks whether the body goes with it.
    const bool bodyAtBrace = firstOnLine && Whitesmiths();
    if (child.kind == ScopeKind::Switch) {
        if (HalfCase()) {
            child.labelColumn = Clamp(brace + unit_ / 2);
            child.base = Clamp(brace + unit_);
        } else {
            child.labelColumn = Clamp(brace + (IndentCase() ? unit_ : 0));
            child.base = Clamp(child.labelColumn + (bodyAtBrace ? 0 : unit_));
        }
    } else if (bodyAtBrace) {
        child.base = brace;
    } else {
        int body = indentBody ? unit_ : 0;
        if (child.kind == ScopeKind::List && ListContinuation())
            body = Continuation();
        // A case's block whose labels stand half a level in has its code
        // where the case's own code goes, a level into the switch.
        if (child.kind == ScopeKind::Code && s.kind == ScopeKind::Switch && brace == s.labelColumn && HalfCase())
            body = unit_ - unit_ / 2;
        child.base = Clamp(brace + body);
    }
    if (!s.inStatement && !child.isBodyBlock && child.kind == ScopeKind::Code && afterConditional_ && !s.topLevel)
        child.flatBase = StatementColumn(s);
    if (!s.inStatement && !child.isBodyBlock) {
        s.inStatement = true;  // a block on its own is a statement
        s.completedCount = 0;
        s.startColumn = lineColumn;
        s.startWas = lineWas_;
    }
    scopes_.push_back(child);
    alignWaiting_ = true;
}

void Reindenter::State::CloseBrace()
{
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (scopes_.size() < 2)
        return;  // unbalanced: nothing to close
    const bool isBodyBlock = scopes_.back().isBodyBlock;
    const Body owner = scopes_.back().ownerBody;
    const bool ends = scopes_.back().endsParentStatement;
    scopes_.pop_back();
    alignWaiting_ = true;
    Scope &s = scopes_.back();
    s.previous = Tok::RBrace;
    if (isBodyBlock) {
        PushBody(s, owner);
        EndStatement(s);
    } else if (ends) {
        EndStatement(s);
    }
}

// Whether the ":" just read ends a label: a case or default label in a
// switch, an access specifier in a class, a goto label in code.
bool Reindenter::State::IsLabelColon(const Scope &s)
{
    if (s.kind == ScopeKind::Switch && (s.first == Tok::Case || (s.first == Tok::Default && s.tokenCount == 2)))
        return true;
    if (s.tokenCount != 2)
        return false;
    if (s.kind == ScopeKind::Class)
        return true;
    return s.kind != ScopeKind::List && !IsKeyword(s.first);
}

#if defined(__GNUC__)
__attribute__((always_inline))  // once for each token: the call costs more than the body's common path
#endif
inline void Reindenter::State::Feed(Token token, std::string_view rest, int lineColumn, bool firstOnLine)
{
    const Tok t = token.id;
    if (alignWaiting_ && overflow_ == 0) {
        alignWaiting_ = false;  // the innermost scope's are taken below
        // What follows an open parenthesis or list brace on its line is
        // where the lines inside it go.
        Scope &top = scopes_.back();
        if (top.alignSlot >= 0 || top.alignBase || top.initPending) {
            const int column = CountTo(rest, token.offset);
            if (top.alignSlot >= 0)
                top.parenAligned[top.alignSlot] = column;
            if (top.alignBase)
                top.base = column;
            if (top.initPending)
                top.initColumn = column;
            top.alignSlot = -1;
            top.alignBase = top.initPending = false;
        }
    }
    if (t == Tok::LBrace) {
        OpenBrace(lineColumn, firstOnLine, rest);
        return;
    }
    if (t == Tok::RBrace) {
        CloseBrace();
        return;
    }
    if (overflow_ > 0)
        return;  // too deep to follow
    Scope &s = scopes_.back();
    s.afterCaseLabel = false;
    if (!s.inStatement)
        StartStatement(s, t, lineColumn, firstOnLine);
    if (t == Tok::Else && !s.inStatement) {
        PushBody(s, Body());
        s.previous = t;
        return;
    }
    if (t == Tok::Do && s.tokenCount == 0) {
        PushBody(s, Body());
        s.previous = t;
        return;
    }
    // A condition follows its keyword at once ("if constexpr" aside).
    if (s.awaitingCondition && s.tokenCount > 0 && t != Tok::LParen && t != Tok::Constexpr)
        s.awaitingCondition = false;
    // Inside its arguments, only the parenthesis that closes them changes
    // anything (below), and the tokens there take no test of their own.
    if (s.tokenCount > 0 && s.macro != Macro::No && s.macro != Macro::InArguments)
        s.macro = s.macro == Macro::Word && t == Tok::LParen ? Macro::InArguments : Macro::No;
    ++s.tokenCount;

    // A template's header: its angle brackets nest like parentheses. A
    // member template defined outside its class has a second header.
    if (t == Tok::Template && s.parens == 0)
        s.isTemplate = true;
    const bool angle = s.isTemplate && s.parens == s.angles &&
                       (t == Tok::Less || (s.angles > 0 && (t == Tok::Greater || t == Tok::Shift)));
    if (t == Tok::LParen || t == Tok::LBracket || (angle && t == Tok::Less)) {
        if (t == Tok::LParen && s.parens == 0) {
            // tokenCount holds this parenthesis and the name before it.
            s.attributeParens = (s.attributeParens || !s.sawTopParen) && s.tokenCount >= 3 && s.topLevel &&
                                !firstOnLine && lastId_ == Tok::Word &&
                                (lastOffset_ == kBeforePiece ? lastAttribute_ : AttributeAt(rest, lastOffset_));
            s.castAfterValue = (s.previous == Tok::Assign && s.sawAssign) || s.previous == Tok::Return;
            s.sawTopParen = true;
            if (s.awaitingCondition) {
                s.awaitingCondition = false;
                s.conditionOpen = true;
            }
        }
        if (s.parens < kParenSlots) {
            s.parenLine[s.parens] = lineColumn;
            s.parenAligned[s.parens] = -1;
            s.calleeColumn[s.parens] = -1;
            if (t == Tok::LParen && !firstOnLine && IsWord(lastId_) && values_.keepContinued)
                s.calleeColumn[s.parens] = lastOffset_ == kBeforePiece ? lastColumn_ : CountTo(rest, lastOffset_);
            s.alignSlot = s.parens;
            alignWaiting_ = true;
        }
        ++s.parens;
        if (angle)
            ++s.angles;
    } else if (t == Tok::RParen || t == Tok::RBracket || angle) {
        if (t == Tok::RParen && s.parens == 1 && s.macro == Macro::InArguments)
            s.macro = Macro::Closed;
        s.alignSlot = -1;
        const int closing = angle ? std::min(s.angles, t == Tok::Shift ? 2 : 1) : 1;
        s.parens = std::max(0, s.parens - closing);
        if (angle) {
            s.angles -= closing;
            if (s.angles == 0) {
                // What follows the header, "struct A<B<C>>" or "f<T>()",
                // has angle brackets of no account.
                s.isTemplate = false;
                s.templateHeaderClosed = true;
                s.previous = t;
                return;
            }
        }
        if (s.parens == 0 && s.conditionOpen && t == Tok::RParen) {
            PushBody(s, Body{s.conditionKeyword == Tok::If, s.conditionKeyword == Tok::Switch});
            s.previous = t;
            return;
        }
    } else if (s.parens == 0 && kStatementRules.has[static_cast<uint8_t>(t)]) {
        switch (t) {
        case Tok::Semicolon:
            EndStatement(s);
            break;
        case Tok::Comma:
            if (s.kind == ScopeKind::List)
                ResetStatement(s);
            break;
        case Tok::Question: s.sawQuestion = true; break;
        case Tok::Colon:
            if (s.sawTopParen && !s.sawQuestion && !s.sawClassKey && s.kind != ScopeKind::Switch) {
                s.sawInitialisers = true;
                if (s.initColumn < 0 && AlignContinuation()) {
                    s.initPending = true;  // a constructor's initialisers
                    alignWaiting_ = true;
                    s.colonColumn = CountTo(rest, token.offset);
                }
            }
            if (IsLabelColon(s)) {
                const bool caseLabel = s.kind == ScopeKind::Switch && (s.first == Tok::Case || s.first == Tok::Default);
                ResetStatement(s);
                s.labelled = s.labelled || caseLabel;
                s.afterCaseLabel = caseLabel;
                s.previous = t;
                return;
            }
            break;
        case Tok::Assign:
            if (s.previous != Tok::Operator)  // "operator=" declares, not assigns
                s.sawAssign = true;
            break;
        case Tok::Class: case Tok::Struct: case Tok::Union: s.sawClassKey = true; break;
        case Tok::Enum: s.sawEnum = true; break;
        case Tok::Namespace: s.sawNamespace = true; break;
        case Tok::Literal:
            if (s.first == Tok::Extern && s.tokenCount == 2)
                s.externLiteral = true;
            s.sawLiteral = true;
            break;
        default: break;
        }
    }
    s.templateHeaderClosed = false;
    s.previous = t;
}

inline void Reindenter::State::LineBreak(const LineTokens &lexer, bool first)
{
    if (!pieceGoesOn_) {
        EndLine();
        return;
    }
    pieceUsed_ = lexer.Consumed();
    pieceFirst_ = first;
    pieceSeen_ = lexer.SeenAnything();
}

size_t Reindenter::State::FeedTokens(std::string_view rest, int column)
{
    LineTokens lexer(*this, rest);
    Token batch[kBatch];
    bool first = true;
    StartCounting(column);
    while (const size_t got = lexer.Next(batch, kBatch)) {
        FeedBatch(batch, got, rest, column, &first);
    }
    LineBreak(lexer, first);
    return lexer.TrailingComment();
}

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

void Reindenter::State::EndLine()
{
    Scope &s = scopes_.back();
    s.alignSlot = -1;
    s.alignBase = false;
    // Items after a list's brace on its line make the lines after it that
    // list's items continued, not its first row; a line that ends inside
    // any other scope has begun a line in it.
    if (lastId_ != Tok::LBrace)
        s.rowsBegun = true;
    // An attribute's parentheses close on their line: a parenthesis that
    // goes on past it holds a function's parameters or a call.
    if (s.parens > 0)
        s.attributeParens = false;
    if (s.inStatement && s.parens == 0 && (s.macro == Macro::Word || s.macro == Macro::Closed))
        s.macroPending = true;
}

void Reindenter::State::Preprocessor(std::string_view rest)
{
    const Directive kind = DirectiveKind(rest);
    afterConditional_ = kind == Directive::If || kind == Directive::Else;
    // "else\n#endif\n#if B\nif (b) {": the statement comes after the
    // else's conditional still, with another of its own.
    afterEndif_ = kind == Directive::Endif || (afterEndif_ && kind == Directive::If);
    switch (kind) {
    case Directive::If:
        if (conditionals_.size() < kMaxConditionals)
            conditionals_.push_back(Conditional{scopes_.size(), overflow_, scopes_.back(), NeverTaken(rest)});
        else
            ++conditionalOverflow_;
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

inline void Reindenter::State::Put(std::string_view text, std::string_view end)
{
    if (!out_)
        return;
    if (flush_ && text.size() >= kFlushAt) {
        flush_(*out_);
        out_->clear();
        flush_(text);
        out_->append(end.data(), end.size());
    } else if (text.data() + text.size() == end.data()) {
        out_->append(text.data(), text.size() + end.size());  // side by side in the input
    } else {
        out_->append(text.data(), text.size());
        out_->append(end.data(), end.size());
    }
    if (flush_ && out_->size() >= kFlushAt) {
        flush_(*out_);
        out_->clear();
    }
}

template <bool kGoesOn>
size_t Reindenter::State::Line(std::string_view text, std::string_view end)
{
    size_t bom = 0;  // the bytes up to the end of a byte order mark
    if (firstLine_) {
        // A byte order mark goes first; blanks before it count as leading.
        const size_t before = text.find_first_not_of(" \t");
        if (before != std::string_view::npos && text.size() - before >= 3 &&
            std::memcmp(text.data() + before, "\xEF\xBB\xBF", 3) == 0)
            bom = before + 3;
        if (bom > 0)
            ClearFold();  // blanks before a byte order mark are not the line's own
    }
    const std::string_view whole = text.substr(bom);
    const bool directiveGoesOn = DirectiveGoesOn();
    const bool keepWhole = KeepWhole();
    const bool inComment = lexer_.mode == Mode::BlockComment;
    size_t blanks = 0;
    int was = 0;  // the column the line's text begins at in the input
    if (!LeadingColumns(whole, &blanks, &was)) {
        while (blanks < whole.size() && (whole[blanks] == ' ' || whole[blanks] == '\t'))
            ++blanks;
        was = Columns(whole.substr(0, blanks));
    }
    if (folded_)
        was = Columns(whole.substr(0, blanks), foldedColumns_);  // on from the folded blanks' column
    const std::string_view rest = whole.substr(blanks);
    // Nearly every line's text starts with its content.
    const auto isContent = [](char c) { return c != '\r' && c != '\f' && c != '\v'; };
    bool hasContent = !rest.empty() && isContent(rest[0]);
    if (!hasContent)
        hasContent = std::find_if(rest.begin(), rest.end(), isContent) != rest.end();
    if constexpr (kGoesOn) {
        if (!StartDecided(rest, keepWhole, hasContent, directiveGoesOn, text.size() >= decideAnyway_))
            return 0;
        pieceGoesOn_ = true;
        longDirective_ = false;
    }
    if (firstLine_) {
        firstLine_ = false;
        if (bom > 0 && out_)
            out_->append(text.data() + bom - 3, 3);
    }

    const std::string_view original = whole.substr(0, blanks);
    const TrailingComment trailingBefore = trailing_;
    trailing_ = TrailingComment();
    if (!kGoesOn && lexed_ && !lexed_->complete)
        lexed_->countable.push_back(!keepWhole && hasContent && !directiveGoesOn && !inComment);
    int column = 0;  // where the line's text begins in the output
    // A statement that begins on a line placed here rather than by
    // CodeLine starts where the line stands in the input.
    if (values_.keepContinued && (keepWhole || inComment))
        lineWas_ = was;
    if (keepWhole) {
        keptBlanks_ = true;
        column = was;
        FeedTokens(rest, StatementColumn(scopes_.back()));
    } else if (!hasContent) {
        // A blank line keeps only its line end, unless that would make a
        // "\r" that ended the line before and its own "\n" one line end;
        // one placed before its end has come keeps its blanks in case.
        if (afterLoneReturn_ && ((end == "\n" && rest.empty()) || kGoesOn))
            keptBlanks_ = true;
        FeedTokens(rest, 0);
    } else if (directiveGoesOn) {
        // Lined up as the directive's text goes on; one already indented
        // stays, like any continued line that the settings do not judge.
        column = was > 0 && KeepContinued() ? was : Clamp(DirectiveLineColumn(rest));
        PlaceUncounted(column, was);
        FeedTokens(rest, column);
        if constexpr (kGoesOn) {
            directiveBefore_ = directive_;
            ScanDirective(rest.substr(0, pieceUsed_), column, false);  // the line may be continued
            longDirective_ = true;
        } else if (lexer_.continued) {
            ScanDirective(rest, column, false);
        }
    } else if (inComment) {
        // An inner line that starts with a star goes under the star that
        // opened the comment; others move with the comment's first line.
        // Nor does any line of a comment that moved start left of the text
        // that follows "/* "; one that did not move keeps them all where
        // they are, as a licence's text at column 0 often stands. But a
        // "*/" under the "/*" stays under it (GNU's), and so does any line
        // there where the "/*" did not stand at column 0 (sqlite's "**";
        // at column 0 it may be text stripped of its blanks).
        int moved = std::max(0, was + commentShift_);
        const int opener = commentColumn_ < 0 ? -1 : commentColumn_ - commentShift_;  // where the "/*" stood
        const bool closes = rest.size() > 1 && rest[0] == '*' && rest[1] == '/';
        const bool underOpener = was == opener && (closes || opener > 0);
        if (commentShift_ != 0 && commentText_ >= 0 && moved < commentText_ && !underOpener)
            moved = commentText_;
        const bool starred =
            rest[0] == '*' && (rest.size() < 2 || rest[1] != '*' || (rest.size() > 2 && rest[2] == '/'));
        const int starColumn = starred && commentColumn_ >= 0 ? commentColumn_ + CommentStars() : moved;
        // Right of where either would put it: where it goes decides the same.
        const bool star = starred && (commentTextColumn_ < 0 || (commentStarSeen_ && commentTextColumn_ > moved &&
                                                                 commentTextColumn_ > starColumn));
        column = star ? starColumn : moved;
        if (!star)
            commentTextColumn_ = column;
        commentStarSeen_ = commentStarSeen_ || star;
        if (star && commentColumn_ >= 0) {
            // Evidence for the stars' column only, apart from the code's.
            ++counts.starLines;
            counts.starsUnchanged += column == was ? 1 : 0;
            const int offset = was - commentColumn_;
            if (offset >= 0 && offset < LineCounts::kStarOffsets)
                ++counts.starsAt[offset];
        }
        PlaceUncounted(column, was);
        LineStart start;
        Token token;
        if (FirstToken(rest, &token)) {
            start.empty = false;
            start.t0 = token.id;
        }
        FeedTokens(rest, Column(start));
    } else if (rest[0] == '#' && lexer_.mode == Mode::Code) {
        const bool keep = KeepPreprocessor();
        column = keep ? was : 0;
        if (keep) {
            // Only an indented directive is evidence for keeping them.
            ++counts.lines;
            counts.unchanged += was > 0 ? 1 : 0;
            keptBlanks_ = true;
        } else {
            Indent(0, original, true);
        }
        Preprocessor(rest);
        const size_t comment = FeedTokens(rest, column);
        if (!kGoesOn && comment != std::string_view::npos)
            NoteTrailingComment(rest, comment, was, column);
        if constexpr (kGoesOn) {
            directiveBefore_ = directive_;
            ScanDirective(rest.substr(0, pieceUsed_), column, true);
            longDirective_ = true;
        } else if (lexer_.continued) {
            ScanDirective(rest, column, true);
        }
    } else {
        column = CodeLine(whole, blanks, was, trailingBefore);
        afterConditional_ = false;
        afterEndif_ = endifHeld_;
        endifHeld_ = false;
    }
    if constexpr (kGoesOn) {
        pieceGoesOn_ = false;
        inPieces_ = midLine_ = true;
        longColumn_ = column;
        longWas_ = was;
        longInComment_ = inComment;
        openerColumn_ = openerText_ = -1;
        openerScan_ = 0;
        pieceColumn_ = column;
    }
    // Of a line that goes on, as much as was read.
    const size_t shown = kGoesOn ? pieceUsed_ : rest.size();
    if (folded_) {
        if (keptBlanks_)
            PutFolded();
        ClearFold();
    }
    Put(keptBlanks_ ? std::string_view(original.data(), blanks + shown) : rest.substr(0, shown),
        kGoesOn ? std::string_view() : end);
    keptBlanks_ = false;
    if constexpr (kGoesOn) {
        EndPiece(rest, shown);
        KeepPreviousLine();  // the start of the line goes before the next line comes
        return bom + blanks + shown;
    }
    if (!inComment && lexer_.mode == Mode::BlockComment) {
        // The comment's inner lines move as far as its first line did.
        const size_t opener = rest.rfind("/*");
        int text = -1;
        if (opener != std::string_view::npos) {
            // The stars of "/**" or of a banner are the opener's, not text.
            const size_t stars = rest.find_first_not_of('*', opener + 2);
            const size_t after = stars == std::string_view::npos ? stars : rest.find_first_not_of(" \t", stars);
            if (after != std::string_view::npos && rest[after] != '\r')
                text = Clamp(Columns(rest.substr(0, after), column));
        }
        OpenComment(column - was,
                    opener == std::string_view::npos ? -1 : Clamp(Columns(rest.substr(0, opener), column)), text);
    }
    afterLoneReturn_ = end == "\r";
    return text.size();
}

// What a line's start decides: the blanks before its text, and for a line
// of code its first tokens, the closers that lead it (as many as a batch
// holds) and the bytes that the next line may line up with.
bool Reindenter::State::StartDecided(std::string_view rest, bool keepWhole, bool hasContent, bool directive,
                                      bool waitedEnough) const
{
    const size_t enough = std::max<size_t>(static_cast<size_t>(maxColumn_), kPreviousBytes) + LineLexer::kPieceMargin;
    // Placed by what has come, once there is text enough to read the line
    // in pieces, or none, which places it as a blank line.
    if (waitedEnough)
        return rest.size() >= enough || !hasContent;
    if (rest.size() < enough || (!keepWhole && !hasContent))
        return false;
    if (keepWhole || directive)
        return true;
    // A line comment runs to the line's end, so no token will come to place
    // the line; what may line it up (CommentedOutCode) lies within the
    // deepest column, and so within what has come.
    if (lexer_.mode == Mode::Code && rest[0] == '/' && rest[1] == '/')
        return true;
    LexerState peek = lexer_;
    LineLexer lexer(rest, peek, static_cast<size_t>(pieceEnd_ - rest.data()));
    lexer.ReadPiece(true, false);
    Token batch[kBatch];
    const size_t got = lexer.Next(batch, kBatch);
    if (rest[0] == '#' && lexer_.mode == Mode::Code)
        return FindDirectiveName(rest).after < lexer.Consumed();  // its name, which yields no token
    if (lexer_.mode == Mode::BlockComment)
        return got > 0;  // the first token after the comment
    if (got == kBatch)
        return true;
    if (got < 3)
        return false;
    // A return type alone on its line is placed by its level, so that
    // what follows the tokens so far decides where the line goes. Its
    // level is told after a macro alone on the line before has ended its
    // statement, as CodeLine will end it.
    Scope s = scopes_.back();
    if (s.macroPending && EndsLoneMacro(batch[0].id))
        ResetStatement(s);
    if (AtDeclarationLevel(s) && ReturnTypeAlone(batch, got))
        return false;
    for (size_t i = 0; i < got; ++i)
        if (batch[i].id != Tok::RParen && batch[i].id != Tok::RBracket)
            return true;
    return false;
}

size_t Reindenter::State::LinePiece(std::string_view piece, std::string_view end, bool final)
{
    pieceGoesOn_ = !final;
    countedTo_ = 0;  // countedColumn_ is the column where the piece starts
    LineTokens lexer(*this, piece);
    Token batch[kBatch];
    bool first = pieceFirst_;
    while (const size_t got = lexer.Next(batch, kBatch))
        FeedBatch(batch, got, piece, lineColumn_, &first);
    const size_t used = final ? piece.size() : lexer.Consumed();
    if (longDirective_)
        ScanDirective(piece.substr(0, used), pieceColumn_, false, true);
    if (!final) {
        pieceGoesOn_ = false;
        pieceFirst_ = first;
        pieceSeen_ = lexer.SeenAnything();
        Put(piece.substr(0, used), std::string_view());
        EndPiece(piece, used);
        return used;
    }
    pieceGoesOn_ = midLine_ = inPieces_ = false;
    if (longDirective_ && !lexer_.continued)
        directive_ = directiveBefore_;
    EndLine();
    FollowOpeners(piece, piece.size());
    if (!longInComment_ && lexer_.mode == Mode::BlockComment) {
        OpenComment(longColumn_ - longWas_, openerColumn_, openerScan_ == 0 ? openerText_ : -1);
    }
    Put(piece, end);
    afterLoneReturn_ = end == "\r";
    return piece.size();
}

// Carries what the next piece needs of this one, which goes from `used`.
void Reindenter::State::EndPiece(std::string_view piece, size_t used)
{
    FollowOpeners(piece, used);
    if (!pieceFirst_ && lastOffset_ != kBeforePiece) {
        lastColumn_ = CountTo(piece, lastOffset_);
        lastAttribute_ = lastId_ == Tok::Word && AttributeAt(piece, lastOffset_);
        lastOffset_ = kBeforePiece;
    }
    CountTo(piece, used);
    pieceColumn_ = Columns(piece.substr(0, used), pieceColumn_);
}

// Follows the line's last "/*" that starts before `limit` in the piece,
// and the text after it, as far as `limit`.
void Reindenter::State::FollowOpeners(std::string_view piece, size_t limit)
{
    size_t from = 0;
    const size_t opener = piece.substr(0, std::min(limit + 1, piece.size())).rfind("/*");
    if (opener != std::string_view::npos && opener < limit) {
        openerColumn_ = Clamp(Columns(piece.substr(0, opener), pieceColumn_));
        openerText_ = -1;
        openerScan_ = 1;
        from = opener + 2;
    }
    if (openerScan_ == 1) {
        // The stars of "/**" or of a banner are the opener's, not text.
        while (from < limit && piece[from] == '*')
            ++from;
        if (from < limit)
            openerScan_ = 2;
    }
    if (openerScan_ == 2) {
        while (from < limit && (piece[from] == ' ' || piece[from] == '\t'))
            ++from;
        if (from < limit) {
            openerText_ = piece[from] != '\r' ? Clamp(Columns(piece.substr(0, from), pieceColumn_)) : -1;
            openerScan_ = 0;
        }
    }
}

// A line that has grown long is re-indented from its start as soon as the
// start decides its column, and then a piece at a time; otherwise it is
// tried again once it has doubled, so that a line whose start decides
// nothing is not read over and over.
void Reindenter::State::MaybeReadInPieces()
{
    if (lexed_ || checkpoints_ || carry_.Empty() || carry_.Size() < tryPiecesAt_ || carry_.Back() == '\r')
        return;
    const std::string_view piece(carry_.Data(), carry_.Size());
    pieceEnd_ = piece.data() + piece.size();
    const bool started = inPieces_;
    const size_t used = started ? LinePiece(piece, std::string_view(), false) : Line<true>(piece, std::string_view());
    if (!inPieces_ || (started && used == 0)) {
        if (!started && FoldBlankStart()) {
            tryPiecesAt_ = longLine_;
            return;
        }
        // Tried again once doubled, at the bound at the latest, and past it
        // as soon as a little more text has come.
        const size_t carried = carry_.Size();
        if (carried < decideAnyway_)
            tryPiecesAt_ = std::min(carried > SIZE_MAX / 2 ? SIZE_MAX : carried * 2, decideAnyway_);
        else
            tryPiecesAt_ = carried + std::min(longLine_, carried);
        return;
    }
    carry_.DropFront(used);
    tryPiecesAt_ = longLine_;
}

// Whether the line being carried may keep its leading blanks as they are,
// whatever text follows them, once they reach past the deepest column:
// only a literal's line, a blank line that keeps them to stay apart from
// a lone "\r" before it, a directive's continued line or a directive
// that keeps its place, or a comment's inner line can.
bool Reindenter::State::MayKeepBlanks() const
{
    return KeepWhole() || afterLoneReturn_ || (DirectiveGoesOn() && KeepContinued()) ||
           lexer_.mode == Mode::BlockComment || (lexer_.mode == Mode::Code && KeepPreprocessor());
}

// Folds the carried line's blanks into a column and runs, all but its last
// byte, so that the line is still carried: only once they reach past the
// deepest column, where no line of code keeps them.
bool Reindenter::State::FoldBlankStart()
{
    const char *const data = carry_.Data();
    const size_t size = carry_.Size();
    for (size_t i = 0; i < size; ++i)
        if (data[i] != ' ' && data[i] != '\t')
            return false;
    const size_t fold = size - 1;
    const int columns = Columns(std::string_view(data, fold), foldedColumns_);
    if (columns <= maxColumn_)
        return false;
    BlankRun runs[kFoldedRuns];
    int count = foldedRunCount_;
    std::copy(foldedRuns_, foldedRuns_ + count, runs);
    bool kept = foldedRunsKept_;
    for (size_t i = 0; i < fold && kept;) {
        size_t j = i + 1;
        while (j < fold && data[j] == data[i])
            ++j;
        if (count > 0 && runs[count - 1].blank == data[i])
            runs[count - 1].count += j - i;
        else if (count < kFoldedRuns)
            runs[count++] = BlankRun{data[i], j - i};
        else
            kept = false;
        i = j;
    }
    if (!kept && MayKeepBlanks())
        return false;  // held whole, then, to come out as they are
    folded_ = true;
    foldedColumns_ = columns;
    std::copy(runs, runs + count, foldedRuns_);
    foldedRunCount_ = count;
    foldedRunsKept_ = kept;
    carry_.DropFront(fold);
    return true;
}

// The folded blanks of a line that keeps its blanks, as they were.
void Reindenter::State::PutFolded()
{
    assert(foldedRunsKept_);
    static const std::string tabs(4096, '\t');
    static const std::string spaces(4096, ' ');
    for (int i = 0; i < foldedRunCount_; ++i) {
        const std::string &blanks = foldedRuns_[i].blank == '\t' ? tabs : spaces;
        for (uint64_t n = foldedRuns_[i].count; n > 0;) {
            const size_t step = static_cast<size_t>(std::min<uint64_t>(n, blanks.size()));
            Put(std::string_view(blanks.data(), step), std::string_view());
            n -= step;
        }
    }
}

// The carried piece of a line read in pieces, with the line's end.
void Reindenter::State::EndLongLine()
{
    const std::string_view all(carry_.Data(), carry_.Size());
    size_t endLength = 0;
    if (!all.empty() && all.back() == '\n')
        endLength = all.size() >= 2 && all[all.size() - 2] == '\r' ? 2 : 1;
    else if (!all.empty() && all.back() == '\r')
        endLength = 1;
    pieceEnd_ = all.data() + all.size();
    LinePiece(all.substr(0, all.size() - endLength), all.substr(all.size() - endLength), true);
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
        scanEscape_ = scanSlash_ = scanDone_ = false;
    }
    if (!first && !resume)
        directive_.onFirstLine = false;
    if (first && !resume) {
        directive_.parens = directive_.braces = directive_.firstBraces = 0;
        directive_.onFirstLine = true;
        directive_.condition = -1;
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
        if (scanSlash_) {
            scanSlash_ = false;
            if (c == '/' || c == '*') {
                scanDone_ = true;  // a comment: what follows it does not count
                break;
            }
        }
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
    return directive_.column + unit_ * (1 + braces - directive_.firstBraces);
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
int Reindenter::State::NumberRowColumn(const Scope &s, const LineStart &start, std::string_view rest,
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
int Reindenter::State::NumberRowEnd(const Scope &s, std::string_view rest, const Token *batch, size_t got,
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
Reindenter::State::MacroBlock Reindenter::State::MacroBlockLine(const Scope &s, std::string_view rest,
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
    Scope child;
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

// Whether the line before was a function's head whose parameters have
// no types, "find (name, n)", as old-style definitions declare them after
// it, whole in what was kept of it.
bool Reindenter::State::OldStyleHeadBefore() const
{
    const size_t n = previousTokens_;
    if (n < 4 || n >= kPreviousTokens || previousEnd_ - previousColumn_ >= static_cast<int>(kPreviousBytes) ||
        previousIds_[n - 1] != Tok::RParen)
        return false;
    size_t open = 0;
    while (open < n && (IsWord(previousIds_[open]) || previousIds_[open] == Tok::Star))
        ++open;  // the return type and the name
    if (open == 0 || open + 2 >= n || previousIds_[open] != Tok::LParen || previousIds_[open - 1] != Tok::Word)
        return false;
    for (size_t i = open + 1; i + 1 < n; ++i)
        if (previousIds_[i] != ((i - open) % 2 == 1 ? Tok::Word : Tok::Comma))
            return false;
    return (n - open) % 2 == 1;
}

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
    if (s.macroPending && !start.empty) {
        s.macroPending = false;
        if (EndsLoneMacro(start.t0))
            EndStatement(s);
        else
            s.macro = Macro::No;
        start.afterMacro = !s.topLevel && s.kind == ScopeKind::Code;
    }
    const std::string_view original = whole.substr(0, blanks);
    if (s.flatBase >= 0) {
        // Some code puts a block that only one branch of a conditional
        // has on the level of the code around it ("#ifndef X\n{\n\tint
        // n;"): its first line tells.
        if (values_.keepContinued && !start.empty && start.t0 != Tok::RBrace && was == s.flatBase)
            s.base = s.flatBase;
        s.flatBase = -1;
    }
    // A line of a whole that may begin a declaration at file level.
    const bool declares = AtDeclarationLevel(s) && !pieceGoesOn_ && !midLine_;
    const MacroBlock macroBlock = declares ? MacroBlockLine(s, rest, batch, got) : MacroBlock::No;
    if (s.macroWas >= 0 && !start.empty) {
        // Only a block whose first line stands where the other value of
        // the setting puts it can make that value keep more lines: further
        // in than the macro, by whatever unit, or at its column.
        const bool elsewhere = values_.indentMacroBlocks ? was == s.macroWas : was > s.macroWas;
        if (macroBlock == MacroBlock::No && elsewhere)
            ++counts.macroBlocksElsewhere;
        s.macroWas = -1;
    }
    int column = macroBlock == MacroBlock::Ends ? s.closeColumn : Clamp(Column(start));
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
        const bool oldStyleFirst = s.topLevel && s.inStatement && s.parens == 0 && was <= 8 && !start.empty &&
                                   start.t0 != Tok::LBrace && OldStyleHeadBefore();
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
        const bool goesOnComment = start.empty && was == before.was && before.now > column && rest.size() >= 2 &&
                                   rest[0] == '/' && (rest[1] == '/' || rest[1] == '*');
        // Rows that another file includes (see Column) have no level of
        // their own: the first stays where it stands (nettle's keymap.h
        // has them all one column in).
        const bool includedRows = !s.inStatement && start.t0 == Tok::Number && scopes_.size() == 1;
        if (holds && column != was && (oldStyleFirst || oldStyleNext || flushRow || includedRows)) {
            column = was;
        } else if (holds && rowColumn >= 0) {
            column = rowColumn;
        } else if (holds && column < was && goesOnComment) {
            column = Clamp(before.now);
        } else if (holds && column > was && s.kind == ScopeKind::List && start.t0 == Tok::Comma && got > 1 &&
                   Columns(rest.substr(0, batch[1].offset), was) == column) {
            // "{ a\n, b": the comma left of the items, so that what follows
            // it lines up with them (lame's lists, lighttpd's ",{").
            column = was;
        } else if (column != was && s.inStatement) {
            const int kept = KeptContinuation(s, start, was);
            if (kept >= 0)
                column = kept;
        } else if (holds && column != was && start.empty &&
                   (CommentedOutCode(rest, was, column) || CommentHeadsALabel(s, rest, was))) {
            column = was;
        } else if (holds && column < was && (ListItemLinedUp(s, start, was) || GotoLabelKept(s, start, was))) {
            column = was;
        } else if (holds && column != was && afterConditional_ && start.t0 == Tok::LBrace && !s.inStatement &&
                   !s.justIntroduced && s.parens == 0 && !s.topLevel && was == s.closeColumn) {
            column = was;  // such a block's brace may stand where its function's does
        } else if (holds && start.t0 == Tok::If && ElseBodyToCome(s) && was == s.startWas) {
            column = s.startColumn;  // "}else\nif (b) {": the chain goes on where the else went
            elseChain_ = true;
        } else if (holds && column > was && afterEndif_ && ElseBodyToCome(s)) {
            // "else\n#endif\nswitch (c) {": without the conditional's
            // code there is no else, and much code puts the statement
            // after it where the else stands rather than in as its body.
            // A comment between stays where the else is, and the line
            // after it tells which the code means.
            const Scope before = s;
            EndStatement(s);
            const bool statementAfter = Clamp(Column(start)) == was;
            if (statementAfter)
                column = was;
            if (!statementAfter || start.empty)
                s = before;
            endifHeld_ = start.empty;
        }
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
    Indent(column, original, !mayDeclareParameters, was);
    indentedSoFar_ = indentedSoFar_ || (was > 0 && column == was);
    // A comment alone on its line is passed over: the next line lines up
    // with the code before it.
    if (values_.keepContinued && !start.empty)
        RememberLine(rest, column, batch, got, BeginsAnItem(s));
    bool first = true;
    StartCounting(column);
    if (macroBlock == MacroBlock::Begins)
        OpenMacroBlock(column, was);
    else if (macroBlock == MacroBlock::Ends)
        scopes_.pop_back();
    while (got > 0) {
        if (macroBlock == MacroBlock::No)
            FeedBatch(batch, got, rest, returnTypeIn ? level : column, &first);
        got = lexer.Next(batch, kBatch);
    }
    elseChain_ = false;
    labelledBlock_ = -1;
    LineBreak(lexer, first);
    const size_t comment = lexer.TrailingComment();
    if (comment != std::string_view::npos)
        NoteTrailingComment(rest, comment, was, column);
    return column;
}

size_t Reindenter::State::Lines(const char *p, size_t n, bool final)
{
    if (n == 0)
        return 0;  // p may be null, which memchr must not see
    if (gaveUp_)
        return n;  // nothing more is counted, nor carried
    pieceEnd_ = p + n;
    const bool hasReturn = std::memchr(p, '\r', n) != nullptr;
    size_t i = 0;
    // The first "\n" at or after i, looked for again only once passed, so
    // that lines ended by "\r" alone do not each search the rest.
    const char *newline = nullptr;
    bool looked = false;
    while (i < n) {
        if (!looked || (newline && newline < p + i)) {
            newline = static_cast<const char *>(std::memchr(p + i, '\n', n - i));
            looked = true;
        }
        size_t lineEnd = newline ? static_cast<size_t>(newline - p) : n;
        size_t endLength = newline ? 1 : 0;
        if (hasReturn) {
            const char *cr = static_cast<const char *>(std::memchr(p + i, '\r', lineEnd - i));
            if (cr) {
                const size_t at = static_cast<size_t>(cr - p);
                if (at + 1 == lineEnd && newline) {
                    lineEnd = at;
                    endLength = 2;
                } else if (at + 1 < n) {
                    lineEnd = at;
                    endLength = 1;  // a carriage return alone ends a line too
                } else if (final) {
                    lineEnd = at;
                    endLength = 1;
                } else {
                    break;  // a "\n" may follow in the next piece
                }
            }
        }
        if (endLength == 0 && !final)
            break;
        Line<false>(std::string_view(p + i, lineEnd - i), std::string_view(p + lineEnd, endLength));
        i = lineEnd + endLength;
        // A count reads its text straight from the text, never from carry_
        // but for its last line.
        if (checkpoints_ && !final) {
            const size_t offset = static_cast<size_t>(p + i - textStart_);
            if (offset >= nextCheckpoint_) {
                nextCheckpoint_ = (offset / kCheckpointBytes + 1) * kCheckpointBytes;
                TakeCheckpoint(offset);
            }
            if (offset >= stopAt_)
                break;
        }
        if (mustKeep_ > 0 && counts.unchanged + lexed_->countableFrom[std::min(lexedLine_, textLines_)] < mustKeep_) {
            gaveUp_ = true;
            return n;
        }
    }
    KeepPreviousLine();  // the piece may go before the next line comes
    return i;
}

void Reindenter::State::Feed(std::string_view text, std::string *out)
{
    out_ = out;
    if (!carry_.Empty() || inPieces_) {
        size_t take;  // the bytes of this piece that complete the carried line
        if (!carry_.Empty() && carry_.Back() == '\r') {
            if (text.empty())
                return;
            take = text[0] == '\n' ? 1 : 0;
        } else {
            const char *newline = static_cast<const char *>(std::memchr(text.data(), '\n', text.size()));
            const size_t before = newline ? static_cast<size_t>(newline - text.data()) : text.size();
            const char *cr = static_cast<const char *>(std::memchr(text.data(), '\r', before));
            if (cr) {
                const size_t at = static_cast<size_t>(cr - text.data());
                if (at + 1 == text.size()) {
                    Carry(text.data(), text.size());  // a "\n" may follow
                    return;
                }
                take = text[at + 1] == '\n' ? at + 2 : at + 1;
            } else if (newline) {
                take = before + 1;
            } else {
                Carry(text.data(), text.size());
                MaybeReadInPieces();
                return;
            }
        }
        Carry(text.data(), take);
        if (inPieces_)
            EndLongLine();
        else
            Lines(carry_.Data(), carry_.Size(), true);
        carry_.Clear();
        text.remove_prefix(take);
    }
    tryPiecesAt_ = longLine_;
    const size_t used = Lines(text.data(), text.size(), false);
    carry_.Clear();
    Carry(text.data() + used, text.size() - used);
    MaybeReadInPieces();
}

void Reindenter::State::Finish(std::string *out)
{
    out_ = out;
    if (inPieces_)
        EndLongLine();
    else if (!carry_.Empty())
        Lines(carry_.Data(), carry_.Size(), true);
    carry_.Release();
}

struct CountCheckpoints {
    struct Point {
        size_t offset;      // of the next line, from the text's start
        LineCounts counts;  // what the lines since the last point added
        unsigned reads;     // the fields those lines read
        Reindenter::State state;
    };
    struct Run {
        Style style;
        // After every kCheckpointBytes of text, in order; shared with the
        // count that this one took over from where it did.
        std::vector<std::shared_ptr<const Point>> points;
        bool full = false;  // the budget ran out: no more points
        bool ended = false;  // `last` holds what the lines after the last point added
        LineCounts last;
    };
    std::vector<Run> runs;
    size_t bytes = 0;
};

void Add(LineCounts &to, const LineCounts &delta)
{
    to.lines += delta.lines;
    to.unchanged += delta.unchanged;
    to.styledBlanks += delta.styledBlanks;
    to.starLines += delta.starLines;
    to.starsUnchanged += delta.starsUnchanged;
    to.returnTypesElsewhere += delta.returnTypesElsewhere;
    to.macroBlocksElsewhere += delta.macroBlocksElsewhere;
    to.caseBlocksElsewhere += delta.caseBlocksElsewhere;
    for (int k = 0; k < LineCounts::kStarOffsets; ++k)
        to.starsAt[k] += delta.starsAt[k];
}

namespace {

LineCounts Since(const LineCounts &now, const LineCounts &then)
{
    LineCounts delta;
    delta.lines = now.lines - then.lines;
    delta.unchanged = now.unchanged - then.unchanged;
    delta.styledBlanks = now.styledBlanks - then.styledBlanks;
    delta.starLines = now.starLines - then.starLines;
    delta.starsUnchanged = now.starsUnchanged - then.starsUnchanged;
    delta.returnTypesElsewhere = now.returnTypesElsewhere - then.returnTypesElsewhere;
    delta.macroBlocksElsewhere = now.macroBlocksElsewhere - then.macroBlocksElsewhere;
    delta.caseBlocksElsewhere = now.caseBlocksElsewhere - then.caseBlocksElsewhere;
    for (int k = 0; k < LineCounts::kStarOffsets; ++k)
        delta.starsAt[k] = now.starsAt[k] - then.starsAt[k];
    return delta;
}

// The style fields (StyleField) in which `a` and `b` differ.
unsigned DifferentFields(const Style &a, const Style &b)
{
    unsigned fields = 0;
    for (unsigned bit = 1; bit != 0; bit <<= 1)
        if (!SameFields(a, b, bit))
            fields |= bit;
    return fields;
}

template <typename T> bool SameBytes(const std::vector<T> &a, const std::vector<T> &b)
{
    static_assert(std::is_trivially_copyable<T>::value, "compared byte for byte");
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

// Byte for byte where a member is a plain structure: padding that differs
// only makes two equal states look different, which costs time, never a
// wrong count.
bool Reindenter::State::SameState(const State &a, const State &b)
{
    return SameBytes(a.scopes_, b.scopes_) && a.overflow_ == b.overflow_ && SameBytes(a.conditionals_, b.conditionals_) &&
           a.conditionalOverflow_ == b.conditionalOverflow_ &&
           std::memcmp(&a.lexer_, &b.lexer_, sizeof(LexerState)) == 0 && a.commentShift_ == b.commentShift_ &&
           a.commentColumn_ == b.commentColumn_ && a.commentText_ == b.commentText_ && a.commentTextColumn_ == b.commentTextColumn_ &&
           a.commentStarSeen_ == b.commentStarSeen_ && a.firstLine_ == b.firstLine_ &&
           a.afterConditional_ == b.afterConditional_ && a.afterEndif_ == b.afterEndif_ &&
           a.oldStyleColumn_ == b.oldStyleColumn_ && a.indentedSoFar_ == b.indentedSoFar_ &&
           a.afterLoneReturn_ == b.afterLoneReturn_ && a.carry_.Empty() && b.carry_.Empty() &&
           a.lexedLine_ == b.lexedLine_ && a.lexedCursor_ == b.lexedCursor_ && a.alignWaiting_ == b.alignWaiting_ &&
           a.keptBlanks_ == b.keptBlanks_ && a.nextCheckpoint_ == b.nextCheckpoint_ &&
           a.lineWas_ == b.lineWas_ && SameDirective(a, b) && SameLineBefore(a, b);
}

bool Reindenter::State::SameDirective(const State &a, const State &b)
{
    return a.directive_.column == b.directive_.column && a.directive_.condition == b.directive_.condition &&
           a.directive_.braces == b.directive_.braces && a.directive_.parens == b.directive_.parens &&
           a.directive_.firstBraces == b.directive_.firstBraces &&
           a.directive_.onFirstLine == b.directive_.onFirstLine &&
           std::memcmp(a.directive_.parenColumn, b.directive_.parenColumn, sizeof a.directive_.parenColumn) == 0;
}

// What a continued line is checked against counts only where lines may stay.
bool Reindenter::State::SameLineBefore(const State &a, const State &b)
{
    if (!a.values_.keepContinued && !b.values_.keepContinued)
        return true;
    return a.previousEnd_ == b.previousEnd_ && a.previousColumn_ == b.previousColumn_ &&
           a.trailing_.was == b.trailing_.was && a.trailing_.now == b.trailing_.now &&
           a.previousLength_ == b.previousLength_ && a.previousTokens_ == b.previousTokens_ &&
           a.previousItem_ == b.previousItem_ && a.numberRow_.end == b.numberRow_.end &&
           (a.numberRow_.end < 0 ||
            (a.numberRow_.moved == b.numberRow_.moved && a.numberRow_.depth == b.numberRow_.depth)) &&
           std::memcmp(a.previousOffsets_, b.previousOffsets_, a.previousTokens_ * sizeof(uint16_t)) == 0 &&
           std::memcmp(a.previousIds_, b.previousIds_, a.previousTokens_ * sizeof(Tok)) == 0 &&
           std::memcmp(a.PreviousText(), b.PreviousText(), a.previousLength_) == 0;
}

void Reindenter::State::ResumeFrom(const State &from)
{
    const Style style = values_;
    const LineCounts own = counts;
    CountCheckpoints *const checkpoints = checkpoints_;
    const size_t run = run_;
    const char *const textStart = textStart_;
    const unsigned readsBefore = readsBefore_;
    const size_t mustKeep = mustKeep_;
    const size_t textLines = textLines_;
    *this = from;
    values_ = style;
    counts = own;
    checkpoints_ = checkpoints;
    run_ = run;
    textStart_ = textStart;
    readsBefore_ = readsBefore;
    mustKeep_ = mustKeep;
    textLines_ = textLines;
    scopes_.reserve(kMaxScopes);
}

void Reindenter::State::TakeCheckpoint(size_t offset)
{
    CountCheckpoints::Run &run = checkpoints_->runs[run_];
    const LineCounts delta = Since(counts, atCheckpoint_);
    const unsigned reads = counts.fieldsRead;
    readsBefore_ |= reads;
    counts.fieldsRead = kFieldsAlwaysRead;
    atCheckpoint_ = counts;
    const size_t cost = sizeof(CountCheckpoints::Point) + scopes_.size() * sizeof(Scope) +
                        conditionals_.size() * sizeof(Conditional);
    if (run.full || checkpoints_->bytes + cost > kCheckpointBudget) {
        run.full = true;  // a later point would stand in the place of this one
        return;
    }
    checkpoints_->bytes += cost;
    auto point = std::make_shared<CountCheckpoints::Point>(CountCheckpoints::Point{offset, delta, reads, *this});
    if (lexed_ && !lexed_->complete) {
        // The count that lexes the text reads no tokens back: where the
        // next count would read them from is where the lexing stands.
        point->state.lexedLine_ = lexed_->lineEnds.size();
        point->state.lexedCursor_ = lexed_->tokens.size();
    }
    run.points.push_back(std::move(point));
}

Reindenter::Reindenter(const Style &style) : state_(new State(style)) {}
Reindenter::~Reindenter() = default;
void Reindenter::Feed(std::string_view text, std::string *out) { state_->Feed(text, out); }
void Reindenter::Finish(std::string *out) { state_->Finish(out); }
size_t Reindenter::HeldBytes() const { return state_->HeldBytes(); }
LineCounts Reindenter::Counts() const { return state_->counts; }
void Reindenter::SetFlush(std::function<void(std::string_view)> flush) { state_->SetFlush(std::move(flush)); }
void Reindenter::UseLexed(LexedText *lexed) { state_->UseLexed(lexed); }
void Reindenter::SetLongLine(size_t bytes) { state_->SetLongLine(bytes); }
void Reindenter::SetDecideAnyway(size_t bytes) { state_->SetDecideAnyway(bytes); }

std::string Reindent(std::string_view text, const Style &style)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    Reindenter reindenter(style);
    reindenter.Feed(text, &out);
    reindenter.Finish(&out);
    return out;
}

LineCounts CountUnchanged(std::string_view text, const Style &style, LexedText *lexed, size_t mustKeep)
{
    Reindenter reindenter(style);
    // Offsets are kept in 32 bits.
    if (lexed && text.size() <= UINT32_MAX)
        reindenter.UseLexed(lexed);
    else
        lexed = nullptr;
    if (!lexed) {
        reindenter.Feed(text, nullptr);
        reindenter.Finish(nullptr);
        return reindenter.Counts();
    }
#ifndef NDEBUG
    // Taking over another count's results relies on SameState knowing
    // every member of State that carries between lines, and reading the
    // tokens back on their giving all that the lexer found: checked here
    // against a count that lexes the text itself.
    LineCounts plain;
    if (lexed->complete) {
        Reindenter alone(style);
        alone.Feed(text, nullptr);
        alone.Finish(nullptr);
        plain = alone.Counts();
    }
#endif
    if (!lexed->checkpoints)
        lexed->checkpoints = std::make_shared<CountCheckpoints>();
    CountCheckpoints &all = *lexed->checkpoints;
    Reindenter::State &state = *reindenter.state_;
    if (lexed->complete && mustKeep > 0) {
        state.mustKeep_ = mustKeep;
        state.textLines_ = lexed->lineEnds.size();
    }
    // The earlier count whose style differs from this one in the fewest
    // fields, the latest of those.
    const CountCheckpoints::Run *source = nullptr;
    unsigned differ = 0;
    int fewest = 33;
    if (lexed->complete) {
        for (const CountCheckpoints::Run &run : all.runs) {
            // Every line reads whether continued lines are kept: a count
            // of the other kind has nothing to hand over.
            if (run.style.keepContinued != style.keepContinued)
                continue;
            const unsigned fields = DifferentFields(run.style, style);
            int bits = 0;
            for (unsigned f = fields; f != 0; f &= f - 1)
                ++bits;
            if (bits <= fewest) {
                fewest = bits;
                source = &run;
                differ = fields;
            }
        }
    }
    CountCheckpoints::Run from;
    if (source)
        from = *source;  // copied: the list of runs grows below
    all.runs.emplace_back();
    all.runs.back().style = style;
    const size_t run = all.runs.size() - 1;
    state.checkpoints_ = &all;
    state.run_ = run;
    state.textStart_ = text.data();

    // While this count stands where the earlier one stood, the lines that
    // read none of the fields in which their styles differ do what they
    // did then: their counts are taken over instead of counted again.
    size_t at = 0;
    bool same = true;
    const CountCheckpoints::Point *taken = nullptr;  // the last point taken over
    LineCounts takenCounts;
    unsigned takenReads = 0;
    auto resume = [&]() {
        if (!taken)
            return;
        state.ResumeFrom(taken->state);
        Add(state.counts, takenCounts);
        state.readsBefore_ |= takenReads;
        state.atCheckpoint_ = state.counts;
        takenCounts = LineCounts();
        takenReads = 0;
        taken = nullptr;
    };
    for (size_t k = 0; k < from.points.size(); ++k) {
        const CountCheckpoints::Point &point = *from.points[k];
        CountCheckpoints::Run &mine = all.runs[run];
        if (same && (point.reads & differ) == 0 && !mine.full) {
            taken = &point;
            Add(takenCounts, point.counts);
            takenReads |= point.reads;
            mine.points.push_back(from.points[k]);
            at = point.offset;
            continue;
        }
        resume();
        // The stretch and the byte after it, which tells a lone "\r" at its
        // end from one of "\r\n": Lines looks at all it is given.
        state.stopAt_ = point.offset;
        const size_t through = std::min(text.size(), point.offset + 1);
        at += state.Lines(text.data() + at, through > at ? through - at : 0, false);
        if (at != point.offset) {
            same = false;
            break;
        }
        same = Reindenter::State::SameState(state, point.state);
    }
    resume();
    state.stopAt_ = SIZE_MAX;
    CountCheckpoints::Run &mine = all.runs[run];
    LineCounts result;
    if (same && from.ended && !mine.full && mine.points.size() == from.points.size() &&
        (from.last.fieldsRead & differ) == 0) {
        result = state.counts;
        Add(result, from.last);
        result.fieldsRead = state.readsBefore_ | state.counts.fieldsRead | from.last.fieldsRead;
        mine.last = from.last;
    } else {
        reindenter.Feed(text.substr(at), nullptr);
        reindenter.Finish(nullptr);
        result = state.counts;
        result.fieldsRead |= state.readsBefore_;
        mine.last = Since(state.counts, state.atCheckpoint_);
        mine.last.fieldsRead = state.counts.fieldsRead;
    }
    result.gaveUp = state.gaveUp_;
    mine.ended = !mine.full && !result.gaveUp;  // a later count cannot take over what this one did not count
#ifndef NDEBUG
    // A count that gave up did so rightly.
    assert(!lexed->complete || (result.gaveUp && result.unchanged < mustKeep && plain.unchanged < mustKeep) ||
           (result.lines == plain.lines && result.unchanged == plain.unchanged &&
            result.styledBlanks == plain.styledBlanks &&
            result.starLines == plain.starLines && result.starsUnchanged == plain.starsUnchanged &&
            result.returnTypesElsewhere == plain.returnTypesElsewhere &&
            result.macroBlocksElsewhere == plain.macroBlocksElsewhere &&
            result.caseBlocksElsewhere == plain.caseBlocksElsewhere &&
            std::equal(result.starsAt, result.starsAt + LineCounts::kStarOffsets, plain.starsAt) &&
            result.fieldsRead == plain.fieldsRead));
#endif
    if (!lexed->complete) {
        assert(lexed->countable.size() == lexed->lineEnds.size());
        lexed->countableFrom.assign(lexed->countable.size() + 1, 0);
        for (size_t k = lexed->countable.size(); k-- > 0;)
            lexed->countableFrom[k] = lexed->countableFrom[k + 1] + lexed->countable[k];
    }
    lexed->complete = true;
    return result;
}

} // namespace windent
