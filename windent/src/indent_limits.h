// The bounds that keep the re-indenter's state and output of a size that
// no input can make grow without limit, and the sizes it works in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "indenter.h"

namespace windent {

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
// again; the budget bounds what the points cost in memory, and leaves
// room for the heap's large pages (heap_pages.h), which may hold up to
// 2 MiB more than is written to them.
const size_t kCheckpointBytes = 2048;
const size_t kCheckpointBudget = 7 << 20;
// No count keeps its state where more scopes than this are open, nor
// after: code does not nest so deep, and such a point would cost up to
// kMaxScopes scopes of the budget (120 KiB), which a text of a million
// nested braces would spend on a few dozen points.
const size_t kCheckpointScopes = 64;
// The fields that every line reads: the unit, the tab width and the
// deepest column come from them, whether continued lines may stay
// decides what is remembered of a line, and whether a line keeps its own
// blanks decides whether it stays as it is.
const unsigned kFieldsAlwaysRead =
    kFieldIndentWidth | kFieldTabs | kFieldTabWidth | kFieldKeepContinued | kFieldKeepBlanks;

} // namespace windent
