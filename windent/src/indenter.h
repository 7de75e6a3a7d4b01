// Re-indents C-family source. Only the blanks at the start of lines change:
// every other byte, line ends included, is kept, and the lines whose
// leading blanks belong to a literal (a raw string, a string or a comment
// continued with a backslash) are kept whole.
// The text may come in pieces of any size; memory stays bounded by a
// constant, and by 64 MiB more while a line's start has not come (see
// SetLongLine and SetDecideAnyway).
#ifndef WINDENT_INDENTER_H
#define WINDENT_INDENTER_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"

namespace windent {

// Style::commentStars's value for stars that follow each comment's own.
const int kOwnCommentStars = -1;

struct Style {
    int indentWidth = 4;      // columns a level
    bool tabs = false;        // columns are written as tabs where a tab fits
    int tabWidth = 0;         // columns a tab stands for; 0: the indent width
    bool indentNamespace = false;  // a namespace's body one level in
    // A namespace inside another's body keeps its body at its own column
    // even where namespaces' bodies go in (exiv2's "namespace Internal"),
    // or has it a level in even where they do not (libstdc++'s "tr1").
    bool flatNestedNamespace = false;
    bool indentNestedNamespace = false;
    bool indentExternC = false;    // an extern "C" block's body one level in
    // A declaration on the line after its template header alone goes a
    // level in from the header, its braces and body with it (libstdc++).
    bool indentTemplateDeclarations = false;
    bool indentCase = false;       // case labels one level into their switch
    bool halfCase = false;         // or half a level, their statements a whole one (lighttpd)
    int accessOffset = 0;          // public: and the like, columns from the class's own
    int continuation = 0;          // columns a continuation line goes in; 0: one level
    bool alignContinuation = true;   // under what follows the open parenthesis, when on its line
    bool alignDeclarations = true;   // that too in a declaration at file or class level
    bool alignLists = true;          // a braced list's lines under its first item, when on its line
    // A continued line outside parentheses under what follows its
    // statement's "=" or "return", as nginx and clang-format's styles line
    // up operands; or so but for a line that begins with an operator,
    // which goes by the continuation (libuv's "\n      && b").
    bool alignOperands = false;
    bool alignOperandsButOperators = false;
    // A "<" right after a name opens template arguments anywhere in a
    // statement ("std::is_same<", "f<T>("), which nest like parentheses,
    // as clang-format's styles line up the lines inside them; else only
    // in a template's header and in the declaration it begins. C++ that
    // writes its comparisons "a<b" reads them this way too.
    bool nestTemplateArguments = false;
    bool listContinuation = false;   // an initialiser list's items go in by the continuation, not a level
    bool initialiserListContinuation = false;  // or all lists' but an enumeration's (fmt's tables)
    bool functionNameFlat = true;  // a declaration continued at file level stays at its level
    bool indentReturnType = false;  // a function's return type alone on its line a level in (vim)
    bool indentMacroBlocks = false;  // the code between "FT_BEGIN_HEADER" and "FT_END_HEADER" a level in
    bool indentCaseBlocks = false;   // a case's block on the line after its label, a level in from it (vim)
    bool keepPreprocessor = false;  // directives keep their indentation instead of column 0
    // A block comment's inner "*" this far right of its "/*", or, with
    // kOwnCommentStars, as far as the comment's first "*" line has it, when
    // that is 0 or 1 column (zstd's banners at 0 among doc comments at 1),
    // and 1 column for a comment whose first one stands elsewhere.
    int commentStars = 1;
    bool gnuBraces = false;         // a control statement's braces half-way: a level in, the body another
    bool gnuDataBraces = false;     // a file-level structure's or initialiser's braces too
    bool gnuInitialiserBraces = false;  // or an initialiser's alone (gnulib's tables)
    // A block whose brace begins its line has its body at the brace's
    // column, and a switch's case statements stand at their labels'
    // (Whitesmiths, as PCRE2 has it with GNU's braces).
    bool whitesmiths = false;
    // A continued line already deeper than its statement's first line,
    // and not past the end of the line before it, keeps its column.
    bool keepContinued = true;
    // A line that stays at its column keeps its blanks, tabs and spaces as
    // they are, rather than the ones the style writes: for a text that
    // mixes them for the same columns on purpose. Inferred only where many
    // lines are written each way: in most code a tab where spaces go (or
    // the reverse) is a slip to mend.
    bool keepBlanks = false;

