#include "lexer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "wide_scan.h"

namespace windent {
namespace {

// kSpecial: a character that may start a comment, a literal, a directive
// or a number rather than an operator.
enum CharClass : uint8_t { kOther, kSpecial, kBlank, kIdent, kDigit };

struct Classes {
    uint8_t of[256];
    Classes()
    {
        for (int c = 0; c < 256; ++c) {
            uint8_t k = kOther;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
                k = kBlank;
            else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
                k = kIdent;
            else if (c >= '0' && c <= '9')
                k = kDigit;
            else if (c == '#' || c == '/' || c == '"' || c == '\'' || c == '\\' || c == '.')
                k = kSpecial;
            of[c] = k;
        }
    }
};
const Classes kClasses;

inline uint8_t ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return ClassOf(c) == kBlank; }
inline bool IsIdentChar(char c) { return ClassOf(c) >= kIdent; }
inline bool IsDigit(char c) { return ClassOf(c) == kDigit; }

struct Keyword {
    const char *text;
    Tok id;
};

const Keyword kKeywords[] = {
    {"if", Tok::If}, {"else", Tok::Else}, {"for", Tok::For}, {"while", Tok::While}, {"do", Tok::Do},
    {"switch", Tok::Switch}, {"case", Tok::Case}, {"default", Tok::Default}, {"return", Tok::Return},
    {"break", Tok::Break}, {"continue", Tok::Continue}, {"goto", Tok::Goto}, {"public", Tok::Public},
    {"private", Tok::Private}, {"protected", Tok::Protected}, {"class", Tok::Class}, {"struct", Tok::Struct},
    {"union", Tok::Union}, {"enum", Tok::Enum}, {"namespace", Tok::Namespace}, {"template", Tok::Template},
    {"typedef", Tok::Typedef}, {"using", Tok::Using}, {"sizeof", Tok::Sizeof}, {"new", Tok::New},
    {"delete", Tok::Delete}, {"throw", Tok::Throw}, {"try", Tok::Try}, {"catch", Tok::Catch},
    {"static", Tok::Static}, {"const", Tok::Const}, {"constexpr", Tok::Constexpr}, {"extern", Tok::Extern},
    {"inline", Tok::Inline}, {"virtual", Tok::Virtual}, {"operator", Tok::Operator},
    {"typename", Tok::Typename}, {"auto", Tok::Auto}, {"int", Tok::Int}, {"char", Tok::Char},
    {"void", Tok::Void}, {"long", Tok::Long}, {"short", Tok::Short}, {"unsigned", Tok::Unsigned},
    {"signed", Tok::Signed}, {"float", Tok::Float}, {"double", Tok::Double}, {"bool", Tok::Bool},
};

// Each keyword in a slot of its own, found from its first, second and
// last letters and its length: one look-up and one compare tell a keyword
// from any other word.
const unsigned kSlots = 128;
inline unsigned KeywordSlot(const char *p, size_t n)
{
    const auto at = [p](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])); };
    return (at(0) * 4 + at(1) * 28 + at(n - 1) * 18 + static_cast<unsigned>(n) * 11) % kSlots;
}

struct SlottedKeywords {
    alignas(16) char text[kSlots][16];  // padded with zeros, to be compared sixteen bytes at a time
    uint8_t length[kSlots];             // 0 for an empty slot
    Tok id[kSlots];
    SlottedKeywords() : text(), length(), id()
    {
        for (const Keyword &k : kKeywords) {
            const size_t n = std::strlen(k.text);
            const unsigned slot = KeywordSlot(k.text, n);
            assert(length[slot] == 0);  // the slots were chosen so that none is shared
            std::memcpy(text[slot], k.text, n);
            length[slot] = static_cast<uint8_t>(n);
            id[slot] = k.id;
        }
    }
};
const SlottedKeywords kSlotted;
const size_t kLongestKeyword = 9;

