// A line too long to hold, re-indented from its start and then copied a
// piece at a time, and a line whose start is a run of blanks too long to
// hold.
#include <cassert>

#include "indent_state.h"

namespace windent {

size_t Reindenter::State::LinePiece(std::string_view piece, std::string_view end, bool final)
{
    pieceGoesOn_ = !final;
    countedTo_ = 0;  // countedColumn_ is the column where the piece starts
    countedFrom_ = countedColumn_;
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
        lastEndsPiece_ = lastId_ == Tok::Word && WordEnd(piece, lastOffset_) == used;
        lastOffset_ = kBeforePiece;
    } else if (used > 0) {
        // What this piece holds comes between the word and the next piece,
        // unless it is all that word's own tail: one longer than a piece's
        // margin goes on without a token of its own.
        lastEndsPiece_ = lastId_ == Tok::Word && WordEnd(piece, 0) >= used;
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
// only a line where formatting is off, a literal's line, a blank line that
// keeps them to stay apart from a lone "\r" before it, a directive's
// continued line or a directive that keeps its place, or a comment's
// inner line can.
bool Reindenter::State::MayKeepBlanks() const
{
    return formatOff_ || KeepWhole() || afterLoneReturn_ || (DirectiveGoesOn() && KeepContinued()) ||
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

} // namespace windent
