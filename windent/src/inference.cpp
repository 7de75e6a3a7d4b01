#include "inference.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "options.h"

namespace windent {

const unsigned kInferredSettings =
    kSetIndentWidth | kSetTabs | kSetTabWidth | kSetNamespace | kSetExternC | kSetCase | kSetAccess |
    kSetContinuation | kSetAlign | kSetFunctionName | kSetPreprocessor | kSetGnuBraces | kSetAlignDeclarations |
    kSetCommentStars | kSetListBody | kSetGnuDataBraces | kSetAlignLists | kSetReturnType | kSetMacroBlocks |
    kSetCaseBlocks | kSetWhitesmiths | kSetNestedNamespace | kSetTemplateDeclarations | kSetAlignOperands |
    kSetTemplateArguments;

namespace {

// The fewest lines that keeping each line's blanks must leave as they are
// beyond what the style's blanks leave, and the fewest of the kind fewer
// lines start with (tabs or spaces), for a mix of the two to be a text's own.
const size_t kMixedLines = 10;

// Only the sample's complete lines: a line cut short could read as code
// it is not.
std::string_view CompleteLines(std::string_view sample, bool whole)
{
    if (sample.size() > kSampleSize) {
        sample = sample.substr(0, kSampleSize);
        whole = false;
    }
    if (whole)
        return sample;
    const size_t end = sample.find_last_of("\r\n");
    return end == std::string_view::npos ? std::string_view() : sample.substr(0, end + 1);
}

class Search {
public:
    Search(std::vector<std::string_view> texts, const Style &start, unsigned fixed)
        : texts_(std::move(texts)), lexed_(texts_.size()), best_(start), fixed_(fixed)
    {
    }

    // Keeps `candidate` when more texts keep more of their lines under it
    // than fewer (one text: when more of its lines keep their indentation),
    // each text weighing the same however long, so that one large table
    // cannot outvote a project's other files; when as many gain as lose,
    // the share of lines kept decides. On a tie the same test is made of
    // the lines the texts keep with their continued lines kept, as the
    // output has them, and on a tie there the value held so far stays.
    void Try(const Style &candidate)
    {
        if (candidate == best_)
            return;
        const Measured before = Measure(best_);
        if (candidate.commentStars != best_.commentStars) {
            // Only comments tell where their stars go, and the best style's
            // count tells how many sit where the candidate would put them:
            // every trial of the stars changes nothing else, and the
            // option's range is that of the offsets counted.
            Style otherStars = candidate;
            otherStars.commentStars = best_.commentStars;
            assert(otherStars == best_ && candidate.commentStars >= kOwnCommentStars &&
                   candidate.commentStars < LineCounts::kStarOffsets);
            (void)otherStars;
            const size_t kept = candidate.commentStars == kOwnCommentStars
                                    ? before.counts.starsAtOwn
                                    : before.counts.starsAt[candidate.commentStars];
            if (kept > before.counts.starsUnchanged)
                best_ = candidate;
            return;
        }
        // One text: its count may stop once it can no longer keep as many
        // lines as the best.
        const Measured after = Measure(candidate, texts_.size() == 1 ? before.kept[0] : 0);
        if (Wins(after, before)) {
            best_ = candidate;
            return;
        }
        // Where the settings put as many lines where they are, the one
        // under which the texts change least wins. Its output then changes
        // least under it too, so that the inference finds it there again.
        if (after.keepsFewerThan > 0 || after.kept != before.kept ||
            SameFields(after.key, before.key, after.counts.fieldsRead | before.counts.fieldsRead))
            return;
        const Measured kept = Measure(best_, 0, true);
        if (Wins(Measure(candidate, texts_.size() == 1 ? kept.kept[0] + 1 : 0, true), kept))
            best_ = candidate;
    }

    // Takes `candidate` when no text keeps a different number of lines
    // under it: when the texts cannot tell the two apart.
    void TakeIfUntold(const Style &candidate)
    {
        if (candidate != best_ && Untold(best_, candidate))
            best_ = candidate;
    }

    // Whether every text keeps as many lines under `a` as under `b`.
    bool Untold(const Style &a, const Style &b)
    {
        const Measured before = Measure(a);
        const Measured after = Measure(b);
        return after.kept == before.kept && after.counts.starsUnchanged == before.counts.starsUnchanged;
    }

    // The settings that some line reads under the best.
    unsigned Read() { return Measure(best_).counts.fieldsRead; }

    // Takes `candidate` when it leaves the same lines unchanged in every
    // text and gives more of them its own blanks rather than keeping theirs.
    void TakeIfMoreStyled(const Style &candidate)
    {
        if (candidate == best_)
            return;
        const Measured before = Measure(best_);
        const Measured after = Measure(candidate);
        if (after.kept == before.kept && after.counts.starsUnchanged == before.counts.starsUnchanged &&
            after.counts.styledBlanks > before.counts.styledBlanks)
            best_ = candidate;
    }

    // Takes `candidate` when the texts together keep more lines under it
    // by a `share`th of their lines, and by kMixedLines at least; with
    // `keptContinued`, the lines that the output keeps, its continued
    // lines kept.
    // One text: the count of `candidate` may stop once it can no longer
    // keep that many more. As it keeps no more lines than it counts, it
    // must keep a share/(share - 1)th of what the best keeps, whatever
    // lines it counts.
    void TakeIfKeepsManyMore(const Style &candidate, bool keptContinued = false, size_t share = 40)
    {
        const Measured before = Measure(best_, 0, keptContinued);
        const size_t kept = before.counts.unchanged;
        const size_t byShare = share > 1 ? (kept * share + share - 2) / (share - 1) : kept;
        const size_t mustKeep = std::max(kept + kMixedLines, byShare);
        const Measured after = Measure(candidate, texts_.size() == 1 ? mustKeep : 0, keptContinued);
        if (after.keepsFewerThan > 0)
            return;
        const size_t more = after.counts.unchanged > before.counts.unchanged
                                ? after.counts.unchanged - before.counts.unchanged
                                : 0;
        if (more >= kMixedLines && more * share >= after.counts.lines)
            best_ = candidate;
    }

