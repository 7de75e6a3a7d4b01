// windent's options, from the profile file ".windent" in the current
// directory and then from the command line, which overrides it. What
// neither sets is inferred from the text (or from the --like file).
#ifndef WINDENT_OPTIONS_H
#define WINDENT_OPTIONS_H

#include <string>
#include <vector>

#include "indenter.h"

namespace windent {

// One bit for each style dimension that an option set explicitly: the bit
// that also tells that re-indenting read the dimension (StyleField).
enum StyleBit : unsigned {
    kSetIndentWidth = kFieldIndentWidth,
    kSetTabs = kFieldTabs,
    kSetTabWidth = kFieldTabWidth,
    kSetNamespace = kFieldNamespace,
    kSetExternC = kFieldExternC,
    kSetCase = kFieldCase,
    kSetAccess = kFieldAccess,
    kSetContinuation = kFieldContinuation,
    kSetAlign = kFieldAlign,
    kSetFunctionName = kFieldFunctionName,
    kSetPreprocessor = kFieldPreprocessor,
    kSetGnuBraces = kFieldGnuBraces,
    kSetAlignDeclarations = kFieldAlignDeclarations,
    kSetCommentStars = kFieldCommentStars,
    kSetListBody = kFieldListBody,
    kSetGnuDataBraces = kFieldGnuDataBraces,
    kSetKeepContinued = kFieldKeepContinued,
    kSetAlignLists = kFieldAlignLists,
    kSetReturnType = kFieldReturnType,
    kSetMacroBlocks = kFieldMacroBlocks,
    kSetCaseBlocks = kFieldCaseBlocks,
    kSetWhitesmiths = kFieldWhitesmiths,
    kSetKeepBlanks = kFieldKeepBlanks,
    kSetNestedNamespace = kFieldNestedNamespace,
    kSetTemplateDeclarations = kFieldTemplateDeclarations,
    kSetAlignOperands = kFieldAlignOperands,
    kSetTemplateArguments = kFieldTemplateArguments,
};

struct Options {
    Style style;
    unsigned set = 0;                // StyleBit: what the profile or the command line fixed
    std::vector<std::string> files;  // INPUT and OUTPUT, "-" for the standard streams
    std::vector<std::string> like;   // take the style from these files or folders instead of INPUT
    bool printStyle = false;
    bool help = false;
    bool version = false;
};

// Applies `args` to `options`; file names and the options that end the run
// (--help, --version, --print-style) and --like are taken only when
// `allowFiles`, as on the command line. Returns false with `error` set on a
// bad option.
bool ApplyOptions(const std::vector<std::string> &args, bool allowFiles, Options *options, std::string *error);

// Splits a profile's text into its words; "#" starts a comment to the end
// of the line.
std::vector<std::string> ProfileWords(const std::string &text);

// The options that give `style`, one a line, as a profile could hold them.
std::string DescribeStyle(const Style &style);

// The fields of the setting `bit` (StyleBit) that its option names in
// words ("--case-labels=indented|flat|half"): `first`, and `second` for a
// third value, nullptr where there are two. False for any other setting.
bool ChoiceFields(unsigned bit, bool Style::**first, bool Style::**second);

extern const char kUsage[];

} // namespace windent

#endif
