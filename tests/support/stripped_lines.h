// The lines of a text with the blanks at their starts removed: what a
// re-indenter must leave exactly as it was. A line ends with "\n", "\r\n"
// or a "\r" alone.
#ifndef QV_TESTS_STRIPPED_LINES_H
#define QV_TESTS_STRIPPED_LINES_H

#include <string_view>
#include <vector>

inline std::vector<std::string_view> StrippedLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A byte order mark counts as one of the first line's leading blanks,
    // kept on a line of its own.
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (text.substr(start, 3) == "\xEF\xBB\xBF") {
        lines.push_back(text.substr(start, 3));
        start += 3;
    }
    for (;;) {
        size_t end = text.find_first_of("\r\n", start);
        if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

#endif
