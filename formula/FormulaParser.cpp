/*
 * Compiles a formula text into a syntax tree by recursive descent, then evaluates that tree.
 * Compile rewinds the scanner and descends from ParseOr through one function per precedence level
 * to ParsePrimary; each function pulls tokens with Scan and gives back an unwanted one with
 * Retract. Nodes come from a pool that is kept across compiles, so a tree is valid only until the
 * next Compile. Depth is bounded by MaxDepth in two ways: parser recursion is counted with
 * Enter/Leave, and tree height with each node's depth. EvalNode walks the tree recursively, checks
 * the kind of each value and throws FormulaError on failure.
 */
#include "formula/FormulaParser.h"

#include "base/SilentAbort.h"
#include "base/UiServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

// The formula language's own messages; Chinese in both interface languages.
const char16_t kBracketMismatch[] = u"括号没有匹配！";
const char16_t kOpenBracketExpected[] = u"函数调用， 期望出现左括号。";
const char16_t kEmptyText[] = u"表达式为空！";
const char16_t kNotCompiled[] = u"表达式尚未编译！";
const char16_t kTooDeep[] = u"表达式层次太深！";
const char16_t kEmptyValue[] = u"空值不能参与运算！";
const char16_t kArithmeticKinds[] = u"算术运算只能用于数值！";
const char16_t kRelationalKinds[] = u"大小比较只能用于数值！";
const char16_t kEqualityKinds[] = u"比较的两边必须同为数值或同为逻辑值！";
const char16_t kLogicKinds[] = u"and、or、not只能用于逻辑值！";
const char16_t kDivisionByZero[] = u"除数为零！";
const char16_t kOverflow[] = u"计算结果超出数值范围！";

// The value that every {$name} variable evaluates to; the name itself is never looked up.
constexpr int kVariablePlaceholder = 123;

// Long literals (a pasted column of digits) would make an unreadable message; the start identifies them.
QString ShortLiteral(const QString& literal)
{
    // A literal of up to 30 characters is shown whole; a longer one keeps 30 characters plus an
    // ellipsis, so a 45-character literal shows as 31 characters.
    constexpr int kShown = 30;
    return literal.size() <= kShown ? literal : literal.left(kShown) + QChar(0x2026);
}

