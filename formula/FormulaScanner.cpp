/*
 * Splits a formula text into tokens on demand. Scan reads one token from the current 1-based
 * position and remembers where it began, so that the parser can step back one token with Retract.
 * Whether '-' subtracts or starts a negative literal depends on whether the previous token was an
 * operand; Retract restores that flag too. Number, function and variable tokens are kept as a
 * start and length into the text and are read through TokenSpan and TokenText. Slot characters
 * become Slot tokens with an index and a sign. An unknown character either throws FormulaError or
 * shows a message and throws SilentAbort.
 */
#include "formula/FormulaScanner.h"

#include "formula/FormulaValue.h"

#include "base/SilentAbort.h"
#include "base/UiServices.h"

namespace {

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

char16_t AsciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

bool IsOperand(TokenKind type)
{
    // A ')' counts as an operand, so in "(1)-2" the '-' subtracts.
    return type == TokenKind::Number || type == TokenKind::Slot || type == TokenKind::Variable ||
           type == TokenKind::CloseBracket;
}

} // namespace

bool FormulaScanner::IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 9 || u == 10 || u == 13 || u == 32;
}

QString FormulaScanner::ErrorAt(const QString& text, int position)
{
    return QStringLiteral(u"表达式") + text + QStringLiteral(u"出错！在第") + QString::number(position) +
           QStringLiteral(u"个字符附近。");
}

// ---------------------------------------------------------------------------------------------------------------
// FormulaScanner

FormulaScanner::FormulaScanner(UiServices& services) : m_services(services) {}

void FormulaScanner::SetExpression(QString text)
{
    m_expression = std::move(text);
    m_chars = m_expression.constData();
    // The length is held as an int, capped at the int maximum for longer texts. Positions are
    // 1-based throughout, so position p is m_chars[p - 1].
    m_length = int(std::min<qsizetype>(m_expression.size(), std::numeric_limits<int>::max()));
    Reset();
}

void FormulaScanner::Reset()
{
    m_position = 1;
    m_prevPosition = 1;
    m_afterOperand = false;
    m_afterOperandBefore = false;
    m_canRetract = false;
}

void FormulaScanner::Retract()
{
    if (!m_canRetract)
        return;
    // Only one step back is possible: m_canRetract is cleared here, so a second Retract without a
    // Scan in between does nothing.
    m_position = m_prevPosition;
    m_afterOperand = m_afterOperandBefore;
    m_canRetract = false;
}

// The end mark only ends the text as its last character; elsewhere it is a character like any other unknown one,
// so that nothing the user typed after it can be ignored silently.
bool FormulaScanner::AtEnd(int position) const
{
    return position > m_length || (position == m_length && m_chars[position - 1] == EndMark);
}

int FormulaScanner::SlotAt(int position) const
{
    // Slot characters form a consecutive run starting at SlotChar(0); any offset below zero or at
    // least the enabled count is not a slot.
    const int index = CharAt(position).unicode() - SlotChar(0).unicode();
    return index >= 0 && index < m_slotCount ? index : -1;
}

void FormulaScanner::SkipBlanks()
{
    while (IsBlank(CharAt(m_position)))
        ++m_position;
}

Token FormulaScanner::GetNextToken()
{
    Token token;
    // The token is also kept as m_currentToken. Its text is empty for kinds that carry none (see
    // TokenText).
    token.kind = Scan();
    token.text = TokenText(token.kind);
    m_currentToken = token;
    return token;
}

QStringView FormulaScanner::TokenSpan() const
{
    // m_tokenStart is 1-based, hence the -1 into the 0-based string.
    return QStringView(m_expression).mid(m_tokenStart - 1, m_tokenLength);
}

QString FormulaScanner::TokenText(TokenKind type) const
{
    switch (type) {
    case TokenKind::Number: {
        QString text = TokenSpan().toString();
        // Spaces between a negative literal's sign and its digits are removed, so "-  5" has the
        // text "-5".
        text.remove(QChar(u' '));
        return text;
    }
    case TokenKind::Function:
    case TokenKind::Variable:
        return TokenSpan().toString();
    default:
        return QString();
    }
}

