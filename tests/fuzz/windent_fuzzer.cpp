// The re-indenter on any input, in any style: every line keeps all but its
// leading blanks, and re-indenting the output changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "indenter.h"
#include "stripped_lines.h"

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
