#include "indenter.h"

#include "indent_state.h"

namespace windent {

bool Style::operator==(const Style &o) const
{
    return indentWidth == o.indentWidth && tabs == o.tabs && tabWidth == o.tabWidth &&
           indentNamespace == o.indentNamespace && flatNestedNamespace == o.flatNestedNamespace &&
           indentNestedNamespace == o.indentNestedNamespace &&
           indentTemplateDeclarations == o.indentTemplateDeclarations &&
           indentExternC == o.indentExternC && indentCase == o.indentCase &&
           halfCase == o.halfCase &&
           accessOffset == o.accessOffset && continuation == o.continuation &&
           alignContinuation == o.alignContinuation &&
           alignDeclarations == o.alignDeclarations && functionNameFlat == o.functionNameFlat &&
           indentReturnType == o.indentReturnType && indentMacroBlocks == o.indentMacroBlocks &&
           indentCaseBlocks == o.indentCaseBlocks &&
           keepPreprocessor == o.keepPreprocessor && commentStars == o.commentStars &&
           listContinuation == o.listContinuation && initialiserListContinuation == o.initialiserListContinuation &&
           gnuDataBraces == o.gnuDataBraces && gnuBraces == o.gnuBraces &&
           gnuInitialiserBraces == o.gnuInitialiserBraces &&
           whitesmiths == o.whitesmiths && keepContinued == o.keepContinued && alignLists == o.alignLists &&
           alignOperands == o.alignOperands && alignOperandsButOperators == o.alignOperandsButOperators &&
           nestTemplateArguments == o.nestTemplateArguments &&
           keepBlanks == o.keepBlanks;
}

bool SameFields(const Style &a, const Style &b, unsigned f)
{
    return (!(f & kFieldIndentWidth) || a.indentWidth == b.indentWidth) && (!(f & kFieldTabs) || a.tabs == b.tabs) &&
           (!(f & kFieldTabWidth) || a.tabWidth == b.tabWidth) &&
           (!(f & kFieldNamespace) || a.indentNamespace == b.indentNamespace) &&
           (!(f & kFieldNestedNamespace) ||
            (a.flatNestedNamespace == b.flatNestedNamespace && a.indentNestedNamespace == b.indentNestedNamespace)) &&
           (!(f & kFieldTemplateDeclarations) || a.indentTemplateDeclarations == b.indentTemplateDeclarations) &&
           (!(f & kFieldExternC) || a.indentExternC == b.indentExternC) &&
           (!(f & kFieldCase) || (a.indentCase == b.indentCase && a.halfCase == b.halfCase)) &&
           (!(f & kFieldAccess) || a.accessOffset == b.accessOffset) &&
           (!(f & kFieldContinuation) || a.continuation == b.continuation) &&
           (!(f & kFieldAlign) || a.alignContinuation == b.alignContinuation) &&
           (!(f & kFieldAlignDeclarations) || a.alignDeclarations == b.alignDeclarations) &&
           (!(f & kFieldListBody) || (a.listContinuation == b.listContinuation &&
                                      a.initialiserListContinuation == b.initialiserListContinuation)) &&
           (!(f & kFieldFunctionName) || a.functionNameFlat == b.functionNameFlat) &&
           (!(f & kFieldReturnType) || a.indentReturnType == b.indentReturnType) &&
           (!(f & kFieldMacroBlocks) || a.indentMacroBlocks == b.indentMacroBlocks) &&
           (!(f & kFieldCaseBlocks) || a.indentCaseBlocks == b.indentCaseBlocks) &&
           (!(f & kFieldPreprocessor) || a.keepPreprocessor == b.keepPreprocessor) &&
           (!(f & kFieldCommentStars) || a.commentStars == b.commentStars) &&
           (!(f & kFieldGnuBraces) || a.gnuBraces == b.gnuBraces) &&
           (!(f & kFieldGnuDataBraces) ||
            (a.gnuDataBraces == b.gnuDataBraces && a.gnuInitialiserBraces == b.gnuInitialiserBraces)) &&
           (!(f & kFieldWhitesmiths) || a.whitesmiths == b.whitesmiths) &&
           (!(f & kFieldKeepContinued) || a.keepContinued == b.keepContinued) &&
           (!(f & kFieldAlignLists) || a.alignLists == b.alignLists) &&
           (!(f & kFieldAlignOperands) ||
            (a.alignOperands == b.alignOperands && a.alignOperandsButOperators == b.alignOperandsButOperators)) &&
           (!(f & kFieldTemplateArguments) || a.nestTemplateArguments == b.nestTemplateArguments) &&
           (!(f & kFieldKeepBlanks) || a.keepBlanks == b.keepBlanks);
}

Reindenter::Reindenter(const Style &style) : state_(new State(style)) {}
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
    out.reserve(text.size() + text.size() / 8);
    Reindenter reindenter(style);
    reindenter.Feed(text, &out);
    reindenter.Finish(&out);
    return out;
}

} // namespace windent