// Exact, locale-independent conversion of a literal "[-]digits[.digits]"; the spaces a negative literal may hold
// after its sign do not count.
double LiteralToDouble(QStringView span)
{
    // Up to 64 characters are converted from a stack buffer, and longer literals use a heap
    // string. The span's size is always enough, because dropped spaces only shorten the text.
    char stackBuffer[64];
    std::string heapBuffer;
    char* chars = stackBuffer;
    if (span.size() > qsizetype(sizeof stackBuffer)) {
        heapBuffer.resize(size_t(span.size()));
        chars = heapBuffer.data();
    }
    qsizetype length = 0;
    for (const QChar c : span) {
        const char16_t u = c.unicode();
        // Spaces are dropped, so "- 5" converts as "-5". Any non-ASCII character becomes '?',
        // which from_chars cannot consume, so it leads to the invalid-number error.
        if (u != u' ')
            chars[length++] = u < 128 ? char(u) : '?';
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(chars, chars + length, value);
    // The literal counts only when from_chars consumes every character. For example, "-" alone
    // consumes nothing and falls through to the invalid-number error, and so does an empty span.
    if (end == chars + length && length > 0) {
        if (ec == std::errc())
            return value;
        if (ec == std::errc::result_out_of_range) {
            // Too small to represent is zero; too large is an error.
            const char* first = chars + (chars[0] == '-' ? 1 : 0);
            const char* last = chars + length;
            const char* point = std::find(first, last, '.');
            if (std::all_of(first, point, [](char c) { return c == '0'; }))
                return 0.0;
            throw FormulaError(QStringLiteral(u"数字") + ShortLiteral(QString::fromLatin1(chars, length)) +
                               QStringLiteral(u"超出数值范围！"));
        }
    }
    throw FormulaError(QStringLiteral(u"“") + ShortLiteral(QString::fromLatin1(chars, length)) +
                       QStringLiteral(u"”不是有效的数字！"));
}

// Integer values, such as a variable's, are accepted wherever numbers are required.
bool IsNumeric(const FormulaValue& v)
{
    return v.IsNumber() || v.IsInteger();
}

void RequireNumbers(const FormulaValue& left, const FormulaValue& right, const char16_t* message)
{
    // An empty value, such as an unknown function's result, gets its own message before the kind
    // check, so the user is not told the value has the wrong kind.
    if (left.IsEmpty() || right.IsEmpty())
        throw FormulaError(QString::fromUtf16(kEmptyValue));
    if (!IsNumeric(left) || !IsNumeric(right))
        throw FormulaError(QString::fromUtf16(message));
}

void RequireBooleans(const FormulaValue& left, const FormulaValue& right)
{
    if (left.IsEmpty() || right.IsEmpty())
        throw FormulaError(QString::fromUtf16(kEmptyValue));
    if (!left.IsBoolean() || !right.IsBoolean())
        throw FormulaError(QString::fromUtf16(kLogicKinds));
}

FormulaValue CheckedNumber(double value)
{
    // Infinity or NaN from an operation, such as the product of two very large numbers, becomes
    // the overflow error instead of a value.
    if (!std::isfinite(value))
        throw FormulaError(QString::fromUtf16(kOverflow));
    return FormulaValue::FromNumber(value);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// FormulaParser

FormulaParser::FormulaParser(UiServices& services) : m_services(services), m_scanner(services) {}

FormulaParser::~FormulaParser() = default;

QString FormulaParser::Expression() const
{
    // The scanner holds the text with the end mark that SetExpression appended; the mark is
    // removed only when it is the last character.
    QString text = m_scanner.Expression();
    if (!text.isEmpty() && text.back() == FormulaScanner::EndMark)
        text.chop(1);
    return text;
}

void FormulaParser::SetExpression(const QString& value)
{
    // The text is copied into a buffer one character longer, with EndMark in the last place; the
    // scanner's AtEnd treats exactly that final mark as the end of the text.
    QString text(value.size() + 1, Qt::Uninitialized);
    std::copy(value.cbegin(), value.cend(), text.begin());
    text.back() = FormulaScanner::EndMark;
    m_scanner.SetExpression(std::move(text));
}

void FormulaParser::Compile()
{
    // m_root is assigned only after the whole text has parsed, so any throw below leaves no tree.
    FreeTree();
    // Always the whole text, so that compiling twice gives the same tree.
    m_scanner.Reset();
    SyntaxNode* root = ParseOr();
    // After the top-level expression the next token must be End. For example, in "1)" the ')' is
    // reported at position 2.
    if (m_scanner.Scan() != TokenKind::End)
        PositionError(m_scanner.PrevPosition());
    m_root = root;
}

FormulaValue FormulaParser::Execute()
{
    if (!m_root)
        throw FormulaError(QString::fromUtf16(kNotCompiled));
    return EvalNode(m_root);
}

void FormulaParser::FreeTree()
{
    // Nodes stay allocated for the next tree; only their count is reset.
    m_root = nullptr;
    // m_nesting must be reset here because a throw in the middle of parsing skips the matching
    // Leave calls.
    m_usedNodes = 0;
    m_nesting = 0;
}

void FormulaParser::Enter()
{
    // This bounds the parser's own recursion: each bracket, not and function call adds a level, so
    // the 257th nested '(' fails here before the stack grows further.
    if (++m_nesting > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
}

void FormulaParser::PositionError(int position) const
{
    // The message shows the text without the end mark and the given 1-based position.
    throw FormulaError(FormulaScanner::ErrorAt(Expression(), position), position, QStringLiteral(u"表达式出错！"));
}

SyntaxNode* FormulaParser::NewNode(TokenKind op, int position)
{
    // The pool grows only when every stored node is in use; otherwise the next stored node is
    // reused after op, value, name, children, position and depth are reset.
    if (m_usedNodes == m_nodes.size())
        m_nodes.push_back(std::make_unique<SyntaxNode>());
    SyntaxNode* node = m_nodes[m_usedNodes++].get();
    node->op = op;
    node->value = FormulaValue();
    if (!node->name.isEmpty())
        node->name.clear();
    node->children.clear();
    node->position = position;
    node->depth = 1;
    return node;
}

SyntaxNode* FormulaParser::NewNode(TokenKind op, SyntaxNode* left, SyntaxNode* right, int position)
{
    // Height is one more than the taller operand. In a chain such as 1+1+1+… the left side grows
    // by one with each operator, so 256 operators in a row exceed MaxDepth even without brackets.
    // The check runs before a node is taken from the pool.
    const int depth = 1 + std::max(left->depth, right->depth);
    if (depth > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
    SyntaxNode* node = NewNode(op, position);
    node->children.push_back(left);
    node->children.push_back(right);
    node->depth = depth;
    return node;
}

// Every binary level works alike: operands of the next level joined, left to right, by the level's operators.
SyntaxNode* FormulaParser::ParseLeftAssociative(SyntaxNode* (FormulaParser::*operand)(), bool (*isOperator)(TokenKind))
{
    // Each new operator node takes the tree built so far as its left child, so 8-4-2 becomes
    // (8-4)-2 and gives 2.
    SyntaxNode* left = (this->*operand)();
    for (;;) {
        const TokenKind type = m_scanner.Scan();
        if (!isOperator(type)) {
            // The token that ends this level is given back, so that the level above can read it.
            m_scanner.Retract();
            return left;
        }
        // The operator's position is read now, because parsing the right operand moves the scanner
        // on.
        const int position = m_scanner.PrevPosition();
        left = NewNode(type, left, (this->*operand)(), position);
    }
}

SyntaxNode* FormulaParser::ParseOr()
{
    return ParseLeftAssociative(&FormulaParser::ParseAnd, [](TokenKind t) { return t == TokenKind::Or; });
}

SyntaxNode* FormulaParser::ParseAnd()
{
    return ParseLeftAssociative(&FormulaParser::ParseEquality, [](TokenKind t) { return t == TokenKind::And; });
}

SyntaxNode* FormulaParser::ParseEquality()
{
    return ParseLeftAssociative(&FormulaParser::ParseRelational,
                                [](TokenKind t) { return t == TokenKind::Equal || t == TokenKind::NotEqual; });
}

SyntaxNode* FormulaParser::ParseRelational()
{
    return ParseLeftAssociative(&FormulaParser::ParseAdditive, [](TokenKind t) {
        return t == TokenKind::Greater || t == TokenKind::Less || t == TokenKind::GreaterEqual ||
               t == TokenKind::LessEqual;
    });
}

SyntaxNode* FormulaParser::ParseAdditive()
{
    return ParseLeftAssociative(&FormulaParser::ParseMultiplicative,
                                [](TokenKind t) { return t == TokenKind::Add || t == TokenKind::Subtract; });
}

SyntaxNode* FormulaParser::ParseMultiplicative()
{
    return ParseLeftAssociative(&FormulaParser::ParseUnary,
                                [](TokenKind t) { return t == TokenKind::Multiply || t == TokenKind::Divide; });
}

SyntaxNode* FormulaParser::ParseUnary()
{
    // not binds tighter than every binary operator and may repeat: "not a = b" parses as (not a) =
    // b, and "not not x" nests two Not nodes.
    if (m_scanner.Scan() != TokenKind::Not) {
        m_scanner.Retract();
        return ParsePrimary();
    }
    const int position = m_scanner.PrevPosition();
    Enter();
    SyntaxNode* operand = ParseUnary();
    Leave();
    // The height check here matches the one in the binary NewNode, with one child instead of two.
    if (operand->depth + 1 > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
    SyntaxNode* node = NewNode(TokenKind::Not, position);
    node->children.push_back(operand);
    node->depth = operand->depth + 1;
    return node;
}

SyntaxNode* FormulaParser::ParsePrimary()
{
    const TokenKind type = m_scanner.Scan();
    const int position = m_scanner.PrevPosition();
    switch (type) {
    // Brackets return the inner tree without a node of their own. If the ')' is missing, the error
    // points at the '('.
    case TokenKind::OpenBracket: {
        Enter();
        SyntaxNode* inner = ParseOr();
        if (m_scanner.Scan() != TokenKind::CloseBracket)
            throw FormulaError(QString::fromUtf16(kBracketMismatch), position);
        Leave();
        return inner;
    }
    case TokenKind::Number: {
        SyntaxNode* node = NewNode(TokenKind::Number, position);
        try {
            // A conversion error is thrown again with the literal's position, so the caller can
            // point at the literal.
            node->value = FormulaValue::FromNumber(LiteralToDouble(m_scanner.TokenSpan()));
        } catch (const FormulaError& error) {
            throw FormulaError(error.Message(), position);
        }
        return node;
    }
    case TokenKind::Function:
        return ParseFunctionCall();
    case TokenKind::Slot: {
        SyntaxNode* node = NewNode(TokenKind::Slot, position);
        // The slot index and its sign come from the scanner, which folds a '-' in front of a slot
        // character into the slot token.
        node->slot = m_scanner.TokenSlot();
        node->negated = m_scanner.TokenSlotNegated();
        return node;
    }
    case TokenKind::Variable: {
        SyntaxNode* node = NewNode(TokenKind::Variable, position);
        node->value = FormulaValue::FromInteger(kVariablePlaceholder);
        return node;
    }
    default:
        // No operand here. The token stays for the caller, so that a stray ')' or ',' is reported where it stands
        // and "(1+)" keeps its bracket; the empty place fails when evaluated.
        m_scanner.Retract();
        return NewNode(TokenKind::End, position);
    }
}

SyntaxNode* FormulaParser::ParseFunctionCall()
{
    // The call node's position is that of the function name, taken before the bracket is scanned.
    SyntaxNode* call = NewNode(TokenKind::Function, m_scanner.PrevPosition());
    call->name = m_scanner.TokenText(TokenKind::Function);
    if (m_scanner.Scan() != TokenKind::OpenBracket)
        throw FormulaError(QString::fromUtf16(kOpenBracketExpected), call->position);
    Enter();
    ParseArguments(call);
    Leave();
    // Height comes from the tallest argument, which is known only after all arguments are parsed;
    // a call without arguments gets height 1.
    int depth = 0;
    for (const SyntaxNode* kid : call->children)
        depth = std::max(depth, kid->depth);
    if (depth + 1 > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
    call->depth = depth + 1;
    return call;
}

void FormulaParser::ParseArguments(SyntaxNode* call)
{
    for (;;) {
        // An empty list "f()" ends at once, and so does a ')' right after a comma: "f(1,)" has one
        // argument.
        if (m_scanner.Scan() == TokenKind::CloseBracket)
            return;
        m_scanner.Retract();
        // Each argument is a full expression; the comma is no operator at any level, so it ends
        // the argument.
        SyntaxNode* argument = ParseOr();
        call->children.push_back(argument);
        const TokenKind type = m_scanner.Scan();
        if (type == TokenKind::Comma)
            continue;
        // A call left open at the very end of the text is tolerated; anything else here is text out of place.
        if (type == TokenKind::CloseBracket || type == TokenKind::End)
            return;
        // In "f(1 2)", for example, the Number token after the first argument is reported at
        // position 5.
        PositionError(m_scanner.PrevPosition());
    }
}

FormulaValue FormulaParser::EvalNode(const SyntaxNode* node)
{
    switch (node->op) {
    case TokenKind::Number:
    case TokenKind::Variable:
        return node->value;

    case TokenKind::Slot: {
        // Slot nodes need the array given to SetSlotValues; without it, evaluation fails with the
        // not-compiled message.
        if (!m_slotValues)
            throw FormulaError(QString::fromUtf16(kNotCompiled));
        const double value = m_slotValues[node->slot];
        // A slot read as "-x" with value 2.5 gives -2.5.
        return FormulaValue::FromNumber(node->negated ? -value : value);
    }

    case TokenKind::Add:
    case TokenKind::Subtract:
    case TokenKind::Multiply:
    case TokenKind::Divide: {
        const FormulaValue left = EvalNode(node->children[0]);
        const FormulaValue right = EvalNode(node->children[1]);
        RequireNumbers(left, right, kArithmeticKinds);
        const double a = left.AsNumber();
        const double b = right.AsNumber();
        switch (node->op) {
        case TokenKind::Add:
            return CheckedNumber(a + b);
        case TokenKind::Subtract:
            return CheckedNumber(a - b);
        case TokenKind::Multiply:
            return CheckedNumber(a * b);
        default:
            // Only an exact zero divisor is refused, and the error carries the division node's
            // position. A tiny divisor such as 0.0000001 is allowed, and its result is checked for
            // overflow like any other.
            if (b == 0.0)
                throw FormulaError(QString::fromUtf16(kDivisionByZero), node->position);
            return CheckedNumber(a / b);
        }
    }

    case TokenKind::Greater:
    case TokenKind::Less:
    case TokenKind::GreaterEqual:
    case TokenKind::LessEqual: {
        const FormulaValue left = EvalNode(node->children[0]);
        const FormulaValue right = EvalNode(node->children[1]);
        RequireNumbers(left, right, kRelationalKinds);
        const double a = left.AsNumber();
        const double b = right.AsNumber();
        switch (node->op) {
        case TokenKind::Greater:
            return FormulaValue::FromBoolean(a > b);
        case TokenKind::Less:
            return FormulaValue::FromBoolean(a < b);
        case TokenKind::GreaterEqual:
            return FormulaValue::FromBoolean(a >= b);
        default:
            return FormulaValue::FromBoolean(a <= b);
        }
    }

    case TokenKind::Equal:
    case TokenKind::NotEqual: {
        const FormulaValue left = EvalNode(node->children[0]);
        const FormulaValue right = EvalNode(node->children[1]);
        bool equal = false;
        // Two logical values compare as logical values; any other pair must be two numbers. So 1 =
        // (2>1) fails with the equality message, and numbers compare exactly.
        if (left.IsBoolean() && right.IsBoolean()) {
            equal = left.AsBoolean() == right.AsBoolean();
        } else {
            RequireNumbers(left, right, kEqualityKinds);
            equal = left.AsNumber() == right.AsNumber();
        }
        return FormulaValue::FromBoolean(node->op == TokenKind::Equal ? equal : !equal);
    }

    case TokenKind::And:
    case TokenKind::Or: {
        // Both sides always run (no short-circuit): a message from the right side appears either way.
        const FormulaValue left = EvalNode(node->children[0]);
        const FormulaValue right = EvalNode(node->children[1]);
        RequireBooleans(left, right);
        return FormulaValue::FromBoolean(node->op == TokenKind::And ? left.AsBoolean() && right.AsBoolean()
                                                                    : left.AsBoolean() || right.AsBoolean());
    }

    case TokenKind::Not: {
        const FormulaValue operand = EvalNode(node->children[0]);
        // Passing the operand twice lets the two-sided check serve a single value.
        RequireBooleans(operand, operand);
        return FormulaValue::FromBoolean(!operand.AsBoolean());
    }

    case TokenKind::Function: {
        // Only ifthen is known, in any letter case. Any other name shows a message and yields an
        // empty value; that value later throws the empty-value error if an operator or an ifthen
        // condition receives it.
        if (node->name.compare(QLatin1String("ifthen"), Qt::CaseInsensitive) != 0) {
            m_services.ShowMessage(QStringLiteral(u"函数") + node->name.toLower() + QStringLiteral(u"未定义！"));
            return FormulaValue();
        }
        // Arguments are checked only when needed: ifthen(c, 1) works while c is true and fails for
        // the missing third argument only when c is false. Arguments after the third are never
        // evaluated.
        auto argument = [node](size_t index) {
            if (index >= node->children.size())
                throw FormulaError(QStringLiteral(u"函数ifthen缺少第") + QString::number(index + 1) +
                                   QStringLiteral(u"个参数！"));
            return node->children[index];
        };
        const FormulaValue condition = EvalNode(argument(0));
        if (condition.IsEmpty())
            throw FormulaError(QString::fromUtf16(kEmptyValue));
        // A number condition is true when nonzero, so ifthen(2, a, b) gives a. Only the chosen
        // branch is evaluated, so errors in the other branch are never raised.
        const bool taken = condition.IsBoolean() ? condition.AsBoolean() : condition.AsNumber() != 0.0;
        return EvalNode(argument(taken ? 1 : 2));
    }

    case TokenKind::End:

        // A missing operand at the root of a text holding only blanks and the end mark means the
        // text was empty, so "" and "  " get the empty-text message. "1+" instead fails with the
        // missing-operand message at position 3, just after the '+'.
        if (node == m_root && std::all_of(m_scanner.Expression().cbegin(), m_scanner.Expression().cend(), [](QChar c) {
                return FormulaScanner::IsBlank(c) || c == FormulaScanner::EndMark;
            }))
            throw FormulaError(QString::fromUtf16(kEmptyText));
        throw FormulaError(QStringLiteral(u"缺少运算数！在第") + QString::number(node->position) +
                               QStringLiteral(u"个字符附近。"),
                           node->position, QStringLiteral(u"缺少运算数！"));

    default:
        break;
    }
    // Any other node kind ends in the not-compiled error.
    throw FormulaError(QString::fromUtf16(kNotCompiled));
}