// "for" and "each", perhaps with "_" between, in either case: the name of
// a macro that expands to a loop's head.
bool IsLoopMacro(const char *p, size_t n)
{
    // Look for "each" first: it is rarer in words than "for", and its "h"
    // rarer than its "e".
    for (size_t i = 3; i + 4 <= n; ++i) {
        if ((p[i + 3] | 0x20) != 'h' || (p[i] | 0x20) != 'e' || (p[i + 1] | 0x20) != 'a' ||
            (p[i + 2] | 0x20) != 'c')
            continue;
        const size_t f = p[i - 1] == '_' ? i - 4 : i - 3;
        if (f <= i && f + 3 <= n && (p[f] | 0x20) == 'f' && (p[f + 1] | 0x20) == 'o' && (p[f + 2] | 0x20) == 'r')
            return true;
    }
    return false;
}

Tok WordId(const char *p, size_t n)
{
    if (n >= 7 && n < kLongWord && IsLoopMacro(p, n))
        return Tok::LoopMacro;
    if (n < 2 || n > kLongestKeyword)
        return Tok::Word;
    const unsigned slot = KeywordSlot(p, n);
    return kSlotted.length[slot] == n && std::memcmp(kSlotted.text[slot], p, n) == 0 ? kSlotted.id[slot] : Tok::Word;
}

#if defined(WINDENT_WIDE_SCAN)
// Words read sixteen bytes at a time, which costs one well-predicted
// branch for a word of any length under sixteen, where reading it a byte
// at a time mispredicts once at its end and again finding its keyword.

// The length of the word that starts at p, of which at most `n` bytes
// count and at least 16 may be read, and its id; 0 for a word of 16
// bytes or more.
inline size_t WideWord(const char *p, size_t n, Tok *id)
{
    // The word's lengths vary from one to the next, so that every test of
    // one would be mispredicted often: none is made but for a word too
    // long to read here, which is rare. Bit 16 stands for the line's end
    // or the sixteen bytes' end, whichever is nearer.
    const __m128i v = Load16(p);
    const unsigned stops = (~IdentifierBits(v) & 0xFFFFu) | (1u << std::min<size_t>(n, 16));
    const size_t length = static_cast<size_t>(__builtin_ctz(stops));
    if (length == 16)
        return 0;
    const unsigned inWord = (1u << length) - 1;
    // No keyword is one byte long or longer than kLongestKeyword, and no
    // slot holds a keyword of any other length than its own.
    const unsigned slot = KeywordSlot(p, length);
    const __m128i keyword = _mm_load_si128(reinterpret_cast<const __m128i *>(kSlotted.text[slot]));
    const unsigned same = Bits(_mm_cmpeq_epi8(v, keyword));
    *id = kSlotted.length[slot] == length && (same & inWord) == inWord ? kSlotted.id[slot] : Tok::Word;
    // Only a word with "each" from its fourth byte on may be a loop macro,
    // which a word shorter than 7 bytes cannot have.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const unsigned each = BytesEqual(lower, 'e') & (BytesEqual(lower, 'a') >> 1) & (BytesEqual(lower, 'c') >> 2) &
                          (BytesEqual(lower, 'h') >> 3);
    if ((each & (inWord >> 3) & ~0x7u) != 0 && IsLoopMacro(p, length))
        *id = Tok::LoopMacro;
    return length;
}
#endif

bool IsRawPrefix(std::string_view w) { return w == "R" || w == "u8R" || w == "uR" || w == "UR" || w == "LR"; }
bool IsStringPrefix(std::string_view w) { return w == "u8" || w == "u" || w == "U" || w == "L"; }

