// What the re-indenter keeps of each open brace and preprocessor
// conditional, and of the start of the line being read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "indent_limits.h"
#include "lexer.h"

namespace windent {

enum class ScopeKind : uint8_t { Code, Class, List, Switch };

// A statement that governs the next one without braces: the body of an if,
// an else, a loop or a switch.
struct Body {
    bool isIf = false;
    bool isSwitch = false;
};

// A macro invocation standing alone: a word, perhaps with its arguments;
// or a configure script's placeholder, "@PRAGMA_COLUMNS@", read up to its
// name (AtName) and closed by its second "@"; or one after the brace that
// ends a list, where a word may begin it (AfterList).
enum class Macro : uint8_t { No, Word, InArguments, Closed, At, AtName, AfterList };

struct Scope {
    ScopeKind kind = ScopeKind::Code;
    bool topLevel = true;  // the file, a namespace or an extern block
    bool namespaceBody = false;
    int base = 0;          // the column of the scope's statements
    int labelColumn = 0;   // of a switch's case labels
    bool labelled = false;  // a case label has been read
    bool firstLabelFlush = false;  // the first case label stood at column 0, further left than its column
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
    int openWas = 0;  // the input column of the line that holds the opening brace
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
    // A declaration after a template's header, or of a type ("using",
    // "typedef"), whose "<" right after a name opens template arguments
    // ("class A<B,", "= conditional_t<"), as C++'s own code writes them:
    // a comparison there has blanks.
    bool tightAnglesNest = false;
    // Columns that the statement's lines go in for the template headers
    // alone on their lines before it (--template-declarations=indented).
    int templateShift = 0;
    int angles = 0;
    // Which of the first kParenSlots open parentheses are angle brackets.
    unsigned angleSlots = 0;
    // The "<" right after a name outside a header, whatever the setting,
    // not yet closed by ">" nor by a parenthesis closing after them.
    int tightAngles = 0;
    int initColumn = -1;        // where a constructor's initialisers after ":" go
    int colonColumn = -1;       // where that ":" stands, as a comma that begins a line does
    bool initPending = false;   // the ":" was read; the next token sets initColumn
    bool sawQuestion = false;
    // Where what follows the statement's first "=" outside parentheses, or
    // its "return", begins, on its line or the next; else -1.
    int operandColumn = -1;
    bool operandPending = false;  // the "=" or "return" was read; the next token sets operandColumn
    bool operandEnded = false;    // a comma ended it: the next declarator's "=" begins another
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

// Whether a line that begins with `t` begins with an operator ("&& b");
// not a "*", which may as well begin an operand ("*p").
inline bool OperatorFirst(Tok t)
{
    return t == Tok::Binary || t == Tok::Shift || t == Tok::Less || t == Tok::Greater || t == Tok::Amp;
}

} // namespace windent
