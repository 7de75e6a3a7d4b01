#include "inference.h"

#include <vector>

#include "options.h"

namespace windent {
namespace {

// Only the sample's complete lines: a line cut short could read as code
// it is not.
std::string_view CompleteLines(std::string_view sample, bool whole)
{
    if (sample.size() > kSampleSize) {
        sample = sample.substr(0, kSampleSize);
        whole = false;
    }
    if (whole)
        return sample;
    const size_t end = sample.find_last_of("\r\n");
    return end == std::string_view::npos ? std::string_view() : sample.substr(0, end + 1);
}

class Search {
public:
    Search(std::string_view text, const Style &start, unsigned fixed) : text_(text), best_(start), fixed_(fixed)
    {
        score_ = Score(best_);
    }

    // Keeps `candidate` when more lines keep their indentation under it;
    // on a tie the value held so far stays.
    void Try(const Style &candidate)
    {
        if (candidate == best_)
            return;
        const size_t score = Score(candidate);
        if (score > score_) {
            score_ = score;
            best_ = candidate;
        }
    }

    bool Free(unsigned bits) const { return (fixed_ & bits) == 0; }
    const Style &Best() const { return best_; }
    size_t BestScore() const { return score_; }

private:
    size_t Score(const Style &style) const { return CountUnchanged(text_, style).unchanged; }

    std::string_view text_;
    Style best_;
    size_t score_;
    unsigned fixed_;
};

// Which lines start with a tab and which with spaces, to leave out the
// units that no line uses.
struct Leads {
    size_t tabs = 0;
    size_t spaces = 0;
};

Leads CountLeads(std::string_view text)
{
    Leads leads;
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '\t')
            ++leads.tabs;
        else if (lineStart && c == ' ' && i + 1 < text.size() && text[i + 1] == ' ')
            ++leads.spaces;
        lineStart = c == '\n' || c == '\r';
    }
    return leads;
}

void TryUnits(Search &search, const Leads &leads)
{
    if (!search.Free(kSetIndentWidth | kSetTabs | kSetTabWidth))
        return;
    struct Unit {
        int width;
        bool tabs;
        int tabWidth;
    };
    // Tabs a level; spaces; and a level of spaces with each 8 columns a tab.
    static const Unit kUnits[] = {{8, true, 0}, {4, true, 0}, {2, false, 0}, {3, false, 0}, {4, false, 0},
                                  {8, false, 0}, {2, true, 8}, {4, true, 8}};
    const size_t all = leads.tabs + leads.spaces;
    const bool someTabs = leads.tabs * 20 > all;
    const bool someSpaces = leads.spaces * 20 > all;
    const Style base = search.Best();
    for (const Unit &u : kUnits) {
        const bool mixed = u.tabs && u.tabWidth > 0;
        if ((u.tabs && !someTabs) || (!u.tabs && !someSpaces && all > 0) || (mixed && !someSpaces))
            continue;
        Style s = base;
        if (search.Free(kSetIndentWidth))
            s.indentWidth = u.width;
        if (search.Free(kSetTabs))
            s.tabs = u.tabs;
        if (search.Free(kSetTabWidth))
            s.tabWidth = u.tabWidth;
        search.Try(s);
        // Nested namespaces that are not indented look like a wider unit.
        if (search.Free(kSetNamespace)) {
            s.indentNamespace = !s.indentNamespace;
            search.Try(s);
        }
    }
}

void TryChoice(Search &search, bool Style::*field, unsigned bit)
{
    if (!search.Free(bit))
        return;
    Style s = search.Best();
    s.*field = !(s.*field);
    search.Try(s);
}

void TryAmounts(Search &search, int Style::*field, unsigned bit, const std::vector<int> &values)
{
    if (!search.Free(bit))
        return;
    const Style base = search.Best();
    for (int v : values) {
        Style s = base;
        s.*field = v;
        search.Try(s);
    }
}

void TryDimensions(Search &search)
{
    TryChoice(search, &Style::indentNamespace, kSetNamespace);
    TryChoice(search, &Style::indentExternC, kSetExternC);
    TryChoice(search, &Style::indentCase, kSetCase);
    TryChoice(search, &Style::keepPreprocessor, kSetPreprocessor);
    TryChoice(search, &Style::functionNameFlat, kSetFunctionName);
    TryChoice(search, &Style::gnuBraces, kSetGnuBraces);
    const int unit = search.Best().indentWidth;
    TryAmounts(search, &Style::accessOffset, kSetAccess, {0, 1, unit / 2, unit, -unit});
    TryChoice(search, &Style::alignContinuation, kSetAlign);
    TryAmounts(search, &Style::continuation, kSetContinuation, {0, 2 * unit, 4, 8, 2});
}

} // namespace

Style InferStyle(std::string_view sample, bool whole, const Style &given, unsigned fixed)
{
    const std::string_view text = CompleteLines(sample, whole);
    Search search(text, given, fixed);
    const Leads leads = CountLeads(text);
    // Each dimension is chosen with the others at their best so far; a
    // second round settles the ones whose evidence depended on the rest.
    for (int round = 0; round < 2; ++round) {
        const Style before = search.Best();
        TryUnits(search, leads);
        TryDimensions(search);
        if (search.Best() == before)
            break;
    }
    return search.Best();
}

} // namespace windent
