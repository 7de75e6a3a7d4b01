#include "lexer.h"

namespace windent {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

bool IsIdentifierStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$' || u >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

bool IsRawPrefix(std::string_view word)
{
    return word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
}

bool IsStringPrefix(std::string_view word) { return word == "u8" || word == "u" || word == "U" || word == "L"; }

// The length of the operator at the start of `rest`. Operators of more than
// one character matter to telling "=", ":", "<" and ">" apart from their
// longer neighbours.
size_t OperatorLength(std::string_view rest)
{
    const char a = rest[0];
    const char b = rest.size() > 1 ? rest[1] : '\0';
    const char c = rest.size() > 2 ? rest[2] : '\0';
    switch (a) {
    case ':': return b == ':' ? 2 : 1;
    case '-':
        if (b == '>')
            return c == '*' ? 3 : 2;
        return b == '-' || b == '=' ? 2 : 1;
    case '+': return b == '+' || b == '=' ? 2 : 1;
    case '&': return b == '&' || b == '=' ? 2 : 1;
    case '|': return b == '|' || b == '=' ? 2 : 1;
    case '<':
        if (b == '<')
            return c == '=' ? 3 : 2;
        if (b == '=')
            return c == '>' ? 3 : 2;
        return 1;
    case '>':
        if (b == '>')
            return c == '=' ? 3 : 2;
        return b == '=' ? 2 : 1;
    case '.':
        if (b == '.' && c == '.')
            return 3;
        return b == '*' ? 2 : 1;
    case '#': return b == '#' ? 2 : 1;
    case '=': case '!': case '*': case '/': case '%': case '^':
        return b == '=' ? 2 : 1;
    default: return 1;
    }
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

void LexLine(std::string_view line, LexerState &state, LineTokens &out)
{
    out.tokens.clear();
    out.startsDirective = false;
    out.hasContent = false;

    std::string_view body = line;
    if (!body.empty() && body.back() == '\r')
        body.remove_suffix(1);
    const bool continues = !body.empty() && body.back() == '\\';
    const bool wasContinued = state.continued;
    for (char c : body)
        if (!IsBlank(c)) {
            out.hasContent = true;
            break;
        }
    bool seenAnything = false;  // for a "#" that starts a directive

    auto emit = [&](TokenKind kind, size_t from, size_t to) {
        if (!state.directive)
            out.tokens.push_back(Token{kind, line.substr(from, to - from)});
    };

    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        switch (state.mode) {
        case Mode::BlockComment: {
            const size_t end = line.find("*/", i);
            seenAnything = true;
            if (end == std::string_view::npos) {
                i = n;
            } else {
                i = end + 2;
                state.mode = Mode::Code;
            }
            continue;
        }
        case Mode::RawString: {
            const size_t end = line.find(state.rawDelimiter, i);
            seenAnything = true;
            if (end == std::string_view::npos) {
                i = n;
            } else {
                i = end + state.rawDelimiter.size();
                state.mode = Mode::Code;
            }
            continue;
        }
        case Mode::String: {
            seenAnything = true;
            while (i < n) {
                const char c = line[i];
                if (c == '\\') {
                    i += 2;
                } else if (c == state.quote) {
                    ++i;
                    state.mode = Mode::Code;
                    break;
                } else {
                    ++i;
                }
            }
            continue;
        }
        case Mode::LineComment:
            seenAnything = true;
            i = n;
            continue;
        case Mode::Code:
            break;
        }

        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        const bool firstOnLine = !seenAnything;
        seenAnything = true;
        if (c == '#' && firstOnLine && !state.directive && !wasContinued) {
            state.directive = true;
            out.startsDirective = true;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && line[i + 1] == '/') {
            state.mode = Mode::LineComment;
            i = n;
            continue;
        }
        if (c == '/' && i + 1 < n && line[i + 1] == '*') {
            state.mode = Mode::BlockComment;
            i += 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            emit(TokenKind::Literal, i, i + 1);
            state.mode = Mode::String;
            state.quote = c;
            ++i;
            continue;
        }
        if (IsIdentifierStart(c)) {
            size_t end = i + 1;
            while (end < n && IsIdentifierChar(line[end]))
                ++end;
            const std::string_view word = line.substr(i, end - i);
            if (end < n && line[end] == '"' && IsRawPrefix(word)) {
                const size_t open = RawDelimiterEnd(line, end + 1);
                if (open != std::string_view::npos) {
                    emit(TokenKind::Literal, i, open + 1);
                    state.rawDelimiter = ")" + std::string(line.substr(end + 1, open - end - 1)) + "\"";
                    state.mode = Mode::RawString;
                    i = open + 1;
                    continue;
                }
            }
            if (end < n && (line[end] == '"' || line[end] == '\'') && (IsStringPrefix(word) || IsRawPrefix(word))) {
                emit(TokenKind::Literal, i, end + 1);
                state.mode = Mode::String;
                state.quote = line[end];
                i = end + 1;
                continue;
            }
            emit(TokenKind::Identifier, i, end);
            i = end;
            continue;
        }
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(line[i + 1]))) {
            size_t end = i + 1;
            while (end < n) {
                const char d = line[end];
                if ((d == '+' || d == '-') && (line[end - 1] == 'e' || line[end - 1] == 'E' ||
                                               line[end - 1] == 'p' || line[end - 1] == 'P')) {
                    ++end;
                } else if (d == '\'' && end + 1 < n && IsIdentifierChar(line[end + 1])) {
                    end += 2;  // a digit separator
                } else if (IsIdentifierChar(d) || d == '.') {
                    ++end;
                } else {
                    break;
                }
            }
            emit(TokenKind::Number, i, end);
            i = end;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        const size_t length = OperatorLength(line.substr(i));
        emit(TokenKind::Punctuator, i, i + length);
        i += length;
    }

    // A string or a line comment ends with its line unless the line is
    // continued; an unterminated string is taken as ended, so that one
    // stray quote cannot swallow the rest of a file.
    if (!continues && (state.mode == Mode::String || state.mode == Mode::LineComment))
        state.mode = Mode::Code;
    if (!continues)
        state.directive = false;
    state.continued = continues;
}

} // namespace windent
