// Reading the text a line at a time, whatever its line ends, and writing
// each line with its new blanks.
#include <cassert>

#include "indent_state.h"

namespace windent {

namespace {

// Whether `t` after `previous` is what only C++ has: "::", "namespace"
// before a name or a brace, "template" before "<". In C, both words are
// names that a variable may have.
bool OnlyCpp(Tok previous, Tok t)
{
    return t == Tok::Scope || (previous == Tok::Template && t == Tok::Less) ||
           (previous == Tok::Namespace && (t == Tok::Word || t == Tok::LBrace));
}

} // namespace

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

const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
const char kSpaces[] = "                                                                ";

void Reindenter::State::Indent(int columns, std::string_view original, bool counted, int was)
{
    if (formatOff_) {
        keptBlanks_ = true;
        return;
    }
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

void Reindenter::State::Put(std::string_view text, std::string_view end)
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

namespace {

// `text` without the blanks at either end.
std::string_view Trimmed(std::string_view text)
{
    const size_t from = text.find_first_not_of(" \t\r\f\v");
    if (from == std::string_view::npos)
        return std::string_view();
    return text.substr(from, text.find_last_not_of(" \t\r\f\v") - from + 1);
}

// Whether `text` is `word`, or `word` then a blank or a colon and a reason
// ("clang-format off: generated").
bool SaysWord(std::string_view text, std::string_view word)
{
    return text.substr(0, word.size()) == word &&
           (text.size() == word.size() || text[word.size()] == ':' || text[word.size()] == ' ' ||
            text[word.size()] == '\t');
}

// How much of a line's start may tell that it switches formatting: no more
// than the first piece of a line read in pieces holds.
const size_t kSwitchWindow = LineLexer::kPieceMargin;

} // namespace

// Of a line's text in code that begins with a comment (BeginsWithComment):
// 1 when the comment turns formatting off as clang-format's do ("//
// clang-format off"), 2 as GNU indent's do ("/* *INDENT-OFF* */"), -1 or
// -2 when it turns it on again, 0 otherwise.
int Reindenter::State::FormattingSwitch(std::string_view rest)
{
    assert(BeginsWithComment(rest));
    const std::string_view window = rest.substr(0, kSwitchWindow);
    // Most comments say something else from their first word on.
    const size_t first = window.find_first_not_of(" \t", 2);
    if (first == std::string_view::npos || (window[first] != 'c' && window[first] != '*'))
        return 0;
    std::string_view text = window.substr(2);
    if (window[1] == '*') {
        const size_t close = text.find("*/");
        if (close == std::string_view::npos)
            return 0;
        text = text.substr(0, close);
    }
    text = Trimmed(text);
    if (SaysWord(text, "clang-format off"))
        return 1;
    if (text == "*INDENT-OFF*")
        return 2;
    if (SaysWord(text, "clang-format on"))
        return -1;
    if (text == "*INDENT-ON*")
        return -2;
    return 0;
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

    // The comment that turns formatting on again is placed as the comments
    // before it are; the one that turns it off is too, and the lines after.
    const int switches =
        BeginsWithComment(rest) && lexer_.mode == Mode::Code && !keepWhole ? FormattingSwitch(rest) : 0;
    if (switches < 0 && formatOff_ == -switches)
        formatOff_ = 0;
    const std::string_view original = whole.substr(0, blanks);
    const TrailingComment trailingBefore = trailing_;
    trailing_ = TrailingComment();
    if (!kGoesOn && lexed_ && !lexed_->complete)
        lexed_->countable.push_back(!keepWhole && hasContent && !directiveGoesOn && !inComment && !formatOff_);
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
        if (!directive_.bodyBegun && directive_.parens == 0 && directive_.condition < 0 && !rest.empty() &&
            rest[0] != '\\') {
            directive_.bodyBegun = true;
            directive_.flatBody = was == directive_.column && indentedSoFar_ && KeepContinued();
        }
        const bool kept = (was > 0 && KeepContinued()) || (directive_.flatBody && was == directive_.column);
        column = formatOff_ || kept ? was : Clamp(DirectiveLineColumn(rest));
        indentedSoFar_ = indentedSoFar_ || (was > 0 && column == was);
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
        if (starred && commentOwnStars_ < 0 && opener >= 0)
            commentOwnStars_ = was - opener == 0 ? 0 : 1;
        const int starColumn = starred && commentColumn_ >= 0 ? commentColumn_ + StarOffset() : moved;
        // Right of where either would put it: where it goes decides the same.
        const bool star = starred && (commentTextColumn_ < 0 || (commentStarSeen_ && commentTextColumn_ > moved &&
                                                                 commentTextColumn_ > starColumn));
        column = star ? starColumn : moved;
        if (formatOff_)
            column = was;
        if (!star)
            commentTextColumn_ = column;
        commentStarSeen_ = commentStarSeen_ || star;
        if (star && commentColumn_ >= 0 && !formatOff_) {
            // Evidence for the stars' column only, apart from the code's.
            ++counts.starLines;
            counts.starsUnchanged += column == was ? 1 : 0;
            const int offset = was - commentColumn_;
            if (offset >= 0 && offset < LineCounts::kStarOffsets)
                ++counts.starsAt[offset];
            counts.starsAtOwn += offset == commentOwnStars_ ? 1 : 0;
        }
        PlaceUncounted(column, was);
        LineStart start;
        Token token;
        if (FirstToken(rest, &token)) {
            start.empty = false;
            start.t0 = token.id;
        }
        // The code after the comment's end goes from its level, where the
        // input had it as far from the line's column as the output has.
        const int level = Column(start);
        if (values_.keepContinued)
            lineWas_ = was - (column - level);
        FeedTokens(rest, level);
    } else if (rest[0] == '#' && lexer_.mode == Mode::Code) {
        const bool keep = KeepPreprocessor();
        column = keep || formatOff_ ? was : 0;
        if (keep) {
            // Only an indented directive is evidence for keeping them.
            if (!formatOff_) {
                ++counts.lines;
                counts.unchanged += was > 0 ? 1 : 0;
            }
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
    if (switches > 0 && formatOff_ == 0)
        formatOff_ = static_cast<uint8_t>(switches);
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

// The start of a line too long to hold is read on its own (MaybeReadInPieces).
template size_t Reindenter::State::Line<true>(std::string_view text, std::string_view end);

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

} // namespace windent
