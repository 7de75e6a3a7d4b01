/*
 * Turns option words into settings and settings back into option words. Two tables tie an option's
 * name to the Style member it sets and to a bit; the parser, the printer and the lookup by bit
 * loop over them, so a new row needs no new code there. The caller runs the parser twice on one
 * Options, first on the words split from the .windent text and then on the command line, so a
 * later word overwrites an earlier one. The bits gathered in Options::set tell the style inference
 * which settings the user gave.
 */
#include "options.h"

#include <cstdlib>

namespace windent {

// Printed as it stands with fputs, so a percent sign needs no doubling. The names, words and
// ranges repeat the two tables below by hand: a change to a row there has to be made here as well.
const char kUsage[] =
    "Usage: windent [OPTION]... INPUT OUTPUT\n"
    "       windent --print-style [OPTION]... INPUT\n"
    "Re-indent the C-family source in INPUT and write it to OUTPUT. Only the\n"
    "blanks at the start of lines change. INPUT or OUTPUT may be - for the\n"
    "standard input or output. Lines after a comment that begins its line\n"
    "and says clang-format off (or *INDENT-OFF*) stay as they are, up to\n"
    "one that says clang-format on (or *INDENT-ON*).\n"
    "\n"
    "The style is the one INPUT already follows: for each setting below, the\n"
    "value that most of its lines where the setting matters agree with (from\n"
    "its first 256 KiB). A setting given in .windent or as an option wins.\n"
    "Where INPUT shows nothing of a setting, its default stands: -w 4 with\n"
    "spaces; namespace bodies, extern \"C\" bodies, case labels, function\n"
    "names flat; parentheses, declarations and lists aligned; list bodies\n"
    "a level in; directives at column 0; comment stars 1; the rest 0 or no;\n"
    "but GNU braces where no block shows the braces and most names have a\n"
    "blank before their parenthesis, f (x); and in C++ indented by two\n"
    "spaces, access specifiers 1 column in and a continuation of 4.\n"
    "\n"
    "  -w, --indent-width=N      columns per level, 1 to 32\n"
    "  -t, --tabs                write runs of tab-width columns as tabs\n"
    "      --spaces              indent with spaces only\n"
    "      --tab-width=N         columns a tab stands for, 1 to 32; 0 for the\n"
    "                            indent width (with --tabs: a tab a level)\n"
    "      --namespace-body=indented|flat\n"
    "      --extern-c-body=indented|flat\n"
    "                            a namespace's or an extern \"C\" block's body\n"
    "      --nested-namespace-body=same|flat|indented\n"
    "                            a namespace inside another's body: its body\n"
    "                            as --namespace-body says, at its own column,\n"
    "                            or a level in, whatever that says\n"
    "      --template-declarations=indented|flat\n"
    "                            a declaration on the line after its template\n"
    "                            header a level in from it (libstdc++) or not\n"
    "      --case-labels=indented|flat|half\n"
    "                            case labels a level into their switch, at\n"
    "                            its level, or half a level in with their\n"
    "                            statements a level in\n"
    "      --access-offset=N     columns of public: and the like from their\n"
    "                            class's, -32 to 32\n"
    "      --continuation=N      columns a continued line goes in, 0 to 32;\n"
    "                            0 for one level\n"
    "      --comment-stars=N|own columns from a block comment's /* to the *\n"
    "                            that starts each of its inner lines, 0 to 8;\n"
    "                            own: as the comment's first such line has\n"
    "                            them, when that is 0 or 1, else 1\n"
    "      --align-parens=yes|no a line inside parentheses goes under what\n"
    "                            follows the open one when that is on its line\n"
    "      --align-declarations=yes|no\n"
    "                            that also in declarations at file or class\n"
    "                            level\n"
    "      --align-lists=yes|no  a line inside a braced list goes under its\n"
    "                            first item when that is on the brace's line\n"
    "      --align-operands=yes|no|but-operators\n"
    "                            a continued line outside parentheses goes\n"
    "                            under what follows its statement's = or\n"
    "                            return (one that begins with ? or : a\n"
    "                            continuation further in), or so but for\n"
    "                            one that begins with another operator (&&),\n"
    "                            which goes by the continuation\n"
    "      --template-arguments=nested|plain\n"
    "                            a < right after a name opens template\n"
    "                            arguments anywhere, whose lines go as a\n"
    "                            parenthesis's do (std::is_same<), or only\n"
    "                            in a template's header and what it declares\n"
    "      --function-names=flat|continued\n"
    "                            a function's name on the line after its\n"
    "                            return type, or the return type on the line\n"
    "                            after specifiers alone (static), stays at the\n"
    "                            declaration's level, or goes on as a continued\n"
    "                            line (one set further in by hand stays)\n"
    "      --return-types=flat|indented\n"
    "                            a function's return type alone on the line\n"
    "                            before its name at the declaration's level or\n"
    "                            a level in\n"
    "      --macro-blocks=flat|indented\n"
    "                            the code between a macro alone on its line\n"
    "                            that begins a block (FT_BEGIN_HEADER,\n"
    "                            UNITTEST_START) and the one that ends it\n"
    "                            (FT_END_HEADER, UNITTEST_STOP) at their level\n"
    "                            or a level in\n"
    "      --case-blocks=label|indented\n"
    "                            a case's block on the line after its label at\n"
    "                            the label's column or a level in, where the\n"
    "                            case's statements go\n"
    "      --list-body=level|continuation|initialisers\n"
    "                            an initialiser list's items (and a nested\n"
    "                            list's) a level in or by the continuation, or\n"
    "                            by the continuation but an enumeration's a\n"
    "                            level in\n"
    "      --preprocessor=column-0|kept\n"
    "                            directives at column 0 or as they are\n"
    "      --gnu-braces=yes|no   a control statement's braces a level in and\n"
    "                            its body another (GNU style); inside a\n"
    "                            function, an initialiser's brace on the\n"
    "                            line after its = too\n"
    "      --gnu-data-braces=yes|no|initialisers\n"
    "                            the same for a file-level structure's or\n"
    "                            initialiser's braces, or an initialiser's\n"
    "                            alone\n"
    "      --whitesmiths=yes|no  a block whose brace begins its line has its\n"
    "                            body at the brace's column, and a switch's\n"
    "                            case statements stand at their labels'\n"
    "                            (Whitesmiths style; with --gnu-braces, a\n"
    "                            control statement's braces a level in)\n"
    "      --continued-lines=kept|computed\n"
    "                            a continued line that already lines up with\n"
    "                            something (an open parenthesis, a token of\n"
    "                            the line before, one or two levels in; the\n"
    "                            README lists the rest) keeps its column, or\n"
    "                            goes where the settings above put it; never\n"
    "                            inferred (default: kept)\n"
    "      --blanks=kept|styled  a line already at its column keeps its blanks,\n"
    "                            tabs and spaces as they are, or is given the\n"
    "                            style's; kept where the text writes the same\n"
    "                            columns with tabs and with spaces on many\n"
    "                            lines (a fortieth of them), styled elsewhere\n"
    "      --like=PATH           take the style from PATH instead of INPUT: a\n"
    "                            C or C++ file, or a folder's C and C++ files\n"
    "                            (by name, those that read as C or C++);\n"
    "                            given more than once, from all of them\n"
    "                            together; a file named alone stands for its\n"
    "                            folder's C and C++ files in what it shows\n"
    "                            nothing of (no switch, no namespace), and in\n"
    "                            all where it has no indented line; a warning\n"
    "                            says when the models show no indented line\n"
    "      --print-style         print the style for INPUT as options, as\n"
    "                            .windent could hold them, and exit\n"
    "  -h, --help                show this help and exit\n"
    "  -V, --version             show the version and exit\n"
    "\n"
    "Options are read first from the file .windent in the current directory,\n"
    "when there is one, in the same form (\"#\" starts a comment).\n"
    "\n"
    "Only C and C++ are re-indented: for any other text (another language,\n"
    "prose, binary data) windent says why and writes no OUTPUT.\n"
    "\n"
    "OUTPUT is written whole or not at all. Exit status: 0 on success, 1 when a\n"
    "file cannot be read or written, 2 for a bad option (a --like file that is\n"
    "not C or C++ too), 3 when INPUT is not C or C++.\n";

namespace {

// Parses the whole of `value` as a decimal number within low and high, both included. On failure
// `*out` keeps what it held, which the caller relies on for its preset word value.
bool Number(const std::string &value, int low, int high, int *out)
{
    // An empty string has to be turned away here, as strtol would give 0 for it with `end` on the
    // terminator, which passes the test below. Three characters are enough for the longest value
    // in the tables, -32, and cannot overflow a long, so errno need not be looked at; 0032 is
    // refused for its length.
    if (value.empty() || value.size() > 3)
        return false;
    char *end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // strtol stops at the first character it cannot use: for 4x that is the x, and for a lone
    // minus sign it converts nothing and leaves `end` at the start. Both leave `*end` nonzero.
    if (*end != '\0' || n < low || n > high)
        return false;
    *out = static_cast<int>(n);
    return true;
}

// A setting that takes one of two words, or a third that sets a field
// of its own (with `field` as for `no`).
struct Choice {
    // Compared with the word after any =value has been cut off, so it is written here without the
    // equals sign.
    const char *name;
    // The word that makes `field` true, which need not sound like a yes: for --function-names it
    // is flat.
    const char *yes;
    const char *no;
    // A pointer to member lets one loop read and write whichever bool of Style the row names.
    bool Style::*field;
    // Or-ed into Options::set when the option is given, and the key by which ChoiceFields finds
    // the row.
    unsigned bit;
    // Null for a setting of two words. It goes together with `thirdField`: the parser tests this
    // one and writes that one, and the printer does the reverse, so a row gives both or neither.
    const char *third = nullptr;
    bool Style::*thirdField = nullptr;
};

// Columns are name, the word for true, the word for false, field and bit, then the third word and
// its field where there is one. The word for true comes first even where the help text lists it
// later, as with continuation for --list-body; swapping the two would invert the setting. Row
// order is the order in which DescribeStyle prints.
const Choice kChoices[] = {
    {"--namespace-body", "indented", "flat", &Style::indentNamespace, kSetNamespace},
    {"--nested-namespace-body", "flat", "same", &Style::flatNestedNamespace, kSetNestedNamespace, "indented",
     &Style::indentNestedNamespace},
    {"--extern-c-body", "indented", "flat", &Style::indentExternC, kSetExternC},
    {"--template-declarations", "indented", "flat", &Style::indentTemplateDeclarations, kSetTemplateDeclarations},
    {"--case-labels", "indented", "flat", &Style::indentCase, kSetCase, "half", &Style::halfCase},
    {"--align-parens", "yes", "no", &Style::alignContinuation, kSetAlign},
    {"--align-declarations", "yes", "no", &Style::alignDeclarations, kSetAlignDeclarations},
    {"--align-lists", "yes", "no", &Style::alignLists, kSetAlignLists},
    {"--align-operands", "yes", "no", &Style::alignOperands, kSetAlignOperands, "but-operators",
     &Style::alignOperandsButOperators},
    {"--template-arguments", "nested", "plain", &Style::nestTemplateArguments, kSetTemplateArguments},
    {"--function-names", "flat", "continued", &Style::functionNameFlat, kSetFunctionName},
    {"--return-types", "indented", "flat", &Style::indentReturnType, kSetReturnType},
    {"--macro-blocks", "indented", "flat", &Style::indentMacroBlocks, kSetMacroBlocks},
    {"--case-blocks", "indented", "label", &Style::indentCaseBlocks, kSetCaseBlocks},
    {"--list-body", "continuation", "level", &Style::listContinuation, kSetListBody, "initialisers",
     &Style::initialiserListContinuation},
    {"--preprocessor", "kept", "column-0", &Style::keepPreprocessor, kSetPreprocessor},
    {"--gnu-braces", "yes", "no", &Style::gnuBraces, kSetGnuBraces},
    {"--gnu-data-braces", "yes", "no", &Style::gnuDataBraces, kSetGnuDataBraces, "initialisers",
     &Style::gnuInitialiserBraces},
    {"--whitesmiths", "yes", "no", &Style::whitesmiths, kSetWhitesmiths},
    {"--continued-lines", "kept", "computed", &Style::keepContinued, kSetKeepContinued},
    {"--blanks", "kept", "styled", &Style::keepBlanks, kSetKeepBlanks},
};

// A setting that takes a number.
struct Amount {
    const char *name;
    // Null where there is no short form; the parser checks for that before it compares.
    const char *shortName;
    int low;
    int high;
    int Style::*field;
    unsigned bit;
    // Null for a setting that takes numbers alone.
    const char *word = nullptr;  // a value in words, for `wordValue`
    // Shares the int field with the ordinary numbers. It is not checked against low and high,
    // since a match on `word` bypasses Number. It means nothing while `word` is null, even when
    // the field happens to be 0 too.
    int wordValue = 0;
};

// Both ends of a range are legal values. Only --access-offset goes below zero, as its column
// counts from the class's own.
const Amount kAmounts[] = {
    {"--indent-width", "-w", 1, 32, &Style::indentWidth, kSetIndentWidth},
    {"--tab-width", nullptr, 0, 32, &Style::tabWidth, kSetTabWidth},
    {"--access-offset", nullptr, -32, 32, &Style::accessOffset, kSetAccess},
    {"--continuation", nullptr, 0, 32, &Style::continuation, kSetContinuation},
    {"--comment-stars", nullptr, 0, 8, &Style::commentStars, kSetCommentStars, "own", kOwnCommentStars},
};

} // namespace

// Finds the one or two bools behind a setting's bit. `*second` becomes null for a setting without
// a third word, so callers must test it before use. When no row has the bit, the result is false
// and neither output is written. Settings that take a number are not searched.
bool ChoiceFields(unsigned bit, bool Style::**first, bool Style::**second)
{
    for (const Choice &c : kChoices) {
        if (c.bit == bit) {
            *first = c.field;
            *second = c.thirdField;
            return true;
        }
    }
    return false;
}

// Reads the words from left to right into `*options`, without resetting it first. `allowFiles` is
// true for the command line and false for .windent, where file names, --, --like, --print-style,
// --help and --version are refused. Each setting is stored as soon as it is read, so after a false
// return the words before the bad one have already taken effect; the caller stops the run then.
bool ApplyOptions(const std::vector<std::string> &args, bool allowFiles, Options *options, std::string *error)
{
    bool onlyFiles = false;
    // An index rather than a range loop, because takeValue moves `i` past a value that stands in a
    // word of its own.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone - names a standard stream and so counts as a file, as does an empty word. After
        // -- even a word such as -x is a file.
        if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!allowFiles) {
                *error = "unexpected word '" + arg + "'";
                return false;
            }
            // Order matters: the caller takes the first as INPUT and the second as OUTPUT, and
            // checks how many there are once all words are read.
            options->files.push_back(arg);
            continue;
        }
        // In .windent this test fails, and -- ends up below as an unknown option.
        if (arg == "--" && allowFiles) {
            onlyFiles = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        // Only long options are split, at their first equals sign: --like=a=b gives the value a=b,
        // while -w=4 stays whole and matches no option.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        // Leaves the option's value in `value`, from after the equals sign or else from the next
        // word. A value given with = counts even when it is empty, as in --like=, and the next
        // word is then not touched.
        auto takeValue = [&](const char *what) {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                *error = "option " + arg + " needs " + what;
                return false;
            }
            // The next word is taken whatever it looks like, which is what lets --access-offset -2
            // work. With -w at index 0 and 4 at index 1, `i` becomes 1 here and the outer loop
            // goes on at 2.
            value = args[++i];
            return true;
        };

        // A continue inside the table loops moves only to the next row, so this flag carries the
        // match out to the outer loop.
        bool known = false;
        for (const Amount &a : kAmounts) {
            if (arg != a.name && !(a.shortName && arg == a.shortName))
                continue;
            known = true;
            if (!takeValue("a number"))
                return false;
            // Starts as the value of the row's word. If the user wrote that word, as in
            // --comment-stars=own, the test below skips Number and `n` stays as set here;
            // otherwise Number replaces it or the option is refused.
            int n = a.wordValue;
            if (!(a.word && value == a.word) && !Number(value, a.low, a.high, &n)) {
                *error = std::string(a.name) + " must be a number from " + std::to_string(a.low) + " to " +
                         std::to_string(a.high) + (a.word ? std::string(" or ") + a.word : std::string()) +
                         ", not '" + value + "'";
                return false;
            }
            options->style.*a.field = n;
            options->set |= a.bit;
        }
        for (const Choice &c : kChoices) {
            if (arg != c.name)
                continue;
            known = true;
            if (!takeValue("a value"))
                return false;
            // `c.third` is tested first because comparing a std::string with a null pointer is
            // undefined.
            const bool third = c.third && value == c.third;
            if (!third && value != c.yes && value != c.no) {
                *error = std::string(c.name) + " must be " + c.yes + (c.third ? ", " : " or ") + c.no +
                         (c.third ? std::string(" or ") + c.third : std::string()) + ", not '" + value + "'";
                return false;
            }
            // Written for the other two words as well, so that a later option undoes an earlier
            // third one: --case-labels=half in .windent sets halfCase, and --case-labels=flat on
            // the command line clears it again.
            if (c.thirdField)
                options->style.*c.thirdField = third;
            // The third word leaves this false, just as the word for false does: half gives
            // indentCase false and halfCase true.
            options->style.*c.field = value == c.yes;
            options->set |= c.bit;
        }
        if (known)
            continue;
        // Each use adds a path instead of replacing the last one, and no bit is set, since this
        // says where a style comes from and is no setting itself.
        if (arg == "--like" && allowFiles) {
            if (!takeValue("a file or folder"))
                return false;
            options->like.push_back(value);
            continue;
        }
        // The options handled below are bare flags, so this has to come after all those that take
        // a value: --tabs=yes ends here.
        if (hasValue) {
            *error = "option " + arg + " takes no value";
            return false;
        }
        // Both directions share one field and one bit, so the last of --tabs and --spaces wins,
        // also across .windent and the command line.
        if (arg == "-t" || arg == "--tabs" || arg == "--spaces") {
            options->style.tabs = arg != "--spaces";
            options->set |= kSetTabs;
        } else if (arg == "--print-style" && allowFiles) {
            options->printStyle = true;
        } else if ((arg == "-h" || arg == "--help") && allowFiles) {
            // Only noted here. The words after it are still parsed, and the caller looks at the
            // flag after a true return, so --help followed by an unknown option reports the error.
            options->help = true;
        } else if ((arg == "-V" || arg == "--version") && allowFiles) {
            options->version = true;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

// Splits the text at blanks, with no quoting or escapes, so a word can hold neither a blank nor a
// #. A line break is a blank like the others: an option and its value may stand on separate lines.
// The text "-w 4 # x", a newline and "--tabs" give the words -w, 4 and --tabs.
std::vector<std::string> ProfileWords(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    bool comment = false;
    for (char c : text) {
        // A # starts a comment even in the middle of a word. The character is not added; control
        // falls through to the push below, so the part before it still becomes a word.
        if (c == '\n')
            comment = false;
        else if (c == '#')
            comment = true;
        // The carriage return is listed so that lines ending in CR LF do not leave one stuck to
        // their last word.
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!comment && !blank) {
            word += c;
            continue;
        }
        // Reached for each blank and each character of a comment, mostly with `word` empty; the
        // test keeps runs of them from producing empty words.
        if (!word.empty())
            words.push_back(word);
        word.clear();
    }
    // The last word has no blank after it when the text ends without a newline.
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Writes one option a line in the name=value form, which ProfileWords and ApplyOptions read back,
// as all of these are allowed in .windent. Every setting in the tables is written, whether it was
// given, inferred or left at its default.
std::string DescribeStyle(const Style &style)
{
    std::string text;
    // The test of `a.word` is needed as well as the value: a --continuation of 0 equals the unused
    // wordValue of 0, and without it a string would be built from a null pointer.
    for (const Amount &a : kAmounts)
        text += std::string(a.name) + "=" +
                (a.word && style.*a.field == a.wordValue ? std::string(a.word) : std::to_string(style.*a.field)) + "\n";
    // This pair takes no value and so is in neither table; it has to be printed by hand, as it is
    // parsed by hand.
    text += style.tabs ? "--tabs\n" : "--spaces\n";
    for (const Choice &c : kChoices) {
        // The third field is looked at first because `field` is false beside it: with halfCase
        // true and indentCase false, testing `field` alone would print flat instead of half.
        const bool third = c.thirdField && style.*c.thirdField;
        text += std::string(c.name) + "=" + (third ? c.third : style.*c.field ? c.yes : c.no) + "\n";
    }
    return text;
}

} // namespace windent