    int TabWidth() const { return tabWidth > 0 ? tabWidth : indentWidth; }
    int Continuation() const { return continuation > 0 ? continuation : indentWidth; }
    bool operator==(const Style &o) const;
    bool operator!=(const Style &o) const { return !(*this == o); }
};

// One bit for each of Style's fields, to tell which of them re-indenting
// a text read.
enum StyleField : unsigned {
    kFieldIndentWidth = 1u << 0,
    kFieldTabs = 1u << 1,
    kFieldTabWidth = 1u << 2,
    kFieldNamespace = 1u << 3,
    kFieldExternC = 1u << 4,
    kFieldCase = 1u << 5,
    kFieldAccess = 1u << 6,
    kFieldContinuation = 1u << 7,
    kFieldAlign = 1u << 8,
    kFieldAlignDeclarations = 1u << 9,
    kFieldListBody = 1u << 10,
    kFieldFunctionName = 1u << 11,
    kFieldPreprocessor = 1u << 12,
    kFieldCommentStars = 1u << 13,
    kFieldGnuBraces = 1u << 14,
    kFieldGnuDataBraces = 1u << 15,
    kFieldKeepContinued = 1u << 16,
    kFieldAlignLists = 1u << 17,
    kFieldReturnType = 1u << 18,
    kFieldMacroBlocks = 1u << 19,
    kFieldCaseBlocks = 1u << 20,
    kFieldWhitesmiths = 1u << 21,
    kFieldKeepBlanks = 1u << 22,
    kFieldNestedNamespace = 1u << 23,
    kFieldTemplateDeclarations = 1u << 24,
    kFieldAlignOperands = 1u << 25,
    kFieldTemplateArguments = 1u << 26,
};

// Whether `a` and `b` hold the same values in the fields that `fields` marks.
bool SameFields(const Style &a, const Style &b, unsigned fields);
// The fields (StyleField) in which `a` and `b` differ.
unsigned DifferentFields(const Style &a, const Style &b);

// How many of the lines that have content kept their leading blanks.
struct LineCounts {
    size_t lines = 0;
    size_t unchanged = 0;
    // Of those, the ones whose blanks are the style's own, not kept: what
    // tells tabs from spaces where both leave the same lines in place.
    size_t styledBlanks = 0;
    size_t starLines = 0;  // the inner lines of block comments that start with "*"
    size_t starsUnchanged = 0;
    // Of those, how many sit at each offset from their comment's "/*": as
    // they go where they go apart from every other line, that many keep
    // their blanks under a style that differs only in putting the stars at
    // that offset.
    static constexpr int kStarOffsets = 9;
    size_t starsAt[kStarOffsets] = {};
    // And how many sit at their own comment's offset (kOwnCommentStars).
    size_t starsAtOwn = 0;
    // Functions' return types alone on their lines that stand where the
    // other value of the return types' setting would put them: with none,
    // that value cannot keep more lines.
    size_t returnTypesElsewhere = 0;
    // The same of the first code line in a block that a macro began (by
    // whatever unit: further in than the macro, under the flat setting).
    size_t macroBlocksElsewhere = 0;
    // The same of a case's brace on the line after its label, and under
    // GNU's braces of one a level in from its label.
    size_t caseBlocksElsewhere = 0;
    // Continued lines outside parentheses that begin with an operator,
    // after their statement's operand began: with none, lining such lines
    // up under it too changes nothing.
    size_t operatorLinesAfterOperands = 0;
    // Lines that begin inside template arguments outside a header: with
    // none, the two ways of reading such a "<" differ in little else.
    size_t linesInTemplateArguments = 0;
    // The style's fields that the text's lines read (StyleField): under
    // any style that agrees with this one in them, the text re-indents
    // the same way.
    unsigned fieldsRead = 0;
    // The count stopped once its lines could no longer keep as many as
    // asked (CountUnchanged's `mustKeep`): `unchanged` is then below it,
    // and the rest is not a count of the whole text.
    bool gaveUp = false;
};

struct CountCheckpoints;

// Adds the line counts of `delta` to `to`; which fields were read is the
// caller's to combine.
void Add(LineCounts &to, const LineCounts &delta);

// The tokens of a text's lines, which do not depend on the style: kept
// by the first count of a text and read back by the next ones, so that
// measuring a text under many styles lexes it once.
struct LexedText {
    struct Compact {
        uint32_t offset;
        Tok id;
    };
    std::vector<Compact> tokens;
    std::vector<uint32_t> lineEnds;    // for each line, the index after its last token
    std::vector<uint32_t> lineStates;  // for each line, the index in `states` of the state after it
    std::vector<LexerState> states;    // the lexer's states after lines, each kept once in a row
    // For each line, where a comment that ends it begins, or UINT32_MAX.
    std::vector<uint32_t> trailingComments;
    // For each line, whether it is a code line or a directive, the only
    // lines that may keep their blanks: the same under every style, as the
    // lexer's states are. And once complete, for each line, how many such
    // lines there are from it on, so that a count can tell early that it
    // can no longer keep enough.
    std::vector<uint8_t> countable;
    std::vector<uint32_t> countableFrom;
    // The calls and declarations that put a blank between a name and its
    // parenthesis, "f (x)", and those that do not: the GNU coding
    // standards' spacing, which tells their braces where no block does.
    size_t spacedCalls = 0;
    size_t tightCalls = 0;
    // The tokens that only C++ has, such as "::".
    size_t cppTokens = 0;
    bool complete = false;
    // Where each count of the text stood every so many lines, so that a
    // count under a style that differs from an earlier one only in what
    // the earlier one did not read over some lines can take over its
    // results for them.
    std::shared_ptr<CountCheckpoints> checkpoints;
};

class Reindenter {
public:
    explicit Reindenter(const Style &style);
    ~Reindenter();
    Reindenter(const Reindenter &) = delete;
    Reindenter &operator=(const Reindenter &) = delete;

