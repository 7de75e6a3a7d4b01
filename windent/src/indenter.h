// Re-indents C-family source. Only the blanks at the start of lines change:
// every other byte, line ends included, is kept, and the lines whose
// leading blanks belong to a literal or a continued line are kept whole.
#ifndef WINDENT_INDENTER_H
#define WINDENT_INDENTER_H

#include <string>
#include <string_view>

namespace windent {

struct Style {
    int indentWidth = 4;
    bool tabs = false;  // one tab a level instead of indentWidth spaces
};

std::string Reindent(std::string_view text, const Style &style);

} // namespace windent

#endif