// The id and length of an operator that may be longer than its first
// character, `a`, with `*length` 1 on entry. Operators of more than one
// character matter to telling "=", ":", "<" and ">" apart from their
// longer neighbours. `b` and `c` are the two characters after `a`, or any
// characters that no operator has once the line has ended.
inline Tok LongerOperator(char a, char b, char c, size_t *length)
{
    switch (a) {
    case ':':
        if (b == ':') {
            *length = 2;
            return Tok::Scope;
        }
        return Tok::Colon;
    case '-':
        if (b == '>') {
            *length = c == '*' ? 3 : 2;
            return Tok::Arrow;
        }
        *length = b == '-' || b == '=' ? 2 : 1;
        return Tok::Binary;
    case '+':
        *length = b == '+' || b == '=' ? 2 : 1;
        return Tok::Binary;
    case '&':
        if (b == '&' || b == '=') {
            *length = 2;
            return Tok::Binary;
        }
        return Tok::Amp;
    case '|':
        *length = b == '|' || b == '=' ? 2 : 1;
        return Tok::Binary;
    case '<':
        if (b == '<') {
            *length = c == '=' ? 3 : 2;
            return Tok::Binary;
        }
        if (b == '=') {
            *length = c == '>' ? 3 : 2;
            return Tok::Binary;
        }
        return Tok::Less;
    case '>':
        if (b == '>') {
            if (c == '=') {
                *length = 3;
                return Tok::Binary;
            }
            *length = 2;
            return Tok::Shift;
        }
        if (b == '=') {
            *length = 2;
            return Tok::Binary;
        }
        return Tok::Greater;
    case '.':
        if (b == '.' && c == '.') {
            *length = 3;
            return Tok::Punct;
        }
        if (b == '*') {
            *length = 2;
            return Tok::Binary;
        }
        return Tok::Dot;
    case '#':
        *length = b == '#' ? 2 : 1;
        return Tok::Punct;
    case '=':
        if (b == '=') {
            *length = 2;
            return Tok::Binary;
        }
        return Tok::Assign;
    case '!':
        if (b == '=') {
            *length = 2;
            return Tok::Binary;
        }
        return Tok::Not;
    case '*':
        if (b == '=') {
            *length = 2;
            return Tok::Binary;
        }
        return Tok::Star;
    case '/': case '%': case '^':
        *length = b == '=' ? 2 : 1;
        return Tok::Binary;
    default: return Tok::Punct;
    }
}

// The characters that are an operator on their own whatever follows, and
// their ids: most operators in code are one of them, and a table spares
// them the many-way jump that the others take.
struct SingleOperators {
    Tok of[256];  // Tok::Punct for the others
    SingleOperators()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = Tok::Punct;
        const struct {
            char c;
            Tok id;
        } single[] = {{'{', Tok::LBrace}, {'}', Tok::RBrace}, {'(', Tok::LParen}, {')', Tok::RParen},
                      {'[', Tok::LBracket}, {']', Tok::RBracket}, {';', Tok::Semicolon}, {',', Tok::Comma},
                      {'?', Tok::Question}, {'~', Tok::Tilde}};
        for (const auto &one : single)
            of[static_cast<unsigned char>(one.c)] = one.id;
    }
};
const SingleOperators kSingleOperators;

// The id and length of the operator that `a` begins, followed by `b` and `c`.
#if defined(__GNUC__)
__attribute__((always_inline))  // once for most punctuators: the call costs more than the common case
#endif
inline Tok Operator(char a, char b, char c, size_t *length)
{
    *length = 1;
    const Tok single = kSingleOperators.of[static_cast<unsigned char>(a)];
    if (single != Tok::Punct)
        return single;
    return LongerOperator(a, b, c, length);
}

// Where a number that goes on at `i` ends; `before` is the byte before i
// when i is 0.
size_t NumberEnd(std::string_view line, size_t i, char before)
{
    const size_t n = line.size();
    size_t end = i;
    while (end < n) {
        const char d = line[end];
        const char previous = end > 0 ? line[end - 1] : before;
        if ((d == '+' || d == '-') && (previous == 'e' || previous == 'E' || previous == 'p' || previous == 'P')) {
            ++end;
        } else if (d == '\'' && end + 1 < n && IsIdentChar(line[end + 1])) {
            end += 2;  // a digit separator
        } else if (IsIdentChar(d) || d == '.') {
            ++end;
        } else {
            break;
        }
    }
    return end;
}

