// The re-indenter on any input, in any style: every line keeps all but its
// leading blanks, and re-indenting the output changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "indenter.h"

namespace {

std::vector<std::string_view> StrippedLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    windent::Style style;
    style.indentWidth = 1 + (data[0] & 7);
    style.tabs = (data[0] & 8) != 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string once = windent::Reindent(text, style);
    FUZZ_CHECK(StrippedLines(once) == StrippedLines(text));
    FUZZ_CHECK(windent::Reindent(once, style) == once);
    return 0;
}