TokenKind FormulaScanner::Scan()
{
    SkipBlanks();
    // The token's start is taken after the blanks, so error positions point at the token itself.
    m_prevPosition = m_position;
    TokenKind type = TokenKind::End;
    const QChar c = CharAt(m_position);
    auto single = [&](TokenKind kind, int length) {
        type = kind;
        m_position += length;
    };
    switch (c.unicode()) {
    case u'(':
        single(TokenKind::OpenBracket, 1);
        break;
    case u')':
        single(TokenKind::CloseBracket, 1);
        break;
    case u'*':
        single(TokenKind::Multiply, 1);
        break;
    case u'+':
        single(TokenKind::Add, 1);
        break;
    case u',':
        single(TokenKind::Comma, 1);
        break;
    case u'/':
        single(TokenKind::Divide, 1);
        break;
    case u'=':
        single(TokenKind::Equal, 1);
        break;
    case u'<': {
        // The two-character forms "<=" and "<>" are tried before the single '<'.
        const char16_t next = CharAt(m_position + 1).unicode();
        if (next == u'=')
            single(TokenKind::LessEqual, 2);
        else if (next == u'>')
            single(TokenKind::NotEqual, 2);
        else
            single(TokenKind::Less, 1);
        break;
    }
    case u'>':
        if (CharAt(m_position + 1).unicode() == u'=')
            single(TokenKind::GreaterEqual, 2);
        else
            single(TokenKind::Greater, 1);
        break;
    case u'-':
        // After an operand (whatever blanks stand between) '-' subtracts; anywhere else it signs a literal.
        if (m_afterOperand)
            single(TokenKind::Subtract, 1);
        else
            type = ScanNegativeNumber();
        break;
    case u'{':
        ++m_position;
        type = ScanVariable();
        break;
    default:
        if (IsDigit(c)) {
            type = ScanNumber();
        } else if (IsAsciiLetter(c)) {
            // The keywords or, and and not are matched on their letters alone, in any case, before
            // an identifier is tried.
            const char16_t first = AsciiLower(c);
            const char16_t second = AsciiLower(CharAt(m_position + 1));
            if (first == u'o' && second == u'r')
                single(TokenKind::Or, 2);
            else if (first == u'a' && second == u'n' && AsciiLower(CharAt(m_position + 2)) == u'd')
                single(TokenKind::And, 3);
            else if (first == u'n' && second == u'o' && AsciiLower(CharAt(m_position + 2)) == u't')
                single(TokenKind::Not, 3);
            else
                type = ScanIdentifier();
        } else if (const int slot = SlotAt(m_position); slot >= 0) {
            m_tokenSlot = slot;
            m_tokenSlotNegated = false;
            single(TokenKind::Slot, 1);
        } else if (AtEnd(m_position)) {
            type = TokenKind::End;
        } else {
            ScanError();
        }
    }
    // The previous flag is saved so that Retract can restore it together with the position.
    m_afterOperandBefore = m_afterOperand;
    m_afterOperand = IsOperand(type);
    m_canRetract = true;
    return type;
}

TokenKind FormulaScanner::ScanNumber()
{
    const int start = m_position;
    // A literal is digits, optionally followed by '.' and more digits; it never begins with '.'.
    while (IsDigit(CharAt(m_position)))
        ++m_position;
    if (CharAt(m_position).unicode() == u'.') {
        ++m_position;
        while (IsDigit(CharAt(m_position)))
            ++m_position;
    }
    m_tokenStart = start;
    m_tokenLength = m_position - start;
    return TokenKind::Number;
}

TokenKind FormulaScanner::ScanNegativeNumber()
{
    const int start = m_position;
    ++m_position;
    SkipBlanks();
    // A literal keeps only spaces between its sign and its digits (a tab or a line break there leaves no number), so
    // only then does a slot stand for such a literal's digits.
    bool onlySpaces = true;
    // For example, '-', a space and a slot character make a negated slot. '-', a tab and the same
    // character make a literal of just the sign and the tab, which LiteralToDouble rejects.
    for (int i = start + 1; i < m_position; ++i)
        onlySpaces = onlySpaces && CharAt(i).unicode() == u' ';
    if (const int slot = SlotAt(m_position); slot >= 0 && onlySpaces) {
        m_tokenSlot = slot;
        m_tokenSlotNegated = true;
        ++m_position;
        return TokenKind::Slot;
    }
    const int digitsStart = m_position;
    while (IsDigit(CharAt(m_position)))
        ++m_position;
    // A '.' only continues digits: "-.5" is no literal, like ".5".
    if (m_position > digitsStart && CharAt(m_position).unicode() == u'.') {
        ++m_position;
        while (IsDigit(CharAt(m_position)))
            ++m_position;
    }
    m_tokenStart = start;
    // The token spans from the '-' through the last digit, spaces included; TokenText and
    // LiteralToDouble drop those spaces.
    m_tokenLength = m_position - start;
    return TokenKind::Number;
}

TokenKind FormulaScanner::ScanIdentifier()
{
    const int start = m_position;
    // The first character is already known to be a letter. Every identifier becomes a Function
    // token, and the parser then requires a '(' after it.
    ++m_position;
    while (IsIdentifierChar(CharAt(m_position)))
        ++m_position;
    m_tokenStart = start;
    m_tokenLength = m_position - start;
    return TokenKind::Function;
}

TokenKind FormulaScanner::ScanVariable()
{
    // This reads "{$ name }" from just after the '{'. Blanks are allowed after '$' and before '}',
    // the name must start with a letter or '_', and the token span covers only the name.
    if (CharAt(m_position).unicode() != u'$')
        ScanError();
    ++m_position;
    SkipBlanks();
    const QChar first = CharAt(m_position);
    if (!IsAsciiLetter(first) && first.unicode() != u'_')
        ScanError();
    const int start = m_position;
    ++m_position;
    while (IsIdentifierChar(CharAt(m_position)))
        ++m_position;
    m_tokenStart = start;
    m_tokenLength = m_position - start;
    SkipBlanks();
    if (CharAt(m_position).unicode() != u'}')
        ScanError();
    ++m_position;
    return TokenKind::Variable;
}

void FormulaScanner::ScanError()
{
    QString text = m_expression;
    // The end mark is stripped so the message shows the text as written; m_position is where
    // scanning stopped.
    if (!text.isEmpty() && text.back() == EndMark)
        text.chop(1);
    // With throwing switched on, the caller receives the message and position in the exception;
    // otherwise the message is shown here first and SilentAbort follows.
    if (m_throwErrors)
        throw FormulaError(ErrorAt(text, m_position), m_position, QStringLiteral(u"无法识别的字符！"));
    m_services.ShowMessage(ErrorAt(text, m_position));
    throw SilentAbort();
}
