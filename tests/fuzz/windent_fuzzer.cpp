// The re-indenter on any input, in any style: every line keeps all but its
// leading blanks, re-indenting the output changes nothing, and the text
// fed in pieces, its long lines read in pieces too, gives the same output
// as fed whole, and lines placed before their start has come keep their
// text. The style inferred from any input keeps the content too, and the
// recogniser gives a verdict on any input, with a reason for a refusal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "indenter.h"
#include "inference.h"
#include "recognise.h"
#include "stripped_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    windent::Style style;
    style.indentWidth = 1 + (data[0] & 7);
    style.tabs = (data[0] & 8) != 0;
    style.indentNamespace = (data[0] & 16) != 0;
    style.indentCase = (data[0] & 32) != 0;
    style.alignContinuation = (data[0] & 64) != 0;
    style.gnuBraces = (data[0] & 128) != 0;
    style.keepPreprocessor = (data[1] & 1) != 0;
    style.functionNameFlat = (data[1] & 2) != 0;
    style.alignDeclarations = (data[1] & 4) != 0;
    style.alignLists = ((data[0] ^ data[1] ^ data[2]) & 1) != 0;  // no bit is left of its own
    style.halfCase = ((data[1] ^ data[2]) & 2) != 0;
    style.indentReturnType = ((data[0] ^ data[2]) & 4) != 0;
    style.indentMacroBlocks = ((data[1] ^ data[2]) & 8) != 0;
    style.indentCaseBlocks = ((data[0] ^ data[1]) & 16) != 0;
    style.whitesmiths = ((data[0] ^ data[2]) & 32) != 0;
    style.keepBlanks = ((data[1] ^ data[2]) & 64) != 0;
    style.flatNestedNamespace = ((data[0] ^ data[1]) & 128) != 0;
    style.indentNestedNamespace = ((data[0] ^ data[2]) & 128) != 0;
    style.gnuInitialiserBraces = ((data[1] ^ data[2]) & 128) != 0;
    style.indentTemplateDeclarations = ((data[0] ^ data[1] ^ data[2]) & 2) != 0;
    style.alignOperands = ((data[0] ^ data[1] ^ data[2]) & 4) != 0;
    style.alignOperandsButOperators = ((data[0] ^ data[1] ^ data[2]) & 8) != 0;
    style.nestTemplateArguments = ((data[0] ^ data[1] ^ data[2]) & 16) != 0;
    style.tabWidth = (data[1] >> 3) & 15;
    style.keepContinued = (data[1] & 128) != 0;
    style.accessOffset = static_cast<int>(data[2] & 7) - 3;
    style.continuation = (data[2] >> 3) & 15;
    style.commentStars = (data[2] >> 7) & 1;
    const std::string_view text(reinterpret_cast<const char *>(data) + 3, size - 3);
    const std::string once = windent::Reindent(text, style);
    FUZZ_CHECK(StrippedLines(once) == StrippedLines(text));
    FUZZ_CHECK(windent::Reindent(once, style) == once);

    // Small pieces, and lines read in pieces from a few hundred bytes on.
    const size_t piece = 1 + data[1] % 7;
    const size_t longLine = 1 + (data[2] % 8) * 64;
    const auto inPieces = [&](size_t decideAnyway) {
        windent::Reindenter reindenter(style);
        reindenter.SetLongLine(longLine);
        if (decideAnyway > 0)
            reindenter.SetDecideAnyway(decideAnyway);
        std::string out;
        for (size_t at = 0; at < text.size(); at += piece)
            reindenter.Feed(text.substr(at, piece), &out);
        reindenter.Finish(&out);
        return out;
    };
    FUZZ_CHECK(inPieces(0) == once);

    // Lines whose start does not come within a bound are placed by what
    // has: their text must stay all the same.
    FUZZ_CHECK(StrippedLines(inPieces(data[0] % 256 + longLine)) == StrippedLines(text));

    const windent::Style inferred = windent::InferStyle(text, true, windent::Style(), 0);
    FUZZ_CHECK(StrippedLines(windent::Reindent(text, inferred)) == StrippedLines(text));

    const windent::Recognition verdict = windent::RecogniseCFamily(text);
    FUZZ_CHECK(verdict.accepted == verdict.reason.empty());
    return 0;
}