    // Whether the texts together keep more lines under `a` than under
    // `b`, their continued lines kept as the output has them.
    bool KeepsMoreAsOutput(const Style &a, const Style &b)
    {
        return Measure(a, 0, true).counts.unchanged > Measure(b, 0, true).counts.unchanged;
    }

    // Whether the best style's count moves a tenth of the texts' lines or
    // more.
    bool MovesATenth()
    {
        const LineCounts counts = Measure(best_).counts;
        return (counts.lines - counts.unchanged) * 10 >= counts.lines;
    }

    bool Free(unsigned bits) const { return (fixed_ & bits) == 0; }

    // Whether most calls and declarations put a blank between a name and
    // its parenthesis, "f (x)", as the GNU coding standards have it.
    bool GnuSpacing()
    {
        const size_t spaced = Lexed(&LexedText::spacedCalls);
        return spaced >= 8 && spaced > 2 * Lexed(&LexedText::tightCalls);
    }
    // Whether the texts are C++.
    bool Cpp() { return Lexed(&LexedText::cppTokens) > 0; }
    const Style &Best() const { return best_; }
    LineCounts BestCounts() { return Measure(best_).counts; }

private:
    struct Measured {
        Style key;
        LineCounts counts;          // over all the texts
        std::vector<size_t> kept;   // each text's lines that keep their indentation
        // Not 0 when the count gave up: it keeps fewer than this many
        // lines, and `kept` and `counts` are of the lines before it stopped.
        size_t keepsFewerThan = 0;
    };

    // Each style is measured once: the rounds and the dimensions' trials
    // meet the same styles again. `mustKeep` lets a count stop early (see
    // CountUnchanged); one that did answers any later question of whether
    // the style keeps as many lines or more, as the best only gets better.
    Measured Measure(const Style &style, size_t mustKeep = 0, bool keptContinued = false)
    {
        Style key = style;
        if (key.continuation == key.indentWidth)
            key.continuation = 0;  // the same amount
        // The evidence is how many lines the settings would put where they
        // are, not how many a kept continued line leaves alone: that counts
        // only between styles that put as many.
        key.keepContinued = keptContinued;
        // A style that differs only in what the text never needed
        // re-indents it the same way.
        // The fields that a count that gave up read are those of the lines
        // before it stopped, which alone decided that it stop.
        for (const Measured &seen : measured_)
            if (SameFields(seen.key, key, seen.counts.fieldsRead) &&
                (seen.keepsFewerThan == 0 || (mustKeep > 0 && mustKeep >= seen.keepsFewerThan)))
                return seen;
        Measured m{key, LineCounts(), {}, 0};
        bool gaveUp = false;
        for (size_t i = 0; i < texts_.size(); ++i) {
            const LineCounts one = CountUnchanged(texts_[i], key, &lexed_[i], mustKeep);
            gaveUp = gaveUp || one.gaveUp;
            Add(m.counts, one);
            m.counts.fieldsRead |= one.fieldsRead;
            // The weight comes from the first count, so that it is the
            // same under every style.
            if (weights_.size() <= i)
                weights_.push_back(one.lines > 0 ? 1.0 / static_cast<double>(one.lines) : 0.0);
            m.kept.push_back(one.unchanged);
        }
        m.keepsFewerThan = gaveUp ? mustKeep : 0;
        measured_.push_back(m);
        return m;
    }

    // Whether more texts keep more lines under `after` than fewer, or as
    // many and a greater share of the lines.
    bool Wins(const Measured &after, const Measured &before) const
    {
        long votes = 0;
        double share = 0.0;
        for (size_t i = 0; i < texts_.size(); ++i) {
            const long gain = static_cast<long>(after.kept[i]) - static_cast<long>(before.kept[i]);
            votes += gain > 0 ? 1 : gain < 0 ? -1 : 0;
            share += static_cast<double>(gain) * weights_[i];
        }
        return votes > 0 || (votes == 0 && share > 0.0);
    }

    // What the count that lexed the texts found, over all of them.
    size_t Lexed(size_t LexedText::*found)
    {
        Measure(best_);  // lexes any text not lexed yet
        size_t total = 0;
        for (const LexedText &lexed : lexed_)
            total += lexed.*found;
        return total;
    }

