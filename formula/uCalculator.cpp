/*
 * Compiles a formula text into a tree of nodes and evaluates that tree to a FormulaValue.
 * SetExpression appends the end mark, and Compile then descends by precedence: or, and, equality,
 * relational, additive, multiplicative, unary not, then primary. It pulls tokens from THqScanner
 * with Scan and puts back at most one with Retract. Execute walks the finished tree recursively.
 * The scanner decides whether '-' subtracts or signs a literal from whether the previous token
 * ended an operand. Nodes come from a pool reused on each compile, and nesting is bounded by
 * MaxDepth. Scanner errors show a message and throw SilentAbort; parse and evaluation errors throw
 * FormulaError.
 */
#include "formula/uCalculator.h"

#include "app/SilentAbort.h"
#include "app/UiServices.h"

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

// Every variable reference evaluates to this Integer value, whatever its name.
constexpr int kVariablePlaceholder = 123;

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsIdentifierChar(QChar c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c.unicode() == u'_';
}

// Only TAB, LF, CR and space are skipped; any other whitespace character, such as a non-breaking
// space, reaches the scanner's unknown-character path.
bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 9 || u == 10 || u == 13 || u == 32;
}

// Lowers A–Z only, so the keywords and, or and not are matched case-insensitively in ASCII.
char16_t AsciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

// The message names the whole text and the 1-based character position near the error.
QString PositionMessage(const QString& text, int position)
{
    return QStringLiteral(u"表达式") + text + QStringLiteral(u"出错！在第") + QString::number(position) +
           QStringLiteral(u"个字符附近。");
}

// Long literals (a pasted column of digits) would make an unreadable message; the start identifies them.
QString ShortLiteral(const QString& literal)
{
    constexpr int kShown = 30;
    // For example, a 40-character literal shows as its first 30 characters followed by an
    // ellipsis.
    return literal.size() <= kShown ? literal : literal.left(kShown) + QChar(0x2026);
}

