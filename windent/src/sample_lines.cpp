#include "sample_lines.h"

namespace windent::recognition {

namespace {

// Splits the sample into logical lines, lexing comments, literals and raw
// strings so that their contents never count as code.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::vector<SampleLine> Lines()
    {
        std::vector<SampleLine> lines;
        SkipLeadingCommentTail();
        while (pos_ < text_.size()) {
            SampleLine line = NextLine();
            if (!line.code.empty())
                lines.push_back(std::move(line));
        }
        return lines;
    }

private:
    bool AtLineEnd(std::size_t at) const { return at >= text_.size() || text_[at] == '\n' || text_[at] == '\r'; }

    // A backslash before a line end joins the two lines.
    std::size_t SplicedLength(std::size_t at) const
    {
        if (at >= text_.size() || text_[at] != '\\')
            return 0;
        if (at + 1 < text_.size() && text_[at + 1] == '\n')
            return 2;
        if (at + 1 < text_.size() && text_[at + 1] == '\r')
            return at + 2 < text_.size() && text_[at + 2] == '\n' ? 3 : 2;
        return 0;
    }

    void EndLine()
    {
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        ++physical_;
    }

    // An editor selection may begin inside a block comment: when the first
    // line is a comment's inner line ("* text") or the "*/" is on it, and no
    // "/*" comes before, the comment started before the text.
    void SkipLeadingCommentTail()
    {
        const std::size_t close = text_.find("*/");
        if (close == std::string_view::npos || text_.substr(0, close).find("/*") != std::string_view::npos)
            return;
        const std::size_t first = text_.find_first_not_of(" \t\r\n");
        const std::size_t lineEnd = text_.find_first_of("\r\n", first);
        if (text_[first] != '*' && close > lineEnd)
            return;
        for (std::size_t i = 0; i < close; ++i)
            if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n')))
                ++physical_;
        pos_ = close + 2;
    }

    void SkipBlockComment()
    {
        while (pos_ < text_.size()) {
            if (text_.compare(pos_, 2, "*/") == 0) {
                pos_ += 2;
                inComment_ = false;
                return;
            }
            if (AtLineEnd(pos_))
                return;
            ++pos_;
        }
    }

    void SkipRawString()
    {
        const std::string &close = rawClose_;
        while (pos_ < text_.size()) {
            if (text_.compare(pos_, close.size(), close) == 0) {
                pos_ += close.size();
                inRaw_ = false;
                return;
            }
            if (AtLineEnd(pos_))
                return;
            ++pos_;
        }
    }

    // After a string's opening quote: a raw string when the code before it is
    // one of the raw prefixes.
    bool StartsRawString(const std::string &code)
    {
        std::size_t start = code.size();
        while (start > 0 && IsIdentifierChar(code[start - 1]))
            --start;
        const std::string prefix = code.substr(start);
        if (prefix != "R" && prefix != "u8R" && prefix != "uR" && prefix != "UR" && prefix != "LR")
            return false;
        std::size_t at = pos_;
        std::string delimiter;
        while (at < text_.size() && text_[at] != '(' && delimiter.size() <= 16) {
            const char c = text_[at];
            if (c == ' ' || c == ')' || c == '\\' || c == '\t' || c == '\n' || c == '\r' || c == '"')
                return false;
            delimiter += c;
            ++at;
        }
        if (at >= text_.size() || text_[at] != '(')
            return false;
        rawClose_ = ")" + delimiter + "\"";
        pos_ = at + 1;
        inRaw_ = true;
        return true;
    }

    // A quoted literal on one logical line; false when it reaches the line's
    // end. *length counts its characters, an escape sequence as one.
    bool SkipQuoted(char quote, std::size_t *length)
    {
        *length = 0;
        while (pos_ < text_.size()) {
            if (const std::size_t splice = SplicedLength(pos_)) {
                pos_ += splice;
                ++physical_;
                continue;
            }
            const char c = text_[pos_];
            if (AtLineEnd(pos_))
                return false;
            ++pos_;
            if (c == quote)
                return true;
            ++*length;
            if (c == '\\' && pos_ < text_.size() && !AtLineEnd(pos_))
                ++pos_;
        }
        return false;
    }

    SampleLine NextLine()
    {
        SampleLine line;
        line.number = physical_;
        // In a number, a quote is C++14's digit separator ("1'000'000").
        bool inNumber = false;
        while (pos_ < text_.size()) {
            if (inComment_) {
                SkipBlockComment();
                if (inComment_)
                    break;
                continue;
            }
            if (inRaw_) {
                SkipRawString();
                if (inRaw_)
                    break;
                continue;
            }
            if (const std::size_t splice = SplicedLength(pos_)) {
                pos_ += splice;
                ++physical_;
                continue;
            }
            if (AtLineEnd(pos_))
                break;
            const char c = text_[pos_];
            if (line.code.empty() && (c == ' ' || c == '\t' || c == '\f' || c == '\v')) {
                ++pos_;
                continue;
            }
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                // A line comment runs to the end of the logical line.
                while (pos_ < text_.size()) {
                    if (const std::size_t splice = SplicedLength(pos_)) {
                        pos_ += splice;
                        ++physical_;
                    } else if (AtLineEnd(pos_)) {
                        break;
                    } else {
                        ++pos_;
                    }
                }
                break;
            }
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
                pos_ += 2;
                inComment_ = true;
                if (!line.code.empty())
                    line.code += ' ';
                continue;
            }
            if (c == '#' && line.code.empty())
                line.directive = true;
            if (c == '`')
                line.backtick = true;
            size_t quotes = 0;
            while ((c == '"' || c == '\'') && pos_ + quotes < text_.size() && text_[pos_ + quotes] == c)
                ++quotes;
            // Four or six double quotes are C's empty strings side by side,
            // as generated tables have them ("""" for "" "").
            if (quotes >= 3 && !(c == '"' && quotes % 2 == 0 && quotes <= 6)) {
                // Never C otherwise (three adjacent literals are written apart), always Python.
                line.tripleQuote = true;
                line.code += c;
                rawClose_ = std::string(3, c);
                pos_ += 3;
                inRaw_ = true;
                continue;
            }
            if (c == '\'' && inNumber) {
                line.code += c;
                ++pos_;
                continue;
            }
            const bool continuesToken =
                !line.code.empty() && (IsIdentifierChar(line.code.back()) || (line.code.back() == '\'' && inNumber));
            inNumber = IsIdentifierChar(c) ? (continuesToken ? inNumber : IsDigit(c)) : inNumber && c == '.';
            if (c == '"' || c == '\'') {
                ++pos_;
                const bool raw = c == '"' && StartsRawString(line.code);
                line.code += c;
                if (raw)
                    continue;
                std::size_t length = 0;
                if (SkipQuoted(c, &length))
                    line.code += c;
                else
                    line.unterminated = true;
                // Four characters make the longest multi-character constant in use.
                line.quotedWord = line.quotedWord || (c == '\'' && length > 4);
                continue;
            }
            line.code += c;
            ++pos_;
        }
        EndLine();
        while (!line.code.empty() && (line.code.back() == ' ' || line.code.back() == '\t' ||
                                      line.code.back() == '\f' || line.code.back() == '\v'))
            line.code.pop_back();
        return line;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t physical_ = 1;
    bool inComment_ = false;
    bool inRaw_ = false;
    std::string rawClose_;  // what ends the raw string or triple-quoted text we are in
};

} // namespace

std::vector<SampleLine> SampleLines(std::string_view text)
{
    return Scanner(text).Lines();
}

} // namespace windent::recognition
