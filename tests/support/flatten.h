// What the formatter fixture's default mode makes of a text: each line's
// leading blanks removed. Shared by the fixture and the tests that check
// its output, so the two cannot drift apart.
#ifndef QV_TESTS_FLATTEN_H
#define QV_TESTS_FLATTEN_H

#include <string>

inline std::string Flatten(const std::string &text)
{
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == ' ' || c == '\t'))
            continue;
        lineStart = c == '\n';
        out += c;
    }
    return out;
}

#endif
