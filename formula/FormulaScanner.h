#pragma once

#include <QString>
#include <QStringView>

class UiServices;

// Token kinds; the order is fixed (operator groups are ranges of it).
enum class TokenKind {
    Add,          // +
    Minus,        // reserved, never produced
    Subtract,     // - as the subtraction operator
    Multiply,     // *
    Divide,       // /
    Greater,      // >
    Less,         // <
    GreaterEqual, // >=
    LessEqual,    // <=
    Equal,        // =
    NotEqual,     // <>
    And,          // keyword and
    Or,           // keyword or
    Not,          // keyword not
    Function,     // identifier; every identifier is a function name
    OpenBracket,  // (
    CloseBracket, // )
    Comma,        // ,
    Variable,     // variable reference {$name}
    Number,       // number literal, possibly negative
    End,          // end of the text
    Slot,         // a slot character standing for a number given at evaluation, possibly negated (see EnableSlots)
};

struct Token
{
    TokenKind kind = TokenKind::End;
    // Number: the literal as written (a negative one without its spaces); Function: the identifier as written;
    // Variable: the name inside the braces. Empty for the other kinds.
    QString text;
};

// Cuts one text into tokens, one per GetNextToken. The text is expected to end with the end mark U+00FF (the parser
// appends it); reading past the end of the text also counts as the end. Positions are 1-based.
class FormulaScanner
{
public:
    explicit FormulaScanner(UiServices& services);

    static constexpr QChar EndMark = QChar(0x00FF);
    // Blanks between tokens: TAB, LF, CR and space.
    static bool IsBlank(QChar c);
    // The message of an error at a 1-based position of a formula text.
    static QString ErrorAt(const QString& text, int position);

    const QString& Expression() const { return m_expression; }
    // Replaces the text as given (no end mark is added) and resets the position.
    void SetExpression(QString text);
    const Token& CurrentToken() const { return m_currentToken; }

    // Throws SilentAbort after showing the scanner error message (or FormulaError, see ThrowErrors).
    Token GetNextToken();
    // Instead of showing its message, a scanner error throws FormulaError with the message and the position, for
    // callers that name the formula in their own message.
    void ThrowErrors(bool on) { m_throwErrors = on; }
    // The characters SlotChar(0) .. SlotChar(count - 1) become Slot tokens, each an operand that behaves like a number
    // literal; a '-' that would sign a literal, followed by blanks and a slot character, makes a negated Slot token.
    // 0 (the default) turns slots off.
    void EnableSlots(int count) { m_slotCount = count; }
    static constexpr QChar SlotChar(int index) { return QChar(char16_t(0xE000 + index)); }
    static constexpr int MaxSlots = 8;
    // The slot of the last Slot token, and whether it is negated.
    int TokenSlot() const { return m_tokenSlot; }
    bool TokenSlotNegated() const { return m_tokenSlotNegated; }
    // Back to the start of the text.
    void Reset();
    // Takes back the last token; a second Retract without GetNextToken between changes nothing.
    void Retract();
    void IncPosition() { ++m_position; }

    int Position() const { return m_position; }
    int PrevPosition() const { return m_prevPosition; }

private:
    friend class FormulaParser;

    // One token without building its name: the parser reads literals straight from the text. The token's text is
    // the span m_tokenStart/m_tokenLength.
    TokenKind Scan();
    QStringView TokenSpan() const;
    // The text of the last scanned token.
    QString TokenText(TokenKind type) const;
    QChar CharAt(int position) const { return position >= 1 && position <= m_length ? m_chars[position - 1] : EndMark; }
    bool AtEnd(int position) const;
    void SkipBlanks();
    TokenKind ScanNumber();
    TokenKind ScanNegativeNumber();
    TokenKind ScanIdentifier();
    TokenKind ScanVariable();
    [[noreturn]] void ScanError();
    int SlotAt(int position) const;

    UiServices& m_services;
    bool m_throwErrors = false;
    QString m_expression;
    const QChar* m_chars = nullptr; // m_expression's characters, read without bounds checks in the hot loop
    int m_length = 0;
    int m_position = 1;
    int m_prevPosition = 1;
    Token m_currentToken;
    int m_tokenStart = 1;
    int m_tokenLength = 0;
    // Whether the last token (and the one before it, for Retract) ends an operand; a '-' after one subtracts.
    bool m_afterOperand = false;
    bool m_afterOperandBefore = false;
    bool m_canRetract = false;
    int m_slotCount = 0;
    int m_tokenSlot = 0;
    bool m_tokenSlotNegated = false;
};
