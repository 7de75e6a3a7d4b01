// Splits C-family source into the tokens that decide indentation, one
// physical line at a time. What a line leaves open (a block comment, a raw
// string, a string or a comment continued with a backslash, a directive)
// is carried to the next line in a few plain values, so that no state
// refers to an earlier line's bytes and the text can be read in pieces.
#ifndef WINDENT_LEXER_H
#define WINDENT_LEXER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace windent {

// What the indenter needs to know of a token. The words and punctuators
// that take part in a rule have an id of their own; everything else is
// told apart only by its kind.
enum class Tok : uint8_t {
    Word,  // an identifier or a keyword without a rule
    LoopMacro,  // a word like list_for_each or TAILQ_FOREACH: a macro that loops
    Number,
    Literal,  // the opening of a string or character literal
    Punct,    // a punctuator without a rule
    // Keywords.
    If, Else, For, While, Do, Switch, Case, Default, Return, Break, Continue, Goto, Public, Private,
    Protected, Class, Struct, Union, Enum, Namespace, Template, Typedef, Using, Sizeof, New, Delete,
    Throw, Try, Catch, Static, Const, Constexpr, Extern, Inline, Virtual, Operator, Typename, Auto,
    Int, Char, Void, Long, Short, Unsigned, Signed, Float, Double, Bool,
    // Punctuators.
    LBrace, RBrace, LParen, RParen, LBracket, RBracket, Semicolon, Comma, Colon, Assign, Less,
    Greater, Shift, Question, Dot, Arrow, Scope, Star, Amp, Tilde, Not, Binary,
};

inline bool IsKeyword(Tok t) { return t >= Tok::If && t <= Tok::Bool; }
inline bool IsWord(Tok t) { return t == Tok::Word || t == Tok::LoopMacro || IsKeyword(t); }
inline bool IsAccessKeyword(Tok t) { return t == Tok::Public || t == Tok::Private || t == Tok::Protected; }

// Where the identifier that goes on at `i` of `line` ends: the word a
// Word token begins, by the lexer's own idea of an identifier's bytes.
size_t WordEnd(std::string_view line, size_t i);

struct Token {
    Tok id;
    size_t offset;  // from the start of the line given to the lexer
};

// Word and Number: inside a word or a number longer than a piece of a
// line read in pieces, whose token came at its start.
enum class Mode : uint8_t { Code, BlockComment, RawString, String, LineComment, Word, Number };

struct LexerState {
    Mode mode = Mode::Code;
    char quote = '"';          // for Mode::String
    bool directive = false;    // inside a preprocessor directive
    bool continued = false;    // the last line ended with a backslash-newline
    uint8_t rawLength = 0;     // for Mode::RawString: the length of ")delim\""
    char raw[20] = {};         // for Mode::RawString: ")delim\""
    char last = 0;             // for Mode::Number: the byte before the piece
};

// A word this long or longer is never taken for a loop macro: in a line
// read in pieces, its token may have to come before its end has.
const size_t kLongWord = 64;

// Yields the code tokens of one line (outside directives), updating the
// state as it goes; the state is final once Next has returned 0. Tokens
// come in batches, which keeps the scanning loop's state in registers.
class LineLexer {
public:
    // `line` is without its line end. `readable`, when not 0, is how many
    // bytes from the line's start may be read, the line's end and what
    // follows it included: the line is then scanned many bytes at a time,
    // and otherwise a byte at a time.
    LineLexer(std::string_view line, LexerState &state, size_t readable = 0)
        : line_(line), state_(state), readable_(readable > line.size() ? readable : line.size()),
          wideEnd_(readable), stop_(line.size())
    {
    }
    // For a line read in pieces. `goesOn`: the line does not end with
    // `line`, so the lexer stops short of anything the bytes after it could
    // change, within kPieceMargin bytes of its end, and Consumed() tells
    // where the next piece must begin; the state is then not final.
    // `seenBefore`: the line's earlier pieces held a token or a comment
    // (SeenAnything after them), so that a "#" here begins no directive.
    void ReadPiece(bool goesOn, bool seenBefore)
    {
        goesOn_ = goesOn;
        stop_ = goesOn ? (line_.size() > kPieceMargin ? line_.size() - kPieceMargin : 0) : line_.size();
        seenAnything_ = seenAnything_ || seenBefore;
    }
    bool SeenAnything() const { return seenAnything_; }
    static constexpr size_t kPieceMargin = kLongWord;  // more than any token but a word or a number may need
    // Stores up to `max` tokens (max > 0) and returns how many.
    size_t Next(Token *out, size_t max);
    // Where the lexer stopped in a piece that goes on, once Next returned 0.
    size_t Consumed() const { return i_; }
    // Where a comment that ends the whole line begins ("x = 1;  // why",
    // or one "/* */" with only blanks after it), once Next has returned 0;
    // npos when none does.
    size_t TrailingComment() const
    {
        return commentAt_ == std::string_view::npos ? commentAt_ : CommentEndingTheLine();
    }

private:
    void Finish();
    size_t CommentEndingTheLine() const;
    // Stores a token, unless inside a directive, whose tokens do not count;
    // true when the batch is full.
    bool Emit(Token *out, size_t *count, size_t max, Tok id, size_t start) const
    {
        if (state_.directive)
            return false;
        out[(*count)++] = Token{id, start};
        return *count == max;
    }

    // The character `k` after position i, or past the line's end one that
    // continues no operator: a line that may be read beyond is followed by
    // its line end. That spares a test against the line's size, which is
    // as often true as false.
    char Following(size_t i, size_t k) const { return i + k < readable_ ? line_.data()[i + k] : '\n'; }

    std::string_view line_;
    LexerState &state_;
    size_t readable_;
    size_t wideEnd_;  // sixteen bytes may be read from any position this far before it
    size_t stop_;     // the line's end, or where a piece that goes on stops
    bool goesOn_ = false;
    size_t i_ = 0;
    bool seenAnything_ = false;
    bool finished_ = false;
    size_t commentAt_ = std::string_view::npos;  // where the last comment that began in code began
};

} // namespace windent

#endif