    std::vector<std::string_view> texts_;
    std::vector<LexedText> lexed_;  // each text's tokens, the same under every style
    std::vector<double> weights_;
    std::vector<Measured> measured_;
    Style best_;
    unsigned fixed_;
};

// The evidence for the unit: what the line after an opening brace at the
// end of a line adds to its indentation, in columns (a tab to the next
// multiple of 8), and whether lines start with tabs, spaces or both.
struct UnitEvidence {
    size_t deltas[33] = {};
    // The same after a macro's first line or a brace inside a macro, which
    // follow the unit less closely than code: heard only where no code
    // line tells.
    size_t macroDeltas[33] = {};
    // What the line after one that ends with "= {" adds, where it ends
    // with "," or "{": where a braced list's rows go. A first line that
    // ends otherwise may be one item going on over lines (a string
    // joined from many), whose next lines tell nothing of the rows.
    size_t listDeltas[33] = {};
    size_t tabLines = 0;
    size_t spaceLines = 0;
    // The code lines after a brace alone on its line, that brace not at
    // column 0, at the brace's column (Whitesmiths) and further in.
    size_t bodiesAtBrace = 0;
    size_t bodiesPastBrace = 0;
    // What such a brace adds to the code line before it, which in
    // Whitesmiths' code is the one line that shows the unit.
    size_t braceDeltas[33] = {};
    bool Whitesmiths() const { return bodiesAtBrace >= 3 && bodiesAtBrace > bodiesPastBrace; }
    // Whether enough lines start with tabs and enough with spaces that
    // keeping each line's blanks could keep many more lines (see
    // TakeIfKeepsManyMore): a test of the lines alone, to spare the count
    // where no style could. The lines kept for their own blanks are of the
    // kind that the style does not write, most often the kind fewer lines
    // have, so the test asks little of that kind.
    bool MixesBlanks() const
    {
        const size_t fewer = std::min(tabLines, spaceLines);
        return fewer >= kMixedLines && fewer * 80 >= tabLines + spaceLines;
    }
};

void GatherUnitEvidence(std::string_view text, UnitEvidence &e)
{
    int openerColumn = -1;  // of the line before, when it ended with "{"
    int macroColumn = -1;   // of the line before, when it opened a macro's body or a brace inside one
    int braceColumn = -1;   // of the line before, when it was a brace alone further in than column 0
    int codeColumn = -1;    // of the last line of code
    int listColumn = -1;    // of the line before, when it ended with "= {"
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;  // a loop of its own: find_first_of tries each byte against each of its set
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const std::string_view line = text.substr(i, end - i);
        i = end + 1;
        int column = 0;
        size_t blanks = 0;
        for (; blanks < line.size() && (line[blanks] == ' ' || line[blanks] == '\t'); ++blanks)
            column = line[blanks] == '\t' ? (column / 8 + 1) * 8 : column + 1;
        if (blanks == line.size())
            continue;  // blank lines say nothing
        if (line[0] == '\t')
            ++e.tabLines;
        else if (blanks >= 2)
            ++e.spaceLines;
        const char first = line[blanks];
        const size_t last = line.find_last_not_of(" \t\r");
        if (last == std::string_view::npos)
            continue;
        if (macroColumn >= 0 && column > macroColumn && column - macroColumn <= 32 && first != '}')
            ++e.macroDeltas[column - macroColumn];
        macroColumn = -1;
        if (line[last] == '\\' && last > blanks) {
            // A macro's body: after its first line, and after a brace in it.
            const std::string_view before = line.substr(blanks, last - blanks);  // the backslash aside
            const size_t word = before.find_first_not_of(" \t", 1);
            const bool define = first == '#' && word != std::string_view::npos && before.substr(word, 6) == "define";
            const size_t brace = before.find_last_not_of(" \t");
            if (define || (brace != std::string_view::npos && before[brace] == '{'))
                macroColumn = column;
        }
        if (listColumn >= 0 && first != '}' && first != '#' && first != '/' && column > listColumn &&
            column - listColumn <= 32) {
            // The row's code ends before a comment after it, "1, /* one */".
            const size_t comment = std::min(line.find("/*", blanks), line.find("//", blanks));
            const size_t end = comment == std::string_view::npos ? last : line.find_last_not_of(" \t", comment - 1);
            if (end != std::string_view::npos && end >= blanks && (line[end] == ',' || line[end] == '{'))
                ++e.listDeltas[column - listColumn];
        }
        listColumn = -1;
        if (line[last] == '{' && first != '#' && last > blanks) {
            const size_t before = line.find_last_not_of(" \t", last - 1);
            if (before != std::string_view::npos && before >= blanks && line[before] == '=')
                listColumn = column;
        }
        const bool label = line[last] == ':';  // an access specifier or a case label has its own offset
        if (openerColumn >= 0 && first != '}' && first != '#' && !label && column > openerColumn &&
            column - openerColumn <= 32)
            ++e.deltas[column - openerColumn];
        // A class's members after its first access specifier show the unit
        // too: in a class of declarations alone they may be all that does.
        // So does the code after a directive there ("#ifndef U_HIDE_API").
        const std::string_view word = line.substr(blanks, last - blanks);
        const bool access = label && (word == "public" || word == "private" || word == "protected");
        if (!((access || first == '#') && openerColumn >= 0))
            openerColumn = line[last] == '{' && first != '#' ? column : -1;
        if (braceColumn >= 0 && first != '}' && first != '#' && first != '/' && first != '*') {
            if (column == braceColumn)
                ++e.bodiesAtBrace;
            else if (column > braceColumn)
                ++e.bodiesPastBrace;
        }
        braceColumn = first == '{' && last == blanks && column > 0 ? column : -1;
        if (braceColumn > codeColumn && codeColumn >= 0 && braceColumn - codeColumn <= 32)
            ++e.braceDeltas[braceColumn - codeColumn];
        if (first != '#' && first != '/' && first != '*')
            codeColumn = column;
    }
}

// The two indices of `counts` (1 to 32) with the most, 0 for none.
void TwoCommonest(const size_t (&counts)[33], int (&two)[2])
{
    for (int d = 1; d <= 32; ++d) {
        if (counts[d] == 0)
            continue;
        if (two[0] == 0 || counts[d] > counts[two[0]]) {
            two[1] = two[0];
            two[0] = d;
        } else if (two[1] == 0 || counts[d] > counts[two[1]]) {
            two[1] = d;
        }
    }
}

// Every list's items by the continuation, an enumeration's too.
void AllListsByTheContinuation(Style &s)
{
    s.listContinuation = true;
    s.initialiserListContinuation = false;
}

// All of a file's data braces moved in (`in`), or none: an initialiser's
// own value of the setting is then left behind.
void AllDataBraces(Style &s, bool in)
{
    s.gnuDataBraces = in;
    s.gnuInitialiserBraces = false;
}

// `s` with Whitesmiths' bodies, and with the GNU braces and case labels
// at their braces' column that go with them where those are not given.
Style AsWhitesmiths(const Search &search, Style s)
{
    s.whitesmiths = true;
    if (search.Free(kSetGnuBraces))
        s.gnuBraces = true;
    if (search.Free(kSetGnuDataBraces))
        AllDataBraces(s, true);
    if (search.Free(kSetCase))
        s.indentCase = s.halfCase = false;
    return s;
}

// Whether the two widths that bodies add most (TwoCommonest's) are the
// unit of spaces of `s` and its double, as braced lists that go in by two
// levels add.
bool DoubledByLists(const int (&widths)[2], const Style &s)
{
    return !s.tabs && ((widths[0] == s.indentWidth && widths[1] == 2 * s.indentWidth) ||
                       (widths[1] == s.indentWidth && widths[0] == 2 * s.indentWidth));
}

void TryUnits(Search &search, const UnitEvidence &e)
{
    if (!search.Free(kSetIndentWidth | kSetTabs | kSetTabWidth))
        return;
    struct Unit {
        int width;
        bool tabs;
        int tabWidth;
    };
    // Tabs a level; spaces (one a level too, as some of Lua's files have);
    // and a level of spaces with each 8 columns a tab.
    static const Unit kUnits[] = {{8, true, 0}, {4, true, 0}, {2, false, 0}, {3, false, 0}, {4, false, 0},
                                  {8, false, 0}, {2, true, 8}, {4, true, 8}, {1, false, 0}};
    const size_t all = e.tabLines + e.spaceLines;
    const bool someTabs = e.tabLines * 20 > all;
    const bool someSpaces = e.spaceLines * 20 > all;
    const auto mixed = [](const Unit &u) { return u.tabs && u.tabWidth > 0; };
    // Whether the lines' tabs and spaces allow the unit. Levels of spaces
    // with each 8 columns a tab put tabs only on the deeper lines, which
    // in a text of shallow code may be few.
    const auto allowed = [&](const Unit &u) {
        if (mixed(u))
            return e.tabLines > 0 && someSpaces;
        return !((u.tabs && !someTabs) || (!u.tabs && !someSpaces && all > 0));
    };
    // A tab a level shows as a delta of 8 columns.
    const auto shown = [&](const Unit &u) { return u.tabs && !mixed(u) ? 8 : u.width; };
    // The two widths most often added after an opening brace, and before
    // a brace alone on its line.
    int widths[2] = {0, 0};
    TwoCommonest(e.deltas, widths);
    int braceWidths[2] = {0, 0};
    TwoCommonest(e.braceDeltas, braceWidths);
    const bool whitesmiths = e.Whitesmiths() && search.Free(kSetWhitesmiths);
    const auto shownByDeltas = [&](const Unit &u) {
        return widths[0] == 0 || shown(u) == widths[0] || shown(u) == widths[1] ||
               (u.tabs && !mixed(u) && u.width == 4 && widths[0] == 8);
    };
    // What the bodies add may fit no unit the blanks allow (a tab and a
    // space, where the only body starts with a comment placed by hand): it
    // then tells nothing, and every allowed unit is counted.
    bool anyShown = false;
    for (const Unit &u : kUnits)
        anyShown = anyShown || (allowed(u) && shownByDeltas(u));
    const Style base = search.Best();
    const LineCounts baseCounts = search.BestCounts();
    for (const Unit &u : kUnits) {
        if (!allowed(u))
            continue;
        const bool shownByBodies = !anyShown || shownByDeltas(u);
        const bool shownByBraces =
            whitesmiths && (braceWidths[0] == 0 || shown(u) == braceWidths[0] || shown(u) == braceWidths[1]);
        if (!shownByBodies && !shownByBraces)
            continue;
        Style s = base;
        if (search.Free(kSetIndentWidth))
            s.indentWidth = u.width;
        if (search.Free(kSetTabs))
            s.tabs = u.tabs;
        if (search.Free(kSetTabWidth))
            s.tabWidth = u.tabWidth;
        // Nested namespaces that are not indented look like a wider unit,
        // an indented extern "C" body like a narrower one, and GNU braces
        // like either: each unit is tried with each of them flipped (masks
        // 1, 8 and 2), and, as GNU's case labels sit at their braces'
        // column, with the case labels too where GNU braces are (mask 4).
        // A nested namespace's body at its own column under an indented
        // outer one shows the outer unit as two of half the width (mask 16),
        // and the code that a macro's block holds a level in shows a wider
        // unit under the flat setting (mask 32, FreeType's headers), where
        // a block's first line stands where the other setting may put it.
        // A trial that flips what the text never reads (a namespace in C)
        // was counted already.
        for (int variant = 0; variant < 64 && shownByBodies; ++variant) {
            Style v = s;
            if ((variant & 1) && !search.Free(kSetNamespace))
                continue;
            if ((variant & 16) && !search.Free(kSetNestedNamespace))
                continue;
            if ((variant & 32) && (!search.Free(kSetMacroBlocks) || baseCounts.macroBlocksElsewhere == 0))
                continue;
            if ((variant & 8) && !search.Free(kSetExternC))
                continue;
            if ((variant & 2) && !search.Free(kSetGnuBraces))
                continue;
            if ((variant & 4) && (!(variant & 2) || !search.Free(kSetCase)))
                continue;
            if (variant & 1)
                v.indentNamespace = !v.indentNamespace;
            if (variant & 16) {
                v.flatNestedNamespace = !v.flatNestedNamespace;
                v.indentNestedNamespace = false;
            }
            if (variant & 32)
                v.indentMacroBlocks = !v.indentMacroBlocks;
            if (variant & 8)
                v.indentExternC = !v.indentExternC;
            if (variant & 2) {
                v.gnuBraces = !v.gnuBraces;
                if (search.Free(kSetGnuDataBraces))
                    AllDataBraces(v, v.gnuBraces);  // refined on its own later
            }
            if (variant & 4)
                v.indentCase = !v.indentCase;
            search.Try(v);
        }
        // A narrower unit narrows a continuation of one level with it, and
        // in a header of declarations the continued lines may outvote the
        // bodies: it is also tried with the continuation's columns so far
        // (4 columns, two levels of 2).
        if (shownByBodies && search.Free(kSetContinuation) && s.indentWidth < base.indentWidth &&
            base.Continuation() != s.Continuation()) {
            Style v = s;
            v.continuation = base.Continuation();
            search.Try(v);
        }
        // Braced lists whose items go in by two levels (clang-format's
        // tables under a unit of 2) show the unit twice as wide where they
        // are many: where bodies add one width and its double, a unit that
        // lost is also tried with lists by such a continuation (one that
        // won has them tried with the other settings).
        const bool lost = search.Best().indentWidth != u.width || search.Best().tabs;
        if (shownByBodies && lost && DoubledByLists(widths, s) && search.Free(kSetListBody | kSetContinuation)) {
            Style v = s;
            AllListsByTheContinuation(v);
            v.continuation = 2 * u.width;
            search.Try(v);
        }
        // Whitesmiths' bodies at their braces make the brace's line the
        // only one that shows the unit; tried where such bodies are most.
        if (shownByBraces)
            search.Try(AsWhitesmiths(search, s));
    }
    // A header of macros and declarations may have no line that the unit
    // moves: what its macros' bodies add then tells.
    int macroWidth = 0;
    for (int d = 1; d <= 32; ++d)
        if (e.macroDeltas[d] > 0 && (macroWidth == 0 || e.macroDeltas[d] > e.macroDeltas[macroWidth]))
            macroWidth = d;
    for (const Unit &u : kUnits) {
        if (macroWidth == 0 || mixed(u) || !allowed(u) || shown(u) != macroWidth)
            continue;
        Style s = search.Best();
        if (search.Free(kSetIndentWidth))
            s.indentWidth = u.width;
        if (search.Free(kSetTabs))
            s.tabs = u.tabs;
        search.TakeIfUntold(s);
        break;  // the first unit that shows as that width
    }
}

void TryChoice(Search &search, bool Style::*field, unsigned bit)
{
    if (!search.Free(bit))
        return;
    Style s = search.Best();
    s.*field = !(s.*field);
    search.Try(s);
}

// A setting of three values held in two fields, at each of them: both
// false, the first alone, the second alone.
void TryValues(Search &search, bool Style::*first, bool Style::*second, unsigned bit)
{
    if (!search.Free(bit))
        return;
    const Style base = search.Best();
    for (int value = 0; value < 3; ++value) {
        Style s = base;
        s.*first = value == 1;
        s.*second = value == 2;
        search.Try(s);
    }
}

// The values tried for the access specifiers' offset and the continued
// lines' amount, with `unit` columns a level.
std::vector<int> AccessOffsets(int unit) { return {0, 1, unit / 2, unit, -unit}; }
std::vector<int> ContinuationAmounts(int unit)
{
    std::vector<int> amounts = {0, 2 * unit, 4, 8, 2};
    // Four levels too where a level is 4 columns or fewer: 16 columns under
    // a unit of 4, as libxml2's headers continue their declarations, and as
    // a text re-indented with two levels of 8 has them, which its next run
    // must find again. No code goes in by four levels of 8.
    if (4 * unit <= 16)
        amounts.push_back(4 * unit);
    return amounts;
}

void TryAmounts(Search &search, int Style::*field, unsigned bit, const std::vector<int> &values)
{
    if (!search.Free(bit))
        return;
    const Style base = search.Best();
    for (int v : values) {
        Style s = base;
        s.*field = v;
        search.Try(s);
    }
}

// Namespaces all indented may keep no more lines than the outer one's
// body alone in (exiv2), nor flat ones than the inner ones' alone
// (libstdc++): `s` with the namespaces' setting flipped and the nested
// ones' at the value that keeps the nested bodies where they were.
void FlipNamespaces(Style &s)
{
    s.indentNamespace = !s.indentNamespace;
    s.flatNestedNamespace = s.indentNamespace;
    s.indentNestedNamespace = !s.indentNamespace;
}

void TryDimensions(Search &search, const UnitEvidence &e)
{
    // Continued lines under the operand first: lines that stand there
    // would otherwise pass for a continuation of 8 or 16 (nginx's), which
    // the trials after this one would then build on. Lines that begin
    // with an operator follow the operand only where they show it: tried
    // last, that value wins no tie, and not at all where no such line
    // follows an operand.
    if (search.Free(kSetAlignOperands)) {
        Style s = search.Best();
        s.alignOperands = s.alignOperandsButOperators = false;
        search.Try(s);
        s.alignOperandsButOperators = true;
        search.Try(s);
        if (search.BestCounts().operatorLinesAfterOperands > 0) {
            s.alignOperandsButOperators = false;
            s.alignOperands = true;
            search.Try(s);
        }
    }
    TryChoice(search, &Style::indentNamespace, kSetNamespace);
    // The nested ones' setting is tried at each of its values, and the two
    // settings flipped together (FlipNamespaces).
    TryValues(search, &Style::flatNestedNamespace, &Style::indentNestedNamespace, kSetNestedNamespace);
    if (search.Free(kSetNestedNamespace) && search.Free(kSetNamespace)) {
        Style s = search.Best();
        FlipNamespaces(s);
        search.Try(s);
    }
    TryChoice(search, &Style::indentExternC, kSetExternC);
    TryChoice(search, &Style::indentCase, kSetCase);
    if (search.Free(kSetCase)) {
        Style s = search.Best();
        s.indentCase = false;
        s.halfCase = !s.halfCase;
        search.Try(s);
    }
    // Case labels a level in under a flat namespace put as many lines
    // where they stand as flat labels under an indented one, where the
    // labels are most of what a text's first lines show: the two are
    // tried together too.
    if (search.Free(kSetNamespace) && search.Free(kSetCase)) {
        Style s = search.Best();
        s.indentNamespace = !s.indentNamespace;
        s.indentCase = !s.indentCase;
        s.halfCase = false;
        search.Try(s);
    }
    if (search.BestCounts().macroBlocksElsewhere > 0)
        TryChoice(search, &Style::indentMacroBlocks, kSetMacroBlocks);
    // Only a case's brace that stands where the other value puts it can
    // make that value keep more lines.
    if (search.BestCounts().caseBlocksElsewhere > 0) {
        TryChoice(search, &Style::indentCaseBlocks, kSetCaseBlocks);
        // GNU's braces were perhaps chosen for those blocks alone, with
        // the case labels at their brace's column where GNU's stand.
        if (search.Best().gnuBraces && search.Free(kSetGnuBraces) && search.Free(kSetCaseBlocks)) {
            Style s = search.Best();
            s.gnuBraces = false;
            if (search.Free(kSetGnuDataBraces))
                s.gnuDataBraces = false;
            s.indentCaseBlocks = true;
            search.Try(s);
            if (search.Free(kSetCase)) {
                s.indentCase = !s.indentCase;
                s.halfCase = false;
                search.Try(s);
            }
        }
    }
    TryChoice(search, &Style::keepPreprocessor, kSetPreprocessor);
    TryChoice(search, &Style::functionNameFlat, kSetFunctionName);
    // Only a return type that stands where the other value puts it can
    // make that value keep more lines.
    if (search.BestCounts().returnTypesElsewhere > 0)
        TryChoice(search, &Style::indentReturnType, kSetReturnType);
    TryChoice(search, &Style::gnuBraces, kSetGnuBraces);
    // All data braces moved in, none, or an initialiser's alone, as some
    // GNU code has them.
    TryValues(search, &Style::gnuDataBraces, &Style::gnuInitialiserBraces, kSetGnuDataBraces);
    // Whitesmiths' bodies with the braces and labels that go with them,
    // as a given unit leaves them untried with each unit.
    if (e.Whitesmiths() && search.Free(kSetWhitesmiths)) {
        if (search.Best().whitesmiths)
            TryChoice(search, &Style::whitesmiths, kSetWhitesmiths);
        else
            search.Try(AsWhitesmiths(search, search.Best()));
    }
    const int unit = search.Best().indentWidth;
    TryAmounts(search, &Style::accessOffset, kSetAccess, AccessOffsets(unit));
    // Each comment's own stars only where they keep more than any one offset.
    TryAmounts(search, &Style::commentStars, kSetCommentStars, {0, 1, 2, kOwnCommentStars});
    // Alignment and the continuation's amount only make sense together: a
    // line not aligned goes in by the amount.
    if (search.Free(kSetContinuation) || search.Free(kSetAlign)) {
        const Style base = search.Best();
        // Not aligned; aligned everywhere; aligned but in declarations.
        for (int align = 0; align < 3; ++align) {
            if (!search.Free(kSetAlign) && (align != 0) != base.alignContinuation)
                continue;
            if (!search.Free(kSetAlignDeclarations) && align > 0 && (align == 1) != base.alignDeclarations)
                continue;
            for (int amount : ContinuationAmounts(unit)) {
                if (!search.Free(kSetContinuation) && amount != base.continuation)
                    continue;
                Style s = base;
                s.alignContinuation = align != 0;
                if (align > 0)
                    s.alignDeclarations = align == 1;
                s.continuation = amount;
                search.Try(s);
            }
        }
    }
    // After the parentheses' alignment, which lines inside template
    // arguments then follow; only where some line begins inside them.
    if (search.BestCounts().linesInTemplateArguments > 0)
        TryChoice(search, &Style::nestTemplateArguments, kSetTemplateArguments);
    TryChoice(search, &Style::alignLists, kSetAlignLists);
    // Lists by the continuation, a level in, or all but enumerations by
    // the continuation (fmt's tables beside its enumerations a level in).
    TryValues(search, &Style::listContinuation, &Style::initialiserListContinuation, kSetListBody);
    // Lists by a continuation of two levels, with the unit chosen: where
    // they are what bodies add besides the unit, neither setting alone may
    // keep more lines.
    int widths[2] = {0, 0};
    TwoCommonest(e.deltas, widths);
    if (DoubledByLists(widths, search.Best()) && search.Free(kSetListBody | kSetContinuation) &&
        !search.Best().listContinuation) {
        Style s = search.Best();
        AllListsByTheContinuation(s);
        s.continuation = 2 * s.indentWidth;
        search.Try(s);
    }
    // Lists whose items most often go in by an amount other than a level
    // (bash's tables a tab in under a unit of 2) may go by a continuation
    // of that amount, which nothing else may show: neither the amount nor
    // lists by the continuation alone keeps more lines.
    int listWidths[2] = {0, 0};
    TwoCommonest(e.listDeltas, listWidths);
    if (listWidths[0] > 0 && listWidths[0] != unit && search.Free(kSetListBody | kSetContinuation) &&
        !search.Best().listContinuation) {
        Style s = search.Best();
        AllListsByTheContinuation(s);
        s.continuation = listWidths[0];
        search.Try(s);
    }
    // After the continuation's amount: under a level too narrow, lines
    // that go on from a declaration after its template header stand
    // where a level in puts them, and moving the declarations in too
    // keeps more lines than the amount would that keeps most (abseil).
    // Under flat ones, a structure's braces and body and a function's name
    // a level in after the header look like GNU's data braces and names
    // continued (libstdc++): each is tried flipped with them too. So is
    // the namespaces' pair flipped together (tr1's flat std with its
    // nested namespace a level in), which under flat declarations keeps
    // no more lines than namespaces all indented.
    if (search.Free(kSetTemplateDeclarations)) {
        const Style base = search.Best();
        for (int variant = 0; variant < 8; ++variant) {
            if (((variant & 1) && !search.Free(kSetGnuDataBraces)) ||
                ((variant & 2) && !search.Free(kSetFunctionName)) ||
                ((variant & 4) && !(search.Free(kSetNamespace) && search.Free(kSetNestedNamespace))))
                continue;
            Style s = base;
            s.indentTemplateDeclarations = !s.indentTemplateDeclarations;
            if (variant & 1)
                AllDataBraces(s, !s.gnuDataBraces);
            if (variant & 2)
                s.functionNameFlat = !s.functionNameFlat;
            if (variant & 4)
                FlipNamespaces(s);
            search.Try(s);
        }
    }
    // A namespace's body wrongly indented can pass for continued lines and
    // initialiser lists that go in by a wider continuation, as in Google's
    // style: the namespace is tried again with those.
    if (search.Free(kSetNamespace) && search.Free(kSetContinuation)) {
        const Style base = search.Best();
        for (int amount : {2 * unit, 4}) {
            for (int list = 0; list < 2; ++list) {
                if (list && !search.Free(kSetListBody))
                    continue;
                Style s = base;
                s.indentNamespace = !s.indentNamespace;
                s.continuation = amount;
                if (list) {
                    s.listContinuation = !s.listContinuation;
                    s.initialiserListContinuation = false;
                }
                search.Try(s);
            }
        }
    }
}

// The style with the setting `bit` at each of its other values: those a
// trial of it would reach. The unit and tabs have none here, as every
// line shows them, nor have the comments' stars, as every comment does.
std::vector<Style> OtherValues(const Style &s, unsigned bit)
{
    std::vector<Style> others;
    const auto flip = [&](bool Style::*field) {
        Style o = s;
        o.*field = !(o.*field);
        others.push_back(o);
    };
    const auto three = [&](bool Style::*first, bool Style::*second) {
        for (int value = 0; value < 3; ++value) {
            Style o = s;
            o.*first = value == 1;
            o.*second = value == 2;
            if (o != s)
                others.push_back(o);
        }
    };
    const auto amounts = [&](int Style::*field, const std::vector<int> &values) {
        for (int v : values) {
            Style o = s;
            o.*field = v;
            if (o != s)
                others.push_back(o);
        }
    };
    bool Style::*first = nullptr;
    bool Style::*second = nullptr;
    if (bit == kSetAccess)
        amounts(&Style::accessOffset, AccessOffsets(s.indentWidth));
    else if (bit == kSetContinuation)
        amounts(&Style::continuation, ContinuationAmounts(s.indentWidth));
    else if (ChoiceFields(bit, &first, &second) && second != nullptr)
        three(first, second);
    else if (first != nullptr)
        flip(first);
    return others;
}

// The settings the texts show nothing of under the best style, as
// InferStyle's `untold` has them, measured by the search that found it,
// whose counts most of the trials here meet again; `style` gets the best.
unsigned UntoldSettings(Search &search, Style *style)
{
    // Declarations are aligned only where continued lines are; where
    // they are not, the declarations' setting is held as not aligned
    // either, so that it keeps what the texts show of declarations while
    // the one for the rest of the code may be untold.
    *style = search.Best();
    if (!style->alignContinuation)
        style->alignDeclarations = false;
    const unsigned read = search.Read();
    unsigned untold = 0;
    for (unsigned bit = 1; bit != 0 && bit <= kInferredSettings; bit <<= 1) {
        if ((kInferredSettings & bit) == 0)
            continue;
        // A setting that no line reads cannot tell; one read may still
        // keep as many lines at each of its values, as a header's
        // prototypes do under any alignment of the code's continued lines.
        Style base = *style;
        if (bit == kSetAlignDeclarations)
            base.alignContinuation = true;  // what the declarations show
        const std::vector<Style> others = OtherValues(base, bit);
        bool told = (read & bit) != 0 || bit == kSetAlignDeclarations;
        if (told && !others.empty()) {
            told = false;
            for (const Style &other : others)
                told = told || !search.Untold(base, other);
        }
        if (!told)
            untold |= bit;
    }
    return untold;
}

} // namespace

