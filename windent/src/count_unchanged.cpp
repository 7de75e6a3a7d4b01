// Counting the lines that a style leaves as they are, many styles over
// the same text, each count resuming from another's state where the two
// would be the same.
#include <cassert>

#include "indent_state.h"

namespace windent {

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
        bool full = false;  // the budget ran out, or scopes nested too deep: no more points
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
    to.starsAtOwn += delta.starsAtOwn;
    to.returnTypesElsewhere += delta.returnTypesElsewhere;
    to.macroBlocksElsewhere += delta.macroBlocksElsewhere;
    to.caseBlocksElsewhere += delta.caseBlocksElsewhere;
    to.operatorLinesAfterOperands += delta.operatorLinesAfterOperands;
    to.linesInTemplateArguments += delta.linesInTemplateArguments;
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
    delta.starsAtOwn = now.starsAtOwn - then.starsAtOwn;
    delta.returnTypesElsewhere = now.returnTypesElsewhere - then.returnTypesElsewhere;
    delta.macroBlocksElsewhere = now.macroBlocksElsewhere - then.macroBlocksElsewhere;
    delta.caseBlocksElsewhere = now.caseBlocksElsewhere - then.caseBlocksElsewhere;
    delta.operatorLinesAfterOperands = now.operatorLinesAfterOperands - then.operatorLinesAfterOperands;
    delta.linesInTemplateArguments = now.linesInTemplateArguments - then.linesInTemplateArguments;
    for (int k = 0; k < LineCounts::kStarOffsets; ++k)
        delta.starsAt[k] = now.starsAt[k] - then.starsAt[k];
    return delta;
}

template <typename T> bool SameBytes(const std::vector<T> &a, const std::vector<T> &b)
{
    static_assert(std::is_trivially_copyable<T>::value, "compared byte for byte");
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// How many of the text's `stretches` (as many as the most points any
// count took, and the lines after them) a count whose style differs from
// `run`'s in `fields` would count itself, taking over the others from it:
// those whose lines read one of the fields, and those that `run` kept no
// point for, having given up or stopped keeping them.
size_t StretchesToCountAgain(const CountCheckpoints::Run &run, unsigned fields, size_t stretches)
{
    size_t again = stretches - run.points.size();
    for (const std::shared_ptr<const CountCheckpoints::Point> &point : run.points)
        again += (point->reads & fields) != 0 ? 1 : 0;
    if (!run.ended || (run.last.fieldsRead & fields) != 0)
        ++again;
    return again;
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
           a.commentStarSeen_ == b.commentStarSeen_ && a.commentOwnStars_ == b.commentOwnStars_ &&
           a.firstLine_ == b.firstLine_ && a.formatOff_ == b.formatOff_ &&
           a.afterConditional_ == b.afterConditional_ && a.afterEndif_ == b.afterEndif_ &&
           a.oldStyleColumn_ == b.oldStyleColumn_ && a.oldStyleHeadOpen_ == b.oldStyleHeadOpen_ &&
           a.indentedSoFar_ == b.indentedSoFar_ &&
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
           a.directive_.onFirstLine == b.directive_.onFirstLine && a.directive_.bodies == b.directive_.bodies &&
           a.directive_.next == b.directive_.next && a.directive_.head == b.directive_.head &&
           a.directive_.elseOrDo == b.directive_.elseOrDo && a.directive_.last == b.directive_.last &&
           a.directive_.bodyBegun == b.directive_.bodyBegun && a.directive_.flatBody == b.directive_.flatBody &&
           std::memcmp(a.directive_.parenColumn, b.directive_.parenColumn, sizeof a.directive_.parenColumn) == 0;
}

// What a continued line is checked against counts only where lines may stay.
bool Reindenter::State::SameLineBefore(const State &a, const State &b)
{
    if (!a.values_.keepContinued && !b.values_.keepContinued)
        return true;
    return a.previousEnd_ == b.previousEnd_ && a.previousColumn_ == b.previousColumn_ &&
           a.followColumn_ == b.followColumn_ && a.followDepth_ == b.followDepth_ &&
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
    if (run.full || scopes_.size() > kCheckpointScopes || checkpoints_->bytes + cost > kCheckpointBudget) {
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
    // The earlier count that leaves the fewest stretches to count again:
    // of those, the one whose style differs from this one in the fewest
    // fields, as its state is likelier to be met again after a stretch
    // that differs; the latest of those.
    const CountCheckpoints::Run *source = nullptr;
    unsigned differ = 0;
    size_t leastAgain = SIZE_MAX;
    int fewest = 33;
    if (lexed->complete) {
        size_t stretches = 0;
        for (const CountCheckpoints::Run &run : all.runs)
            stretches = std::max(stretches, run.points.size());
        for (const CountCheckpoints::Run &run : all.runs) {
            // Every line reads whether continued lines are kept: a count
            // of the other kind has nothing to hand over.
            if (run.style.keepContinued != style.keepContinued)
                continue;
            const unsigned fields = DifferentFields(run.style, style);
            const size_t again = StretchesToCountAgain(run, fields, stretches);
            int bits = 0;
            for (unsigned f = fields; f != 0; f &= f - 1)
                ++bits;
            if (again < leastAgain || (again == leastAgain && bits <= fewest)) {
                leastAgain = again;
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
            result.starsAtOwn == plain.starsAtOwn &&
            result.returnTypesElsewhere == plain.returnTypesElsewhere &&
            result.macroBlocksElsewhere == plain.macroBlocksElsewhere &&
            result.caseBlocksElsewhere == plain.caseBlocksElsewhere &&
            result.operatorLinesAfterOperands == plain.operatorLinesAfterOperands &&
            result.linesInTemplateArguments == plain.linesInTemplateArguments &&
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
