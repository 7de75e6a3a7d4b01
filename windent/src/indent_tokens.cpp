// The statements, blocks and parentheses that a line's tokens open and
// close, which place the lines after them.
#include "indent_state.h"

namespace windent {

namespace {

// The tokens that a rule of a statement outside parentheses looks at (the
// cases of Feed's switch on them, which must match), from a table: a test
// of it is better predicted than the switch's jump, which most tokens,
// looked at by none, would otherwise take.
struct StatementRules {
    bool has[256] = {};
    StatementRules()
    {
        for (Tok t : {Tok::Semicolon, Tok::Comma, Tok::Question, Tok::Colon, Tok::Assign, Tok::Class, Tok::Struct,
                      Tok::Union, Tok::Enum, Tok::Namespace, Tok::Literal})
            has[static_cast<uint8_t>(t)] = true;
    }
};
const StatementRules kStatementRules;

} // namespace

void Reindenter::State::ResetStatement(Scope &s)
{
    s.inStatement = false;
    s.tokenCount = 0;
    s.first = Tok::Word;
    s.awaitingCondition = s.conditionOpen = false;
    s.sawAssign = s.sawClassKey = s.sawEnum = s.sawNamespace = s.sawTopParen = s.externLiteral = false;
    s.attributeParens = s.castAfterValue = false;
    s.sawLiteral = false;
    s.isTemplate = s.templateHeaderClosed = s.tightAnglesNest = false;
    s.templateShift = 0;
    s.angles = s.tightAngles = 0;
    s.angleSlots = 0;
    s.initColumn = s.colonColumn = s.operandColumn = -1;
    s.initPending = s.sawQuestion = s.sawInitialisers = s.operandPending = s.operandEnded = false;
    s.macro = Macro::No;
    s.macroPending = false;
}

// A brace or a semicolon cannot stand inside template arguments: one
// that comes while angle brackets are still open shows that a "<" there
// compared, and a header has ended.
void Reindenter::State::CloseTemplateHeader(Scope &s)
{
    if (s.angles == 0 || s.parens != s.angles)
        return;
    s.parens = s.angles = 0;
    s.angleSlots = 0;
    s.templateHeaderClosed = s.isTemplate;
    s.tightAnglesNest = s.tightAnglesNest || s.isTemplate;
    s.isTemplate = false;
}

// Whether the "<", ">" or ">>" at `offset` opens or closes angle brackets
// that nest like parentheses: a template header's, or those of template
// arguments elsewhere under the setting.
bool Reindenter::State::IsAngle(Scope &s, Tok t, std::string_view rest, size_t offset)
{
    const bool header = s.parens == s.angles &&
                        (t == Tok::Less ? s.isTemplate || (s.tightAnglesNest && TemplateArgumentsOpen(rest, offset))
                                        : s.angles > 0);
    if (t != Tok::Less) {
        // Counted under either setting, for the lines inside them.
        if (!header && s.tightAngles > 0)
            s.tightAngles -= std::min(s.tightAngles, t == Tok::Shift ? 2 : 1);
        return header || AngleOnTop(s);
    }
    if (header || s.parens >= kParenSlots || !TemplateArgumentsOpen(rest, offset))
        return header;
    ++s.tightAngles;
    return NestTemplateArguments();
}

// Whether the "<" at `offset` follows a name with no blank between.
bool Reindenter::State::TemplateArgumentsOpen(std::string_view rest, size_t offset) const
{
    if (lastId_ != Tok::Word)
        return false;
    // A word longer than the margin of a piece goes on into the next one
    // without a token of its own there: the "<" right after its end
    // follows it as closely.
    if (lastOffset_ == kBeforePiece)
        return (lastEndsPiece_ && offset == 0) || (offset > 0 && WordEnd(rest, 0) == offset);
    return lastOffset_ < offset && WordEnd(rest, lastOffset_) == offset;
}

void Reindenter::State::EndStatement(Scope &s)
{
    s.completedCount = s.bodyCount;
    std::copy(s.bodies, s.bodies + std::min(s.bodyCount, kBodySlots), s.completed);
    s.bodyCount = 0;
    s.justIntroduced = false;
    ResetStatement(s);
}

inline void Reindenter::State::PushBody(Scope &s, Body body)
{
    if (s.bodyCount < kBodySlots)
        s.bodies[s.bodyCount] = body;
    ++s.bodyCount;
    s.justIntroduced = true;
    ResetStatement(s);
}

inline void Reindenter::State::StartStatement(Scope &s, Tok t, int lineColumn, bool firstOnLine, bool atSign)
{
    s.flatBase = -1;
    s.startColumn = lineColumn;
    s.startWas = lineWas_;
    if (t == Tok::Else) {
        // The else belongs to the innermost if that the last statement
        // ended; the bodies around that if are open again.
        for (int i = std::min(s.completedCount, kBodySlots); i-- > 0;) {
            if (s.completed[i].isIf) {
                std::copy(s.completed, s.completed + i, s.bodies);
                s.bodyCount = i;
                break;
            }
        }
        s.completedCount = 0;
        return;
    }
    // "else if", "else switch (c)": a statement that begins on the
    // else's line takes the place of the else's body, as does an if on
    // the next line that stands where the else does or that follows a
    // conditional's directive ("else\n#endif\nif (b)", an if that one
    // branch of it chains to the else). Any other is the else's body.
    const bool head = t == Tok::If || t == Tok::Switch || t == Tok::For || t == Tok::While || t == Tok::Do;
    const bool chained = !firstOnLine || (t == Tok::If && (elseChain_ || afterConditional_ || afterEndif_));
    if (head && chained && ElseBodyToCome(s)) {
        const Body last = s.BodyAt(s.bodyCount - 1);
        if (!last.isIf && !last.isSwitch)
            --s.bodyCount;
    }
    s.completedCount = 0;
    s.justIntroduced = false;
    s.inStatement = true;
    s.first = t;
    // Outside a function a word like hash_do_for_each names a function.
    if (t == Tok::If || t == Tok::For || t == Tok::While || t == Tok::Switch || (t == Tok::LoopMacro && !s.topLevel)) {
        s.awaitingCondition = true;
        s.conditionKeyword = t;
    }
    if (t == Tok::Template)
        s.isTemplate = true;
    if (t == Tok::Using || t == Tok::Typedef)
        s.tightAnglesNest = true;
    if (t == Tok::Return) {
        s.operandPending = true;
        alignWaiting_ = true;
    }
    s.macro = !firstOnLine ? Macro::No : t == Tok::Word ? Macro::Word : atSign ? Macro::At : Macro::No;
}

bool Reindenter::State::PreviousWordIs(std::string_view rest, std::string_view word) const
{
    return lastOffset_ != kBeforePiece && lastOffset_ < rest.size() &&
           rest.substr(lastOffset_, WordEnd(rest, lastOffset_) - lastOffset_) == word;
}

void Reindenter::State::OpenBrace(int lineColumn, bool firstOnLine, std::string_view rest)
{
    if (scopes_.size() >= kMaxScopes) {
        ++overflow_;
        return;
    }
    Scope &s = scopes_.back();
    if (labelledBlock_ >= 0 && !s.inStatement)
        lineColumn = labelledBlock_;
    s.macroPending = false;
    s.afterCaseLabel = false;
    s.flatBase = -1;
    s.rowsBegun = true;
    Scope child = Scope();  // its padding zeroed too: counts compare scopes byte for byte
    child.topLevel = false;
    const Tok p = s.previous;
    int brace;  // the column of the brace's line or statement
    bool indentBody = true;
    if (s.justIntroduced && s.bodyCount > 0 && s.parens == 0) {
        child.isBodyBlock = true;
        child.ownerBody = s.BodyAt(s.bodyCount - 1);
        child.kind = child.ownerBody.isSwitch ? ScopeKind::Switch : ScopeKind::Code;
        --s.bodyCount;
        s.justIntroduced = false;
        brace = firstOnLine ? lineColumn : s.startColumn + (GnuBraces() ? unit_ : 0);
    } else {
        brace = firstOnLine || !s.inStatement || s.parens > 0 ? lineColumn : s.startColumn;
        if (trailingReturnFrom_ >= 0 && s.parens > 0 && !firstOnLine)
            brace = trailingReturnFrom_;
        // After a constructor's ":", a member's name or a base's template
        // arguments before a brace make it the member's initialiser.
        const bool initialiser =
            s.sawInitialisers && s.parens == 0 && (p == Tok::Word || p == Tok::Greater || p == Tok::Shift);
        // A range-based for's colon before a brace begins the list that
        // the loop goes over ("for (auto x :\n{\na,\nb\n})").
        const bool rangeList = p == Tok::Colon && s.parens > 0;
        // So does a brace on the line of the declaration's name or type it
        // follows ("std::vector<int> v{", "auto x = Foo{"): a function's
        // body comes after its parameters, a class's after its key, and a
        // brace of its own after a word is a body whose parameters a macro
        // holds ("f SIGDEFARG\n{"). Objective-C's "@interface A : B {",
        // C++'s "requires requires {" and a block after lines of macros
        // with a string each ("INCLUDE \"input.h\"\nINIT {", dash's) open
        // no list either.
        const bool braceInitialiser =
            (p == Tok::Word || p == Tok::Greater || p == Tok::Shift) && !firstOnLine && s.parens == 0 &&
            s.inStatement && s.tokenCount >= 2 && !s.sawTopParen && !s.sawClassKey && !s.sawNamespace &&
            !s.sawLiteral && s.first != Tok::Punct && !PreviousWordIs(rest, "requires");
        // A cast's parentheses after "=" or "return" before it make it a
        // compound literal's ("*p = (struct point) {").
        const bool compoundLiteral = p == Tok::RParen && s.parens == 0 && s.castAfterValue;
        if (s.kind == ScopeKind::List || (s.sawEnum && !s.sawTopParen) || p == Tok::Assign || p == Tok::Comma ||
            p == Tok::LParen || p == Tok::LBracket || p == Tok::LBrace || p == Tok::Return || p == Tok::Question ||
            initialiser || rangeList || braceInitialiser || compoundLiteral) {
            child.kind = ScopeKind::List;
            child.endsParentStatement = false;
            if (values_.keepContinued && s.topLevel && s.parens == 0 && (p == Tok::Assign || s.sawEnum) &&
                (firstOnLine ? lineColumn == lineWas_ : s.startColumn == s.startWas))
                child.flushColumn = brace;
        } else if (s.sawClassKey && !s.sawTopParen && !s.sawAssign && s.parens == 0) {
            child.kind = ScopeKind::Class;
            child.endsParentStatement = false;
        } else {
            child.kind = ScopeKind::Code;
            child.endsParentStatement = s.parens == 0 && !s.sawAssign;
            if (s.parens == 0 && s.sawNamespace) {
                child.topLevel = true;
                child.namespaceBody = true;
                indentBody = s.namespaceBody ? IndentNestedNamespace() : IndentNamespace();
            } else if (s.parens == 0 && s.externLiteral) {
                child.topLevel = true;
                indentBody = IndentExternC();
            }
        }
    }
    brace = Clamp(brace);
    child.closeColumn = brace;
    child.openWas = lineWas_;
    child.alignBase = child.kind == ScopeKind::List && AlignLists();
    // Only a brace that begins its line asks whether the body goes with it.
    const bool bodyAtBrace = firstOnLine && Whitesmiths();
    if (child.kind == ScopeKind::Switch) {
        if (HalfCase()) {
            child.labelColumn = Clamp(brace + unit_ / 2);
            child.base = Clamp(brace + unit_);
        } else {
            child.labelColumn = Clamp(brace + (IndentCase() ? unit_ : 0));
            child.base = Clamp(child.labelColumn + (bodyAtBrace ? 0 : unit_));
        }
    } else if (bodyAtBrace) {
        child.base = brace;
    } else {
        int body = indentBody ? unit_ : 0;
        if (child.kind == ScopeKind::List && ListContinuation(s.sawEnum && !s.sawTopParen && !s.sawAssign))
            body = Continuation();
        // A case's block whose labels stand half a level in has its code
        // where the case's own code goes, a level into the switch.
        if (child.kind == ScopeKind::Code && s.kind == ScopeKind::Switch && brace == s.labelColumn && HalfCase())
            body = unit_ - unit_ / 2;
        child.base = Clamp(brace + body);
    }
    if (!s.inStatement && !child.isBodyBlock && child.kind == ScopeKind::Code && afterConditional_ && !s.topLevel)
        child.flatBase = StatementColumn(s);
    if (!s.inStatement && !child.isBodyBlock) {
        s.inStatement = true;  // a block on its own is a statement
        s.completedCount = 0;
        s.startColumn = lineColumn;
        s.startWas = lineWas_;
    }
    scopes_.push_back(child);
    alignWaiting_ = true;
}

void Reindenter::State::CloseBrace()
{
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (scopes_.size() < 2)
        return;  // unbalanced: nothing to close
    const bool isBodyBlock = scopes_.back().isBodyBlock;
    const Body owner = scopes_.back().ownerBody;
    const bool ends = scopes_.back().endsParentStatement;
    scopes_.pop_back();
    alignWaiting_ = true;
    Scope &s = scopes_.back();
    s.previous = Tok::RBrace;
    if (isBodyBlock) {
        PushBody(s, owner);
        EndStatement(s);
    } else if (ends) {
        EndStatement(s);
    }
}

// Whether the ":" just read ends a label: a case or default label in a
// switch, an access specifier in a class (Qt's "public slots:" too), a
// goto label in code.
inline bool Reindenter::State::IsLabelColon(const Scope &s)
{
    if (s.kind == ScopeKind::Switch && (s.first == Tok::Case || (s.first == Tok::Default && s.tokenCount == 2)))
        return true;
    if (s.kind == ScopeKind::Class && s.tokenCount == 3 && IsAccessKeyword(s.first) && s.previous == Tok::Word)
        return true;
    if (s.tokenCount != 2)
        return false;
    if (s.kind == ScopeKind::Class)
        return true;
    return s.kind != ScopeKind::List && !IsKeyword(s.first);
}

#if defined(__GNUC__)
__attribute__((always_inline))  // once for each token: the call costs more than the body's common path
#endif
inline void Reindenter::State::Feed(Token token, std::string_view rest, int lineColumn, bool firstOnLine)
{
    const Tok t = token.id;
    if (alignWaiting_ && overflow_ == 0) {
        alignWaiting_ = false;  // the innermost scope's are taken below
        // What follows an open parenthesis or list brace on its line is
        // where the lines inside it go.
        Scope &top = scopes_.back();
        if (top.alignSlot >= 0 || top.alignBase || top.initPending || top.operandPending) {
            const int column = CountTo(rest, token.offset);
            if (top.alignSlot >= 0)
                top.parenAligned[top.alignSlot] = column;
            if (top.alignBase)
                top.base = column;
            if (top.initPending)
                top.initColumn = column;
            if (top.operandPending)
                top.operandColumn = column;
            top.alignSlot = -1;
            top.alignBase = top.initPending = top.operandPending = false;
        }
    }
    if (t == Tok::LBrace) {
        CloseTemplateHeader(scopes_.back());
        OpenBrace(lineColumn, firstOnLine, rest);
        return;
    }
    if (t == Tok::RBrace) {
        const bool list = overflow_ == 0 && scopes_.size() > 1 && scopes_.back().kind == ScopeKind::List;
        CloseBrace();
        // "} ASN1_SEQUENCE_END(X)": a macro after the brace that ends a
        // file-level list may end its declaration, as one alone on its
        // line does (openssl's tables built by macros).
        Scope &s = scopes_.back();
        if (list && firstOnLine && s.topLevel && s.inStatement && s.parens == 0)
            s.macro = Macro::AfterList;
        return;
    }
    if (overflow_ > 0)
        return;  // too deep to follow
    Scope &s = scopes_.back();
    s.afterCaseLabel = false;
    if (!s.inStatement)
        StartStatement(s, t, lineColumn, firstOnLine, AtSign(t, rest, token.offset));
    if (t == Tok::Else && !s.inStatement) {
        PushBody(s, Body());
        s.previous = t;
        return;
    }
    if (t == Tok::Do && s.tokenCount == 0) {
        PushBody(s, Body());
        s.previous = t;
        return;
    }
    // A condition follows its keyword at once ("if constexpr" aside).
    if (s.awaitingCondition && s.tokenCount > 0 && t != Tok::LParen && t != Tok::Constexpr)
        s.awaitingCondition = false;
    // Inside its arguments, only the parenthesis that closes them changes
    // anything (below), and the tokens there take no test of their own.
    if (s.tokenCount > 0 && s.macro != Macro::No && s.macro != Macro::InArguments) {
        if (s.macro == Macro::At)
            s.macro = t == Tok::Word ? Macro::AtName : Macro::No;
        else if (s.macro == Macro::AtName)
            s.macro = AtSign(t, rest, token.offset) ? Macro::Closed : Macro::No;
        else if (s.macro == Macro::AfterList)
            s.macro = t == Tok::Word ? Macro::Word : Macro::No;
        else
            s.macro = s.macro == Macro::Word && t == Tok::LParen ? Macro::InArguments : Macro::No;
    }
    ++s.tokenCount;
    if (t == Tok::Semicolon)
        CloseTemplateHeader(s);

    // A template's header: its angle brackets nest like parentheses. A
    // member template defined outside its class has a second header.
    if (t == Tok::Template && s.parens == 0)
        s.isTemplate = true;
    const bool angle = (t == Tok::Less || t == Tok::Greater || t == Tok::Shift) && IsAngle(s, t, rest, token.offset);
    if (t == Tok::LParen || t == Tok::LBracket || (angle && t == Tok::Less)) {
        if (t == Tok::LParen && s.parens == 0) {
            // tokenCount holds this parenthesis and the name before it.
            s.attributeParens = (s.attributeParens || !s.sawTopParen) && s.tokenCount >= 3 && s.topLevel &&
                                !firstOnLine && lastId_ == Tok::Word &&
                                (lastOffset_ == kBeforePiece ? lastAttribute_ : AttributeAt(rest, lastOffset_));
            s.castAfterValue = (s.previous == Tok::Assign && s.sawAssign) || s.previous == Tok::Return;
            s.sawTopParen = true;
            if (s.awaitingCondition) {
                s.awaitingCondition = false;
                s.conditionOpen = true;
            }
        }
        if (s.parens < kParenSlots) {
            s.parenLine[s.parens] = expressionColumn_ >= 0 ? expressionColumn_ : lineColumn;
            s.parenAligned[s.parens] = -1;
            s.calleeColumn[s.parens] = -1;
            if (t == Tok::LParen && !firstOnLine && IsWord(lastId_) && values_.keepContinued)
                s.calleeColumn[s.parens] = lastOffset_ == kBeforePiece ? lastColumn_ : CountTo(rest, lastOffset_);
            s.alignSlot = s.parens;
            alignWaiting_ = true;
        }
        if (angle) {
            ++s.angles;
            if (s.parens < kParenSlots)
                s.angleSlots |= 1u << s.parens;
        }
        ++s.parens;
    } else if (t == Tok::RParen || t == Tok::RBracket || angle) {
        if (!angle) {
            // A "<" still open inside the parenthesis that closes compared.
            while (s.angleSlots != 0 && AngleOnTop(s)) {
                s.angleSlots &= ~(1u << --s.parens);
                --s.angles;
            }
            s.tightAngles = 0;
        }
        if (t == Tok::RParen && s.parens == 1 && s.macro == Macro::InArguments)
            s.macro = Macro::Closed;
        s.alignSlot = -1;
        int closing = 1;
        if (angle && t == Tok::Shift)
            closing = s.parens == s.angles ? std::min(s.angles, 2) : s.parens >= 2 && AngleOnTop(s, 2) ? 2 : 1;
        s.parens = std::max(0, s.parens - closing);
        if (s.angleSlots != 0 && s.parens < kParenSlots)
            s.angleSlots &= (1u << s.parens) - 1;
        if (angle) {
            s.angles -= closing;
            if (s.angles == 0 && s.isTemplate) {
                // What follows the header ("struct A<B<C>>", "f<T>()")
                // is a declaration of its own.
                s.isTemplate = false;
                s.templateHeaderClosed = s.tightAnglesNest = true;
                s.previous = t;
                return;
            }
        }
        if (s.parens == 0 && s.conditionOpen && t == Tok::RParen) {
            PushBody(s, Body{s.conditionKeyword == Tok::If, s.conditionKeyword == Tok::Switch});
            s.previous = t;
            return;
        }
    } else if (s.parens == 0 && kStatementRules.has[static_cast<uint8_t>(t)]) {
        switch (t) {
        case Tok::Semicolon:
            EndStatement(s);
            break;
        case Tok::Comma:
            if (s.kind == ScopeKind::List) {
                ResetStatement(s);
            } else if (s.sawAssign) {
                s.operandColumn = -1;
                s.operandEnded = true;
            }
            break;
        case Tok::Question: s.sawQuestion = true; break;
        case Tok::Colon:
            if (s.sawTopParen && !s.sawQuestion && !s.sawClassKey && s.kind != ScopeKind::Switch) {
                s.sawInitialisers = true;
                // A constructor's initialisers line up after the colon
                // whether or not parentheses' contents do, as projects that
                // continue calls by a fixed amount have them too (spdlog).
                if (s.initColumn < 0) {
                    s.initPending = true;
                    alignWaiting_ = true;
                    s.colonColumn = CountTo(rest, token.offset);
                }
            } else if (s.sawClassKey && !s.sawEnum && !s.sawTopParen && !s.sawQuestion && s.initColumn < 0 &&
                       AlignContinuation()) {
                // A class's base classes line up as the initialisers do.
                s.initPending = true;
                alignWaiting_ = true;
                s.colonColumn = CountTo(rest, token.offset);
            }
            if (IsLabelColon(s)) {
                const bool caseLabel = s.kind == ScopeKind::Switch && (s.first == Tok::Case || s.first == Tok::Default);
                ResetStatement(s);
                s.labelled = s.labelled || caseLabel;
                s.afterCaseLabel = caseLabel;
                s.previous = t;
                return;
            }
            break;
        case Tok::Assign:
            if (s.previous != Tok::Operator) {  // "operator=" declares, not assigns
                if (!s.sawAssign || s.operandEnded) {
                    s.operandPending = true;
                    s.operandEnded = false;
                    alignWaiting_ = true;
                }
                s.sawAssign = true;
            }
            break;
        case Tok::Class: case Tok::Struct: case Tok::Union: s.sawClassKey = true; break;
        case Tok::Enum: s.sawEnum = true; break;
        case Tok::Namespace: s.sawNamespace = true; break;
        case Tok::Literal:
            if (s.first == Tok::Extern && s.tokenCount == 2)
                s.externLiteral = true;
            s.sawLiteral = true;
            break;
        default: break;
        }
    }
    s.templateHeaderClosed = false;
    s.previous = t;
}

// Feeds a batch of the line's tokens, noting each as the one before the next.
void Reindenter::State::FeedBatch(const Token *batch, size_t got, std::string_view rest, int lineColumn, bool *first)
{
    for (size_t i = 0; i < got; ++i) {
        Feed(batch[i], rest, lineColumn, *first);
        lastOffset_ = batch[i].offset;
        lastId_ = batch[i].id;
        *first = false;
    }
}

void Reindenter::State::LineBreak(const LineTokens &lexer, bool first)
{
    if (!pieceGoesOn_) {
        EndLine();
        return;
    }
    pieceUsed_ = lexer.Consumed();
    pieceFirst_ = first;
    pieceSeen_ = lexer.SeenAnything();
}

size_t Reindenter::State::FeedTokens(std::string_view rest, int column)
{
    LineTokens lexer(*this, rest);
    Token batch[kBatch];
    bool first = true;
    StartCounting(column);
    while (const size_t got = lexer.Next(batch, kBatch)) {
        FeedBatch(batch, got, rest, column, &first);
    }
    LineBreak(lexer, first);
    return lexer.TrailingComment();
}

void Reindenter::State::EndLine()
{
    Scope &s = scopes_.back();
    s.alignSlot = -1;
    s.alignBase = false;
    // A colon that ends its line has no initialiser after it to line up
    // with, nor a column that the commas before the next ones could take.
    if (s.initPending) {
        s.initPending = false;
        s.colonColumn = -1;
    }
    expressionColumn_ = -1;
    // Items after a list's brace on its line make the lines after it that
    // list's items continued, not its first row; a line that ends inside
    // any other scope has begun a line in it.
    if (lastId_ != Tok::LBrace)
        s.rowsBegun = true;
    // An attribute's parentheses close on their line: a parenthesis that
    // goes on past it holds a function's parameters or a call.
    if (s.parens > 0)
        s.attributeParens = false;
    if (s.inStatement && s.parens == 0 && (s.macro == Macro::Word || s.macro == Macro::Closed))
        s.macroPending = true;
}

} // namespace windent
