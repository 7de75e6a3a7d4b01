// Small word tests that the recogniser's line tests share.
#ifndef WINDENT_RECOGNISE_WORDS_H
#define WINDENT_RECOGNISE_WORDS_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "sample_lines.h"

namespace windent::recognition {

// The identifier that begins at `from`, empty where none does.
inline std::string_view FirstWordView(std::string_view code, std::size_t from = 0)
{
    std::size_t end = from;
    while (end < code.size() && IsIdentifierChar(code[end]))
        ++end;
    return code.substr(from, end - from);
}

inline std::string FirstWord(const std::string &code, std::size_t from = 0)
{
    return std::string(FirstWordView(code, from));
}

// Compared as views, their lengths first: most words differ in length.
inline bool OneOf(std::string_view word, std::initializer_list<std::string_view> list)
{
    for (std::string_view item : list)
        if (word == item)
            return true;
    return false;
}

} // namespace windent::recognition

#endif