bool ShowsIndentation(const std::vector<Sample> &samples)
{
    UnitEvidence evidence;
    for (const Sample &sample : samples)
        GatherUnitEvidence(CompleteLines(sample.text, sample.whole), evidence);
    return evidence.tabLines + evidence.spaceLines > 0;
}

Style InferStyle(std::string_view sample, bool whole, const Style &given, unsigned fixed)
{
    return InferStyle(std::vector<Sample>{{sample, whole}}, given, fixed);
}

Style InferStyle(const std::vector<Sample> &samples, const Style &given, unsigned fixed, unsigned *untold)
{
    const unsigned all = kInferredSettings;
    if (untold != nullptr)
        *untold = 0;
    if ((fixed & all) == all)
        return given;  // nothing left to find
    std::vector<std::string_view> texts;
    UnitEvidence evidence;
    for (const Sample &sample : samples) {
        texts.push_back(CompleteLines(sample.text, sample.whole));
        GatherUnitEvidence(texts.back(), evidence);
    }
    Search search(std::move(texts), given, fixed);
    // Each dimension is chosen with the others at their best so far; a
    // second round settles the ones whose evidence depended on the rest.
    for (int round = 0; round < 2; ++round) {
        const Style before = search.Best();
        TryUnits(search, evidence);
        TryDimensions(search, evidence);
        if (search.Best() == before)
            break;
    }
    // GNU's braces go with GNU's spacing: where the texts have no block
    // whose braces would tell, as in a header, the spacing does, and then
    // for data too where no structure tells.
    if (search.Free(kSetGnuBraces) && search.GnuSpacing()) {
        Style s = search.Best();
        s.gnuBraces = true;
        search.TakeIfUntold(s);
        if (search.Best().gnuBraces && search.Free(kSetGnuDataBraces)) {
            s = search.Best();
            AllDataBraces(s, true);
            search.TakeIfUntold(s);
        }
    }
    // Most C++ indented by two spaces follows Google's layout, which puts
    // public: and the like one column in from their class, a continued
    // line two levels in and a braced list's items as far (clang-format's
    // lists, whose enumerations go a level in). Where the texts do not
    // tell (a file with no class, the model for a new file), that is a
    // better guess than the defaults. Its case labels a level in are left
    // to the default: projects that follow the rest of that layout differ
    // on them.
    if (search.Best().indentWidth == 2 && !search.Best().tabs && search.Cpp()) {
        Style s = search.Best();
        if (search.Free(kSetAccess)) {
            s.accessOffset = 1;
            search.TakeIfUntold(s);
        }
        s = search.Best();
        if (search.Free(kSetContinuation)) {
            s.continuation = 4;
            search.TakeIfUntold(s);
        }
        s = search.Best();
        if (search.Free(kSetListBody)) {
            s.listContinuation = false;
            s.initialiserListContinuation = true;
            search.TakeIfUntold(s);
        }
    }
    // The counts that choose the settings leave continued lines where the
    // settings put them; the output keeps those that line up with
    // something. Where another value of the settings that place continued
    // lines keeps many more lines so, the output has it: the alignment of
    // lists' lines (openssl's tables, their items' lines a continuation in,
    // which lists aligned put a column off for lines counted), of other
    // continued lines, the continuation's amount (nettle's arguments two
    // continuations of 8 in) and where lists' lines go. Tried only where
    // the counts moved a tenth of the lines or more, and taken only where
    // it keeps a tenth more: the output then moves as many under the
    // counts' choice, and is judged the same way again.
    // Each candidate differs from the best in its own setting alone, so
    // that one taken leaves the others what they would be from it.
    if (search.Best().keepContinued && search.MovesATenth()) {
        for (unsigned bit : {kSetAlignLists, kSetAlign, kSetContinuation, kSetListBody})
            if (search.Free(bit))
                for (const Style &other : OtherValues(search.Best(), bit))
                    search.TakeIfKeepsManyMore(other, true, 10);
    }
    // Where the text writes the same columns with tabs and with spaces
    // alike, and keeping each line's blanks leaves many more lines as they
    // are, the mix is the text's own: the lines that stay keep their
    // blanks. Those lines are the same once the others have moved, so the
    // output is judged the same way again.
    if (search.Free(kSetKeepBlanks) && !search.Best().keepBlanks && evidence.MixesBlanks()) {
        // The lines counted are those the output keeps, its continued
        // lines kept where it keeps them: a continued line lined up by hand
        // stays only with its blanks too.
        const bool asOutput = search.Best().keepContinued;
        Style s = search.Best();
        s.keepBlanks = true;
        search.TakeIfKeepsManyMore(s, asOutput);
        // Names set in by hand with blanks of their own (libxml2's tabs in
        // a text of spaces) keep their place only with their blanks, and
        // only as continued lines kept: the names' other setting is tried
        // with the blanks where it keeps more lines so.
        if (!search.Best().keepBlanks && search.Free(kSetFunctionName) && asOutput) {
            Style names = s;
            names.functionNameFlat = !names.functionNameFlat;
            if (search.KeepsMoreAsOutput(names, s))
                search.TakeIfKeepsManyMore(names, true);
        }
    }
    // Lines kept where they stand with their own blanks (--blanks=kept)
    // stay so under tabs and spaces alike, which then differ only in the
    // lines they move: those get the blanks that more of the others have.
    if (search.Best().keepBlanks && search.Free(kSetTabs | kSetTabWidth)) {
        Style s = search.Best();
        s.tabs = !s.tabs;
        s.tabWidth = s.tabs && s.indentWidth != 8 ? 8 : 0;
        search.TakeIfMoreStyled(s);
    }
    if (untold == nullptr)
        return search.Best();
    Style best;
    *untold = UntoldSettings(search, &best);
    return best;
}

} // namespace windent