    // Appends to `out` the re-indented form of every line that `text`
    // completes; an unfinished line waits for the next piece or Finish.
    void Feed(std::string_view text, std::string *out);
    void Finish(std::string *out);
    LineCounts Counts() const;

    // Hands `out` to `flush` (and empties it) whenever a megabyte has
    // gathered in it, and a long line's text straight from the input, so
    // that the output of one piece or one line is never held whole.
    void SetFlush(std::function<void(std::string_view)> flush);

    // A line of at least `bytes` (a megabyte unless set) is re-indented in
    // pieces, once its start has come, so that it is never held whole.
    // Blanks that start it, however many, are held as the column they
    // reach and their runs of tabs and spaces; only a line that may keep
    // them as they are (in a comment or a literal, say) and whose blanks
    // alternate in more than a few runs holds them until its text comes.
    // Small sizes are for tests.
    void SetLongLine(size_t bytes);
    // A line whose start (what decides its column) has not come within
    // `bytes` (64 MiB unless set) is placed by what has: so that memory
    // stays bounded whatever the line, at the cost of placing such a line
    // as if its first tokens were the ones seen by then, or as a blank
    // line if there were none. Small sizes are for tests.
    void SetDecideAnyway(size_t bytes);
    // The bytes of an unfinished line held until more of it comes.
    size_t HeldBytes() const;

    // Keeps the tokens of every line in `lexed`, or reads them from it once
    // it is complete: see CountUnchanged.
    void UseLexed(LexedText *lexed);

private:
    class State;
    friend struct CountCheckpoints;
    friend LineCounts CountUnchanged(std::string_view text, const Style &style, LexedText *lexed, size_t mustKeep);
    std::unique_ptr<State> state_;
};

std::string Reindent(std::string_view text, const Style &style);

// The counts that re-indenting `text` would give, without the text.
// `lexed`, when given, is filled on its first use and read after that;
// it must always come with the same text.
// `mustKeep`, when not 0, lets a count that reads its tokens back from
// `lexed` stop as soon as fewer lines than that could keep their blanks.
LineCounts CountUnchanged(std::string_view text, const Style &style, LexedText *lexed = nullptr,
                          size_t mustKeep = 0);

} // namespace windent

#endif