// A raw string's delimiter: at most 16 characters before "(", none of them
// a blank, a parenthesis or a backslash. Returns the position of "(" or npos.
size_t RawDelimiterEnd(std::string_view line, size_t start)
{
    for (size_t i = start; i < line.size() && i - start <= 16; ++i) {
        const char c = line[i];
        if (c == '(')
            return i;
        if (c == ')' || c == '\\' || c == '"' || IsBlank(c))
            return std::string_view::npos;
    }
    return std::string_view::npos;
}

} // namespace

size_t WordEnd(std::string_view line, size_t i)
{
    while (i < line.size() && IsIdentChar(line[i]))
        ++i;
    return i;
}

void LineLexer::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    size_t end = line_.size();
    while (end > 0 && line_[end - 1] == '\r')
        --end;
    const bool continues = end > 0 && line_[end - 1] == '\\';
    // A string or a line comment ends with its line unless the line is
    // continued; an unterminated string is taken as ended, so that one
    // stray quote cannot swallow the rest of a file.
    if ((!continues && (state_.mode == Mode::String || state_.mode == Mode::LineComment)) ||
        state_.mode == Mode::Word || state_.mode == Mode::Number) {
        state_.mode = Mode::Code;
        state_.last = 0;
    }
    if (!continues)
        state_.directive = false;
    state_.continued = continues;
}

size_t LineLexer::CommentEndingTheLine() const
{
    const size_t at = commentAt_;
    if (at == std::string_view::npos || line_[at + 1] == '/')
        return at;
    const size_t close = line_.find("*/", at + 2);
    if (close == std::string_view::npos)
        return close;  // the comment goes on past the line
    return line_.find_first_not_of(" \t\r\f\v", close + 2) == std::string_view::npos ? at : std::string_view::npos;
}

