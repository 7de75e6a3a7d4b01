// Small word tests that the recogniser's line tests share.
#ifndef WINDENT_RECOGNISE_WORDS_H
#define WINDENT_RECOGNISE_WORDS_H

#include <cstddef>
#include <initializer_list>
#include <string>

#include "sample_lines.h"

namespace windent::recognition {

// The identifier that begins at `from`, empty where none does.
inline std::string FirstWord(const std::string &code, std::size_t from = 0)
{
    std::size_t end = from;
    while (end < code.size() && IsIdentifierChar(code[end]))
        ++end;
    return code.substr(from, end - from);
}

inline bool OneOf(const std::string &word, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (word == item)
            return true;
    return false;
}

} // namespace windent::recognition

#endif
