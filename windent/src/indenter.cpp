/*
 * Compares two styles as a mask of StyleField bits, and passes each call on a Reindenter to the
 * State it owns. SameFields and Style's equality both read the mask that DifferentFields builds,
 * so the three cannot disagree. Reindent runs the whole sequence for a text held in memory:
 * construct, Feed, then Finish.
 */
#include "indenter.h"

#include "indent_state.h"

namespace windent {

unsigned DifferentFields(const Style &a, const Style &b)
{
    // Every field at once, without a branch for each: the inference asks
    // this of each style it has measured, for each style it tries.
    const auto bit = [](bool differs, unsigned field) { return differs ? field : 0u; };
    // Settings held in two members share one bit: a style with only halfCase set differs from one
    // with neither case member set by kFieldCase alone. Values are compared as stored, so a
    // continuation of 0 and one of 4 differ even under an indent width of 4, where Continuation()
    // gives 4 for both. A member of Style left out here would make styles that differ in it
    // compare equal, and the inference would then reuse one's counts for the other.
    return bit(a.indentWidth != b.indentWidth, kFieldIndentWidth) | bit(a.tabs != b.tabs, kFieldTabs) |
           bit(a.tabWidth != b.tabWidth, kFieldTabWidth) |
           bit(a.indentNamespace != b.indentNamespace, kFieldNamespace) |
           bit(a.flatNestedNamespace != b.flatNestedNamespace || a.indentNestedNamespace != b.indentNestedNamespace,
               kFieldNestedNamespace) |
           bit(a.indentTemplateDeclarations != b.indentTemplateDeclarations, kFieldTemplateDeclarations) |
           bit(a.indentExternC != b.indentExternC, kFieldExternC) |
           bit(a.indentCase != b.indentCase || a.halfCase != b.halfCase, kFieldCase) |
           bit(a.accessOffset != b.accessOffset, kFieldAccess) |
           bit(a.continuation != b.continuation, kFieldContinuation) |
           bit(a.alignContinuation != b.alignContinuation, kFieldAlign) |
           bit(a.alignDeclarations != b.alignDeclarations, kFieldAlignDeclarations) |
           bit(a.listContinuation != b.listContinuation ||
                   a.initialiserListContinuation != b.initialiserListContinuation,
               kFieldListBody) |
           bit(a.functionNameFlat != b.functionNameFlat, kFieldFunctionName) |
           bit(a.indentReturnType != b.indentReturnType, kFieldReturnType) |
           bit(a.indentMacroBlocks != b.indentMacroBlocks, kFieldMacroBlocks) |
           bit(a.indentCaseBlocks != b.indentCaseBlocks, kFieldCaseBlocks) |
           bit(a.keepPreprocessor != b.keepPreprocessor, kFieldPreprocessor) |
           bit(a.commentStars != b.commentStars, kFieldCommentStars) |
           bit(a.gnuBraces != b.gnuBraces, kFieldGnuBraces) |
           bit(a.gnuDataBraces != b.gnuDataBraces || a.gnuInitialiserBraces != b.gnuInitialiserBraces,
               kFieldGnuDataBraces) |
           bit(a.whitesmiths != b.whitesmiths, kFieldWhitesmiths) |
           bit(a.keepContinued != b.keepContinued, kFieldKeepContinued) |
           bit(a.alignLists != b.alignLists, kFieldAlignLists) |
           bit(a.alignOperands != b.alignOperands || a.alignOperandsButOperators != b.alignOperandsButOperators,
               kFieldAlignOperands) |
           bit(a.nestTemplateArguments != b.nestTemplateArguments, kFieldTemplateArguments) |
           bit(a.keepBlanks != b.keepBlanks, kFieldKeepBlanks);
}

bool SameFields(const Style &a, const Style &b, unsigned f)
{
    // Differences outside the mask are ignored, and a mask of 0 matches any two styles. Styles
    // that differ in tabs (2) and accessOffset (64) give 66, which shares no bit with kFieldCase
    // (32), so they are the same for that field.
    return (DifferentFields(a, b) & f) == 0;
}

// Every field has a StyleField, so that the one list of them serves both.
bool Style::operator==(const Style &o) const
{
    return DifferentFields(*this, o) == 0;
}

Reindenter::Reindenter(const Style &style) : state_(new State(style)) {}
// Defined here rather than in the header, where State is only declared: unique_ptr needs the
// complete type to delete it.
Reindenter::~Reindenter() = default;
void Reindenter::Feed(std::string_view text, std::string *out) { state_->Feed(text, out); }
void Reindenter::Finish(std::string *out) { state_->Finish(out); }
size_t Reindenter::HeldBytes() const { return state_->HeldBytes(); }
LineCounts Reindenter::Counts() const { return state_->counts; }
void Reindenter::SetFlush(std::function<void(std::string_view)> flush) { state_->SetFlush(std::move(flush)); }
void Reindenter::UseLexed(LexedText *lexed) { state_->UseLexed(lexed); }
void Reindenter::SetLongLine(size_t bytes) { state_->SetLongLine(bytes); }
void Reindenter::SetDecideAnyway(size_t bytes) { state_->SetDecideAnyway(bytes); }

std::string Reindent(std::string_view text, const Style &style)
{
    std::string out;
    // An eighth more leaves room for indentation that grows, 900 bytes for a text of 800; a longer
    // result still fits, at the cost of reallocating.
    out.reserve(text.size() + text.size() / 8);
    Reindenter reindenter(style);
    reindenter.Feed(text, &out);
    // Without this, a last line that has no line end would still be waiting in the state and be
    // missing from the result.
    reindenter.Finish(&out);
    return out;
}

} // namespace windent