// Exact, locale-independent conversion of a literal "[-]digits[.digits]"; the spaces a negative literal may hold
// after its sign do not count.
double LiteralToDouble(QStringView span)
{
    // Spans of up to 64 characters use the stack buffer, and longer ones use a heap string of the
    // span's size. That size is always enough, because dropping spaces only shortens the text.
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
        // Only ' ' is dropped, which turns "- 5" into "-5". A non-ASCII character becomes '?',
        // which from_chars cannot consume, so the invalid-number error follows.
        if (u != u' ')
            chars[length++] = u < 128 ? char(u) : '?';
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(chars, chars + length, value);
    // The whole buffer must be consumed and must not be empty. A bare "-" (a sign with no digits)
    // fails from_chars and ends in the invalid-number error.
    if (end == chars + length && length > 0) {
        if (ec == std::errc())
            return value;
        // An out-of-range result is either an underflow or an overflow. An integer part of only
        // zeros tells them apart: "0.000…1" with hundreds of zeros gives 0.0, while "1" followed
        // by 400 digits throws.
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

bool IsNumeric(const FormulaValue& v)
{
    return v.IsNumber() || v.IsInteger();
}

// Empty is checked first, so an empty operand reports kEmptyValue rather than the caller's message
// about kinds.
void RequireNumbers(const FormulaValue& left, const FormulaValue& right, const char16_t* message)
{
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

// An infinite or NaN result, such as 1E300*1E300, becomes the kOverflow error instead of a value.
FormulaValue CheckedNumber(double value)
{
    if (!std::isfinite(value))
        throw FormulaError(QString::fromUtf16(kOverflow));
    return FormulaValue::FromNumber(value);
}

// A '-' that comes after a number literal, a variable or a ')' is read as subtraction.
bool IsOperand(TTokenType type)
{
    return type == TTokenType::ttDigit || type == TTokenType::ttVariant || type == TTokenType::ttCloseBracket;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// FormulaValue

FormulaValue FormulaValue::FromNumber(double value)
{
    FormulaValue v;
    v.m_Kind = Kind::Number;
    v.m_Number = value;
    return v;
}

FormulaValue FormulaValue::FromBoolean(bool value)
{
    FormulaValue v;
    v.m_Kind = Kind::Boolean;
    v.m_Bool = value;
    return v;
}

FormulaValue FormulaValue::FromInteger(int value)
{
    FormulaValue v;
    v.m_Kind = Kind::Integer;
    v.m_Int = value;
    return v;
}

double FormulaValue::AsNumber() const
{
    switch (m_Kind) {
    case Kind::Number:
        return m_Number;
    case Kind::Integer:
        return m_Int;
    default:
        return 0.0;
    }
}

QString FormulaValue::ToText() const
{
    switch (m_Kind) {
    case Kind::Number:
        return NumberText(m_Number);
    case Kind::Integer:
        return QString::number(m_Int);
    case Kind::Boolean:
        return m_Bool ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Empty:
        break;
    }
    return QString();
}

QString FormulaValue::NumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]x".
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    const char* ePos = std::find(buffer, result.ptr, 'e');
    int exponent = 0;
    std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), result.ptr, exponent);

    std::string digits;
    digits.reserve(15);
    for (const char* p = buffer; p != ePos; ++p) {
        if (*p != '.')
            digits.push_back(*p);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text;
    if (value < 0)
        text.push_back('-');
    if (exponent < -5 || exponent >= 15) {
        text.push_back(digits[0]);
        if (digits.size() > 1) {
            text.push_back('.');
            text.append(digits, 1, std::string::npos);
        }
        text.push_back('E');
        text.append(std::to_string(exponent));
    } else if (exponent < 0) {
        text.append("0.");
        text.append(size_t(-exponent - 1), '0');
        text.append(digits);
    } else {
        const size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text.append(digits);
            text.append(integerDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, integerDigits);
            text.push_back('.');
            text.append(digits, integerDigits, std::string::npos);
        }
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool FormulaValue::operator==(const FormulaValue& other) const
{
    if (m_Kind != other.m_Kind)
        return false;
    switch (m_Kind) {
    case Kind::Number:
        return m_Number == other.m_Number;
    case Kind::Integer:
        return m_Int == other.m_Int;
    case Kind::Boolean:
        return m_Bool == other.m_Bool;
    case Kind::Empty:
        break;
    }
    return true;
}

FormulaError::FormulaError(const QString& message) : std::runtime_error(message.toStdString()), m_Message(message) {}

// ---------------------------------------------------------------------------------------------------------------
// THqScanner

THqScanner::THqScanner(UiServices& services) : m_Services(services) {}

void THqScanner::SetExpression(QString text)
{
    FExpression = std::move(text);
    m_Chars = FExpression.constData();
    // Positions are int, so the length is clamped to the int range. CharAt reads every position
    // past m_Length as the end mark.
    m_Length = int(std::min<qsizetype>(FExpression.size(), std::numeric_limits<int>::max()));
    // Resetting means a new text starts at position 1 with no operand before it and nothing to
    // retract.
    Reset();
}

void THqScanner::Reset()
{
    m_Position = 1;
    m_PrevPosition = 1;
    m_AfterOperand = false;
    m_AfterOperandBefore = false;
    m_CanRetract = false;
}

void THqScanner::Retract()
{
    // There is only one token of look-back: Scan saves one start position and one operand flag, so
    // a second Retract before the next Scan returns here unchanged.
    if (!m_CanRetract)
        return;
    m_Position = m_PrevPosition;
    m_AfterOperand = m_AfterOperandBefore;
    m_CanRetract = false;
}

// The end mark only ends the text as its last character; elsewhere it is a character like any other unknown one,
// so that nothing the user typed after it can be ignored silently.
bool THqScanner::AtEnd(int position) const
{
    // For example, "1+2" plus the end mark has length 4, so position 4 (the mark) and position 5
    // (past the text) both count as the end.
    return position > m_Length || (position == m_Length && m_Chars[position - 1] == EndMark);
}

void THqScanner::SkipBlanks()
{
    while (IsBlank(CharAt(m_Position)))
        ++m_Position;
}

// Builds the token's text for outside callers; the parser calls Scan and reads TokenSpan without
// building a string.
TToken THqScanner::GetNextToken()
{
    TToken token;
    token.TokenType = Scan();
    token.TokenName = TokenText(token.TokenType);
    FCurrentToken = token;
    return token;
}

QStringView THqScanner::TokenSpan() const
{
    return QStringView(FExpression).mid(m_TokenStart - 1, m_TokenLength);
}

QString THqScanner::TokenText(TTokenType type) const
{
    switch (type) {
    case TTokenType::ttDigit: {
        QString text = TokenSpan().toString();
        // A negative literal loses the spaces after its sign, so "- 5" gives the text "-5".
        text.remove(QChar(u' '));
        return text;
    }
    case TTokenType::ttFunction:
    case TTokenType::ttVariant:
        return TokenSpan().toString();
    default:
        return QString();
    }
}

TTokenType THqScanner::Scan()
{
    SkipBlanks();
    // Records the token's start after the blanks; Retract returns to it, and the parser uses it as
    // the error position.
    m_PrevPosition = m_Position;
    TTokenType type = TTokenType::ttEof;
    const QChar c = CharAt(m_Position);
    // Sets the token kind and advances by the token's length: 1, 2 for a two-character operator,
    // or 3 for and/not.
    auto single = [&](TTokenType kind, int length) {
        type = kind;
        m_Position += length;
    };
    switch (c.unicode()) {
    case u'(':
        single(TTokenType::ttOpenBracket, 1);
        break;
    case u')':
        single(TTokenType::ttCloseBracket, 1);
        break;
    case u'*':
        single(TTokenType::ttMultiple, 1);
        break;
    case u'+':
        single(TTokenType::ttAdd, 1);
        break;
    case u',':
        single(TTokenType::ttComma, 1);
        break;
    case u'/':
        single(TTokenType::ttdivision, 1);
        break;
    case u'=':
        single(TTokenType::ttEqual, 1);
        break;
    case u'<': {
        // One character of lookahead picks "<=" or "<>" before falling back to "<".
        const char16_t next = CharAt(m_Position + 1).unicode();
        if (next == u'=')
            single(TTokenType::ttLessEqual, 2);
        else if (next == u'>')
            single(TTokenType::ttNotEqual, 2);
        else
            single(TTokenType::ttLess, 1);
        break;
    }
    case u'>':
        if (CharAt(m_Position + 1).unicode() == u'=')
            single(TTokenType::ttGreaterEqual, 2);
        else
            single(TTokenType::ttGreater, 1);
        break;
    case u'-':
        // After an operand (whatever blanks stand between) '-' subtracts; anywhere else it signs a literal.
        if (m_AfterOperand)
            single(TTokenType::ttSubtract, 1);
        else
            type = ScanNegativeNumber();
        break;
    case u'{':
        ++m_Position;
        type = ScanVariable();
        break;
    default:
        if (IsDigit(c)) {
            type = ScanNumber();
        } else if (IsAsciiLetter(c)) {
            // The keywords are matched on their letters alone, without looking at the character
            // after them; anything else starting with a letter scans as an identifier.
            const char16_t first = AsciiLower(c);
            const char16_t second = AsciiLower(CharAt(m_Position + 1));
            if (first == u'o' && second == u'r')
                single(TTokenType::ttOr, 2);
            else if (first == u'a' && second == u'n' && AsciiLower(CharAt(m_Position + 2)) == u'd')
                single(TTokenType::ttAnd, 3);
            else if (first == u'n' && second == u'o' && AsciiLower(CharAt(m_Position + 2)) == u't')
                single(TTokenType::ttNot, 3);
            else
                type = ScanIdentifier();
        } else if (AtEnd(m_Position)) {
            type = TTokenType::ttEof;
        } else {
            ScanError();
        }
    }
    // The flag of the previous token is kept so that Retract can restore it.
    m_AfterOperandBefore = m_AfterOperand;
    m_AfterOperand = IsOperand(type);
    // Every Scan, including one that reaches the end, allows exactly one Retract.
    m_CanRetract = true;
    return type;
}

TTokenType THqScanner::ScanNumber()
{
    const int start = m_Position;
    while (IsDigit(CharAt(m_Position)))
        ++m_Position;
    // At most one '.' belongs to a literal, with optional digits after it. In "3.4.5" the literal
    // is "3.4", and the second '.' is then an unknown character.
    if (CharAt(m_Position).unicode() == u'.') {
        ++m_Position;
        while (IsDigit(CharAt(m_Position)))
            ++m_Position;
    }
    m_TokenStart = start;
    m_TokenLength = m_Position - start;
    return TTokenType::ttDigit;
}

TTokenType THqScanner::ScanNegativeNumber()
{
    const int start = m_Position;
    ++m_Position;
    // Blanks after the '-' belong to the literal, so "- 5" is one token whose span starts at the
    // '-'.
    SkipBlanks();
    const int digitsStart = m_Position;
    while (IsDigit(CharAt(m_Position)))
        ++m_Position;
    // A '.' only continues digits: "-.5" is no literal, like ".5".
    if (m_Position > digitsStart && CharAt(m_Position).unicode() == u'.') {
        ++m_Position;
        while (IsDigit(CharAt(m_Position)))
            ++m_Position;
    }
    m_TokenStart = start;
    m_TokenLength = m_Position - start;
    return TTokenType::ttDigit;
}

TTokenType THqScanner::ScanIdentifier()
{
    const int start = m_Position;
    // The first character is already known to be a letter; letters, digits and '_' continue the
    // name.
    ++m_Position;
    while (IsIdentifierChar(CharAt(m_Position)))
        ++m_Position;
    m_TokenStart = start;
    m_TokenLength = m_Position - start;
    return TTokenType::ttFunction;
}

TTokenType THqScanner::ScanVariable()
{
    // The syntax is "{$name}", with blanks allowed after '$' and before '}', and a name starting
    // with a letter or '_'. For example, "{$ rate }" gives the name "rate".
    if (CharAt(m_Position).unicode() != u'$')
        ScanError();
    ++m_Position;
    SkipBlanks();
    const QChar first = CharAt(m_Position);
    if (!IsAsciiLetter(first) && first.unicode() != u'_')
        ScanError();
    const int start = m_Position;
    ++m_Position;
    while (IsIdentifierChar(CharAt(m_Position)))
        ++m_Position;
    m_TokenStart = start;
    m_TokenLength = m_Position - start;
    SkipBlanks();
    if (CharAt(m_Position).unicode() != u'}')
        ScanError();
    ++m_Position;
    return TTokenType::ttVariant;
}

void THqScanner::ScanError()
{
    // The appended end mark is removed, so the message shows the text as the user typed it.
    QString text = FExpression;
    if (!text.isEmpty() && text.back() == EndMark)
        text.chop(1);
    // The message is shown here, so the SilentAbort that follows carries nothing to show again.
    m_Services.ShowMessage(PositionMessage(text, m_Position));
    throw SilentAbort();
}

// ---------------------------------------------------------------------------------------------------------------
// THqExpressionParser

THqExpressionParser::THqExpressionParser(UiServices& services) : m_Services(services), m_Scanner(services) {}

THqExpressionParser::~THqExpressionParser() = default;

QString THqExpressionParser::Expression() const
{
    QString text = m_Scanner.Expression();
    if (!text.isEmpty() && text.back() == THqScanner::EndMark)
        text.chop(1);
    return text;
}

void THqExpressionParser::SetExpression(const QString& value)
{
    // The copy is one character longer than value; that last slot receives the end mark.
    QString text(value.size() + 1, Qt::Uninitialized);
    std::copy(value.cbegin(), value.cend(), text.begin());
    text.back() = THqScanner::EndMark;
    m_Scanner.SetExpression(std::move(text));
}

void THqExpressionParser::Compile()
{
    // The tree is freed before parsing, so a failed compile leaves m_Root null and a later Execute
    // throws kNotCompiled.
    FreeTree();
    // Always the whole text, so that compiling twice gives the same tree.
    m_Scanner.Reset();
    TAstNode* root = ParseOr();
    // Anything other than the end after the top level is text out of place. For example, "1 2"
    // stops after 1 because 2 is no operator, and the error is reported at position 3.
    if (m_Scanner.Scan() != TTokenType::ttEof)
        PositionError(m_Scanner.PrevPosition());
    // The root is stored only once the whole text has parsed.
    m_Root = root;
}

FormulaValue THqExpressionParser::Execute()
{
    if (!m_Root)
        throw FormulaError(QString::fromUtf16(kNotCompiled));
    return EvalNode(m_Root);
}

void THqExpressionParser::FreeTree()
{
    // Nodes stay allocated for the next tree; only their count is reset.
    m_Root = nullptr;
    // The pool is kept; resetting the count lets NewNode reuse the nodes in order.
    m_UsedNodes = 0;
    m_Nesting = 0;
}

void THqExpressionParser::Enter()
{
    // Brackets, not and calls recurse through the parser, so counting them here stops a deeply
    // nested text with an error before the recursion grows too deep.
    if (++m_Nesting > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
}

void THqExpressionParser::PositionError(int position) const
{
    throw FormulaError(PositionMessage(Expression(), position));
}

TAstNode* THqExpressionParser::NewNode(TTokenType op, int position)
{
    // The pool grows by one node at a time. unique_ptr keeps each node's address stable while the
    // vector reallocates.
    if (m_UsedNodes == m_Nodes.size())
        m_Nodes.push_back(std::make_unique<TAstNode>());
    TAstNode* node = m_Nodes[m_UsedNodes++].get();
    node->Op = op;
    // Every field is reset, because a reused node still holds the values from the previous tree.
    node->Value = FormulaValue();
    if (!node->Name.isEmpty())
        node->Name.clear();
    node->Kids.clear();
    node->Position = position;
    node->Depth = 1;
    return node;
}

TAstNode* THqExpressionParser::NewNode(TTokenType op, TAstNode* left, TAstNode* right, int position)
{
    // For example, two leaves of depth 1 give depth 2. The check happens before a node is taken
    // from the pool.
    const int depth = 1 + std::max(left->Depth, right->Depth);
    if (depth > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
    TAstNode* node = NewNode(op, position);
    node->Kids.push_back(left);
    node->Kids.push_back(right);
    node->Depth = depth;
    return node;
}

// Every binary level works alike: operands of the next level joined, left to right, by the level's operators.
TAstNode* THqExpressionParser::ParseLeftAssociative(TAstNode* (THqExpressionParser::*operand)(),
                                                    bool (*isOperator)(TTokenType))
{
    // Builds a left-leaning chain, so "1-2-3" becomes (1-2)-3.
    TAstNode* left = (this->*operand)();
    for (;;) {
        const TTokenType type = m_Scanner.Scan();
        if (!isOperator(type)) {
            // The token that is not an operator is put back for the level above, such as a ')' or
            // the end.
            m_Scanner.Retract();
            return left;
        }
        const int position = m_Scanner.PrevPosition();
        left = NewNode(type, left, (this->*operand)(), position);
    }
}

TAstNode* THqExpressionParser::ParseOr()
{
    return ParseLeftAssociative(&THqExpressionParser::ParseAnd, [](TTokenType t) { return t == TTokenType::ttOr; });
}

TAstNode* THqExpressionParser::ParseAnd()
{
    return ParseLeftAssociative(&THqExpressionParser::ParseEquality,
                                [](TTokenType t) { return t == TTokenType::ttAnd; });
}

TAstNode* THqExpressionParser::ParseEquality()
{
    return ParseLeftAssociative(&THqExpressionParser::ParseRelational,
                                [](TTokenType t) { return t == TTokenType::ttEqual || t == TTokenType::ttNotEqual; });
}

TAstNode* THqExpressionParser::ParseRelational()
{
    return ParseLeftAssociative(&THqExpressionParser::ParseAdditive, [](TTokenType t) {
        return t == TTokenType::ttGreater || t == TTokenType::ttLess || t == TTokenType::ttGreaterEqual ||
               t == TTokenType::ttLessEqual;
    });
}

TAstNode* THqExpressionParser::ParseAdditive()
{
    return ParseLeftAssociative(&THqExpressionParser::ParseMultiplicative,
                                [](TTokenType t) { return t == TTokenType::ttAdd || t == TTokenType::ttSubtract; });
}

TAstNode* THqExpressionParser::ParseMultiplicative()
{
    return ParseLeftAssociative(&THqExpressionParser::ParseUnary, [](TTokenType t) {
        return t == TTokenType::ttMultiple || t == TTokenType::ttdivision;
    });
}

TAstNode* THqExpressionParser::ParseUnary()
{
    // Recursing on not lets "not not x" nest. Anything else is put back and read as a primary.
    if (m_Scanner.Scan() != TTokenType::ttNot) {
        m_Scanner.Retract();
        return ParsePrimary();
    }
    const int position = m_Scanner.PrevPosition();
    Enter();
    TAstNode* operand = ParseUnary();
    Leave();
    // The not node is one deeper than its operand, so the depth limit is checked here before the
    // node is built.
    if (operand->Depth + 1 > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
    TAstNode* node = NewNode(TTokenType::ttNot, position);
    node->Kids.push_back(operand);
    node->Depth = operand->Depth + 1;
    return node;
}

TAstNode* THqExpressionParser::ParsePrimary()
{
    const TTokenType type = m_Scanner.Scan();
    const int position = m_Scanner.PrevPosition();
    switch (type) {
    case TTokenType::ttOpenBracket: {
        Enter();
        // A bracket yields its inner node with no node of its own; Enter and Leave bound its
        // nesting instead.
        TAstNode* inner = ParseOr();
        // For example, "(1+2" reaches the end where ')' should be, and the bracket error carries
        // no position.
        if (m_Scanner.Scan() != TTokenType::ttCloseBracket)
            throw FormulaError(QString::fromUtf16(kBracketMismatch));
        Leave();
        return inner;
    }
    case TTokenType::ttDigit: {
        TAstNode* node = NewNode(TTokenType::ttDigit, position);
        // Literals are converted while compiling, so a malformed or oversized number fails
        // Compile, not Execute.
        node->Value = FormulaValue::FromNumber(LiteralToDouble(m_Scanner.TokenSpan()));
        return node;
    }
    case TTokenType::ttFunction:
        return ParseFunctionCall();
    case TTokenType::ttVariant: {
        TAstNode* node = NewNode(TTokenType::ttVariant, position);
        // The variable's name is not stored; the node holds only the placeholder value.
        node->Value = FormulaValue::FromInteger(kVariablePlaceholder);
        return node;
    }
    default:
        // No operand here. The token stays for the caller, so that a stray ')' or ',' is reported where it stands
        // and "(1+)" keeps its bracket; the empty place fails when evaluated.
        m_Scanner.Retract();
        // A placeholder node with no operand. For example, "1+" compiles, and Execute then throws
        // the missing-operand error naming its position.
        return NewNode(TTokenType::ttEof, position);
    }
}

TAstNode* THqExpressionParser::ParseFunctionCall()
{
    // The call node's position is the identifier's start, and its name is the identifier as
    // written.
    TAstNode* call = NewNode(TTokenType::ttFunction, m_Scanner.PrevPosition());
    call->Name = m_Scanner.TokenText(TTokenType::ttFunction);
    // A name must be followed by '('; a bare identifier such as "pi" fails here.
    if (m_Scanner.Scan() != TTokenType::ttOpenBracket)
        throw FormulaError(QString::fromUtf16(kOpenBracketExpected));
    Enter();
    ParseArguments(call);
    Leave();
    int depth = 0;
    for (const TAstNode* kid : call->Kids)
        depth = std::max(depth, kid->Depth);
    if (depth + 1 > MaxDepth)
        throw FormulaError(QString::fromUtf16(kTooDeep));
    call->Depth = depth + 1;
    return call;
}

void THqExpressionParser::ParseArguments(TAstNode* call)
{
    for (;;) {
        // A ')' at once ends the list, so "f()" has no arguments.
        if (m_Scanner.Scan() == TTokenType::ttCloseBracket)
            return;
        m_Scanner.Retract();
        TAstNode* argument = ParseOr();
        call->Kids.push_back(argument);
        const TTokenType type = m_Scanner.Scan();
        if (type == TTokenType::ttComma)
            continue;
        // A call left open at the very end of the text is tolerated; anything else here is text out of place.
        if (type == TTokenType::ttCloseBracket || type == TTokenType::ttEof)
            return;
        // For example, "f(1 2)" fails at the 2, because after an argument only ',', ')' or the end
        // may follow.
        PositionError(m_Scanner.PrevPosition());
    }
}

FormulaValue THqExpressionParser::EvalNode(const TAstNode* node)
{
    switch (node->Op) {
    case TTokenType::ttDigit:
    case TTokenType::ttVariant:
        return node->Value;

    case TTokenType::ttAdd:
    case TTokenType::ttSubtract:
    case TTokenType::ttMultiple:
    case TTokenType::ttdivision: {
        // Both sides are evaluated before their kinds are checked, so an error inside the right
        // side shows even when the left side has the wrong kind.
        const FormulaValue left = EvalNode(node->Kids[0]);
        const FormulaValue right = EvalNode(node->Kids[1]);
        RequireNumbers(left, right, kArithmeticKinds);
        const double a = left.AsNumber();
        const double b = right.AsNumber();
        switch (node->Op) {
        case TTokenType::ttAdd:
            return CheckedNumber(a + b);
        case TTokenType::ttSubtract:
            return CheckedNumber(a - b);
        case TTokenType::ttMultiple:
            return CheckedNumber(a * b);
        default:
            // Division by zero is reported explicitly, so 1/0 and 0/0 never reach CheckedNumber's
            // overflow message.
            if (b == 0.0)
                throw FormulaError(QString::fromUtf16(kDivisionByZero));
            return CheckedNumber(a / b);
        }
    }

    case TTokenType::ttGreater:
    case TTokenType::ttLess:
    case TTokenType::ttGreaterEqual:
    case TTokenType::ttLessEqual: {
        const FormulaValue left = EvalNode(node->Kids[0]);
        const FormulaValue right = EvalNode(node->Kids[1]);
        RequireNumbers(left, right, kRelationalKinds);
        const double a = left.AsNumber();
        const double b = right.AsNumber();
        switch (node->Op) {
        case TTokenType::ttGreater:
            return FormulaValue::FromBoolean(a > b);
        case TTokenType::ttLess:
            return FormulaValue::FromBoolean(a < b);
        case TTokenType::ttGreaterEqual:
            return FormulaValue::FromBoolean(a >= b);
        default:
            return FormulaValue::FromBoolean(a <= b);
        }
    }

    case TTokenType::ttEqual:
    case TTokenType::ttNotEqual: {
        const FormulaValue left = EvalNode(node->Kids[0]);
        const FormulaValue right = EvalNode(node->Kids[1]);
        bool equal = false;
        // Two truth values compare with each other; otherwise both sides must be numeric. An
        // Integer and a Number with the same value are equal here, so {$x}=123 is true.
        if (left.IsBoolean() && right.IsBoolean()) {
            equal = left.AsBoolean() == right.AsBoolean();
        } else {
            RequireNumbers(left, right, kEqualityKinds);
            equal = left.AsNumber() == right.AsNumber();
        }
        return FormulaValue::FromBoolean(node->Op == TTokenType::ttEqual ? equal : !equal);
    }

    case TTokenType::ttAnd:
    case TTokenType::ttOr: {
        // Both sides always run (no short-circuit): a message from the right side appears either way.
        const FormulaValue left = EvalNode(node->Kids[0]);
        const FormulaValue right = EvalNode(node->Kids[1]);
        RequireBooleans(left, right);
        return FormulaValue::FromBoolean(node->Op == TTokenType::ttAnd ? left.AsBoolean() && right.AsBoolean()
                                                                       : left.AsBoolean() || right.AsBoolean());
    }

    case TTokenType::ttNot: {
        const FormulaValue operand = EvalNode(node->Kids[0]);
        // Passing the operand twice reuses the two-sided checks for this single operand.
        RequireBooleans(operand, operand);
        return FormulaValue::FromBoolean(!operand.AsBoolean());
    }

    case TTokenType::ttFunction: {
        // Only ifthen is known, matched in any case. Any other name shows a message and yields
        // Empty, which every operator then rejects with kEmptyValue.
        if (node->Name.compare(QLatin1String("ifthen"), Qt::CaseInsensitive) != 0) {
            m_Services.ShowMessage(QStringLiteral(u"函数") + node->Name.toLower() + QStringLiteral(u"未定义！"));
            return FormulaValue();
        }
        // Arguments are checked only when they are reached. For example, "ifthen(1=1, 5)" returns
        // 5, and the missing third argument fails only when the condition is false.
        auto argument = [node](size_t index) {
            if (index >= node->Kids.size())
                throw FormulaError(QStringLiteral(u"函数ifthen缺少第") + QString::number(index + 1) +
                                   QStringLiteral(u"个参数！"));
            return node->Kids[index];
        };
        const FormulaValue condition = EvalNode(argument(0));
        if (condition.IsEmpty())
            throw FormulaError(QString::fromUtf16(kEmptyValue));
        // A numeric condition is true when it is nonzero. For example, ifthen(2, 10, 20) gives 10.
        const bool taken = condition.IsBoolean() ? condition.AsBoolean() : condition.AsNumber() != 0.0;
        return EvalNode(argument(taken ? 1 : 2));
    }

    case TTokenType::ttEof:

        // A placeholder at the root of a text made only of blanks and the end mark is reported as
        // an empty text, not as a missing operand.
        if (node == m_Root && std::all_of(m_Scanner.Expression().cbegin(), m_Scanner.Expression().cend(),
                                          [](QChar c) { return IsBlank(c) || c == THqScanner::EndMark; }))
            throw FormulaError(QString::fromUtf16(kEmptyText));
        throw FormulaError(QStringLiteral(u"缺少运算数！在第") + QString::number(node->Position) +
                           QStringLiteral(u"个字符附近。"));

    default:
        break;
    }
    // A node whose Op matches none of the cases above ends here with kNotCompiled.
    throw FormulaError(QString::fromUtf16(kNotCompiled));
}