size_t LineLexer::Next(Token *out, size_t max)
{
    size_t count = 0;
    const std::string_view line = line_;
    const size_t n = line.size();
    size_t i = i_;
    const bool wasContinued = state_.continued;  // the line before's, until Finish
    const size_t stop = stop_;
    for (;;) {
        if (i >= stop) {
            if (goesOn_) {
                i_ = i;
                return count;
            }
            i_ = n;
            Finish();
            return count;
        }
        // Most tokens are read in code: one well-predicted test for them.
        if (state_.mode != Mode::Code) switch (state_.mode) {
        case Mode::BlockComment: {
            seenAnything_ = true;
            const size_t end = line.find("*/", i);
            if (end == std::string_view::npos) {
                i = stop;  // a "*/" that starts past it is whole in the next piece
            } else {
                i = end + 2;
                state_.mode = Mode::Code;
            }
            continue;
        }
        case Mode::RawString: {
            seenAnything_ = true;
            const size_t end = line.find(std::string_view(state_.raw, state_.rawLength), i);
            if (end == std::string_view::npos) {
                i = stop;
            } else {
                i = end + state_.rawLength;
                state_.mode = Mode::Code;
            }
            continue;
        }
        case Mode::String: {
            seenAnything_ = true;
            const char quote = state_.quote;
            while (i < stop) {  // an escape begun before it ends before the line's end
                const char c = line[i];
                if (c == '\\') {
                    i += 2;
                } else if (c == quote) {
                    ++i;
                    state_.mode = Mode::Code;
                    break;
                } else {
                    ++i;
                }
            }
            if (i > n)
                i = n;
            continue;
        }
        case Mode::LineComment:
            seenAnything_ = true;
            i = stop;
            continue;
        case Mode::Word: {
            const size_t end = WordEnd(line, i);
            if (end < n)
                state_.mode = Mode::Code;
            i = end < n ? end : stop;
            continue;
        }
        case Mode::Number: {
            const size_t end = NumberEnd(line, i, state_.last);
            if (end + 1 < n || !goesOn_) {
                state_.mode = Mode::Code;
                state_.last = 0;
                i = end;
            } else {
                state_.last = line[stop - 1];
                i = stop;
            }
            continue;
        }
        case Mode::Code:
            break;
        }

        char c = line[i];
        uint8_t cls = ClassOf(c);
        if (cls == kBlank) {
            do
                ++i;
            while (i < n && ClassOf(line[i]) == kBlank);
            if (i >= stop)
                continue;  // in a piece that goes on, every token starts before the stop
            c = line[i];
            cls = ClassOf(c);
        }
        const bool firstOnLine = !seenAnything_;
        seenAnything_ = true;
        const size_t start = i;
        if (cls == kIdent) {
            size_t end = 0;
            Tok word = Tok::Word;
#if defined(WINDENT_WIDE_SCAN)
            if (i + 16 <= wideEnd_)
                end = i + WideWord(line.data() + i, n - i, &word);
#endif
            const bool known = end > i;
            if (!known) {
                end = WordEnd(line, i + 1);
                if (end == n && goesOn_) {
                    // It may go on in the next piece, and is longer than
                    // any word with an id of its own: its token goes now.
                    state_.mode = Mode::Word;
                    i = stop;
                    if (Emit(out, &count, max, Tok::Word, start)) {
                        i_ = i;
                        return count;
                    }
                    continue;
                }
            }
            if (end < n && (line[end] == '"' || line[end] == '\'') && end - i <= 3) {
                const std::string_view word = line.substr(i, end - i);
                if (line[end] == '"' && IsRawPrefix(word)) {
                    const size_t open = RawDelimiterEnd(line, end + 1);
                    if (open != std::string_view::npos) {
                        const size_t delimiter = open - end - 1;
                        state_.raw[0] = ')';
                        std::memcpy(state_.raw + 1, line.data() + end + 1, delimiter);
                        state_.raw[delimiter + 1] = '"';
                        state_.rawLength = static_cast<uint8_t>(delimiter + 2);
                        state_.mode = Mode::RawString;
                        i = open + 1;
                        if (Emit(out, &count, max, Tok::Literal, start)) {
                            i_ = i;
                            return count;
                        }
                        continue;
                    }
                }
                if (IsStringPrefix(word) || IsRawPrefix(word)) {
                    state_.mode = Mode::String;
                    state_.quote = line[end];
                    i = end + 1;
                    if (Emit(out, &count, max, Tok::Literal, start)) {
                        i_ = i;
                        return count;
                    }
                    continue;
                }
            }
            i = end;
            if (state_.directive)
                continue;
            out[count++] = Token{known ? word : WordId(line.data() + start, end - start), start};
            if (count == max) {
                i_ = i;
                return count;
            }
            continue;
        }
        if (cls == kOther) {
            size_t length = 1;
            const Tok id = Operator(c, Following(i, 1), Following(i, 2), &length);
            i += length;
            if (Emit(out, &count, max, id, start)) {
                i_ = i;
                return count;
            }
            continue;
        }
        if (cls == kDigit || (c == '.' && i + 1 < n && IsDigit(line[i + 1]))) {
            const size_t end = NumberEnd(line, i + 1, c);
            i = end;
            if (end + 1 >= n && goesOn_) {
                // It, or a digit separator at its end, may go on in the
                // next piece: the rest of it is passed over there.
                state_.mode = Mode::Number;
                state_.last = line[stop - 1];
                i = stop;
            }
            if (Emit(out, &count, max, Tok::Number, start)) {
                i_ = i;
                return count;
            }
            continue;
        }
        if (c == '#' && firstOnLine && !state_.directive && !wasContinued) {
            state_.directive = true;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && line[i + 1] == '/') {
            commentAt_ = i;
            state_.mode = Mode::LineComment;
            i = stop;  // a piece that goes on keeps its last bytes, a backslash that continues the comment perhaps
            continue;
        }
        if (c == '/' && i + 1 < n && line[i + 1] == '*') {
            commentAt_ = i;
            state_.mode = Mode::BlockComment;
            i += 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            state_.mode = Mode::String;
            state_.quote = c;
            i = i + 1;
            if (Emit(out, &count, max, Tok::Literal, start)) {
                i_ = i;
                return count;
            }
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        size_t length = 1;
        const Tok id = Operator(c, Following(i, 1), Following(i, 2), &length);
        i += length;
        if (Emit(out, &count, max, id, start)) {
            i_ = i;
            return count;
        }
        continue;
    }
}

} // namespace windent
