#pragma once

// The formula language: numbers, + - * /, six comparisons, and/or/not, parentheses and the one function ifthen.
// Callers substitute the experiment's numbers into the text beforehand, so there is no variable table.
//
// Typical use, one parser per group of evaluations:
//     THqExpressionParser parser(services);
//     parser.SetExpression(text);
//     parser.Compile();
//     FormulaValue value = parser.Execute();
//
// Errors:
//   - A character the language does not know (or a broken {$name}) is a scanner error: the message
//     "表达式<text>出错！在第<n>个字符附近。" is shown through UiServices::ShowMessage, then SilentAbort is thrown.
//   - Compile errors ("括号没有匹配！", "函数调用， 期望出现左括号。", an unconvertible literal, text left over
//     after the expression, nesting too deep) and evaluation errors (division by zero, overflow, a missing operand,
//     values of the wrong kind) throw FormulaError; the caller decides whether to show FormulaError::Message().
//   - Calling an unknown function shows "函数<name>未定义！" and yields an empty value; evaluation goes on.
// All formula messages are Chinese in both interface languages; they never pass through the dictionary.

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

class UiServices;

// Token kinds; the order is fixed (operator groups are ranges of it).
enum class TTokenType {
    ttAdd,          // +
    ttMinus,        // reserved, never produced
    ttSubtract,     // - as the subtraction operator
    ttMultiple,     // *
    ttdivision,     // /
    ttGreater,      // >
    ttLess,         // <
    ttGreaterEqual, // >=
    ttLessEqual,    // <=
    ttEqual,        // =
    ttNotEqual,     // <>
    ttAnd,          // keyword and
    ttOr,           // keyword or
    ttNot,          // keyword not
    ttFunction,     // identifier; every identifier is a function name
    ttOpenBracket,  // (
    ttCloseBracket, // )
    ttComma,        // ,
    ttVariant,      // variable reference {$name}
    ttDigit,        // number literal, possibly negative
    ttEof,          // end of the text
};

struct TToken
{
    TTokenType TokenType = TTokenType::ttEof;
    // ttDigit: the literal as written (a negative one without its spaces); ttFunction: the identifier as written;
    // ttVariant: the name inside the braces. Empty for the other kinds.
    QString TokenName;
};

// The value of a formula. Arithmetic gives numbers, comparisons and and/or/not give truth values; the integer kind
// only comes from a variable reference (always 123) and the empty kind only from a call of an unknown function.
class FormulaValue
{
public:
    enum class Kind { Empty, Number, Boolean, Integer };

    FormulaValue() = default; // empty
    static FormulaValue FromNumber(double value);
    static FormulaValue FromBoolean(bool value);
    static FormulaValue FromInteger(int value);

    Kind GetKind() const { return m_Kind; }
    bool IsEmpty() const { return m_Kind == Kind::Empty; }
    bool IsNumber() const { return m_Kind == Kind::Number; }
    bool IsBoolean() const { return m_Kind == Kind::Boolean; }
    bool IsInteger() const { return m_Kind == Kind::Integer; }

    // The number of a Number or Integer value; 0 for the other kinds.
    double AsNumber() const;
    // The truth value of a Boolean value; false for the other kinds.
    bool AsBoolean() const { return m_Kind == Kind::Boolean && m_Bool; }

    // Text form: a number in general format with up to 15 significant digits and '.' as the decimal point
    // ("0.363636363636364", "2", "1E20"), a truth value as "True"/"False", an empty value as "".
    QString ToText() const;
    // The text form of one number, as ToText gives it.
    static QString NumberText(double value);

    bool operator==(const FormulaValue& other) const;
    bool operator!=(const FormulaValue& other) const { return !(*this == other); }

private:
    Kind m_Kind = Kind::Empty;
    bool m_Bool = false;
    int m_Int = 0;
    double m_Number = 0.0;
};

// A compile or evaluation error of a formula. what() is the message in UTF-8.
class FormulaError : public std::runtime_error
{
public:
    explicit FormulaError(const QString& message);
    QString Message() const { return m_Message; }

private:
    QString m_Message;
};

// One node of the syntax tree. The parser owns every node; they stay valid until the next Compile or the parser's
// destruction.
//   binary operators (ttAdd .. ttNotEqual, ttAnd, ttOr): Kids = left, right
//   ttNot: Kids = operand
//   ttFunction: Kids = arguments (0 or more), Name = function name as written
//   ttDigit: Value = the number; ttVariant: Value = the integer 123
//   ttEof: an empty place where an operand was missing; evaluating it is an error
struct TAstNode
{
    TTokenType Op = TTokenType::ttEof;
    FormulaValue Value;
    QString Name;
    std::vector<TAstNode*> Kids;
    int Position = 0; // 1-based position in the text where the node's token began
    int Depth = 1;    // height of the subtree below and including this node
};
using PAstNode = TAstNode*;

// Cuts one text into tokens, one per GetNextToken. The text is expected to end with the end mark U+00FF (the parser
// appends it); reading past the end of the text also counts as the end. Positions are 1-based.
class THqScanner
{
public:
    explicit THqScanner(UiServices& services);

    static constexpr QChar EndMark = QChar(0x00FF);

    const QString& Expression() const { return FExpression; }
    // Replaces the text as given (no end mark is added) and resets the position.
    void SetExpression(QString text);
    const TToken& CurrentToken() const { return FCurrentToken; }

    // Throws SilentAbort after showing the scanner error message.
    TToken GetNextToken();
    // Back to the start of the text.
    void Reset();
    // Takes back the last token; a second Retract without GetNextToken between changes nothing.
    void Retract();
    void IncPosition() { ++m_Position; }

    int Position() const { return m_Position; }
    int PrevPosition() const { return m_PrevPosition; }

private:
    friend class THqExpressionParser;

    // One token without building its name: the parser reads literals straight from the text. The token's text is
    // the span m_TokenStart/m_TokenLength.
    TTokenType Scan();
    QStringView TokenSpan() const;
    // TokenName of the last scanned token.
    QString TokenText(TTokenType type) const;
    QChar CharAt(int position) const { return position >= 1 && position <= m_Length ? m_Chars[position - 1] : EndMark; }
    bool AtEnd(int position) const;
    void SkipBlanks();
    TTokenType ScanNumber();
    TTokenType ScanNegativeNumber();
    TTokenType ScanIdentifier();
    TTokenType ScanVariable();
    [[noreturn]] void ScanError();

    UiServices& m_Services;
    QString FExpression;
    const QChar* m_Chars = nullptr; // FExpression's characters, read without bounds checks in the hot loop
    int m_Length = 0;
    int m_Position = 1;
    int m_PrevPosition = 1;
    TToken FCurrentToken;
    int m_TokenStart = 1;
    int m_TokenLength = 0;
    // Whether the last token (and the one before it, for Retract) ends an operand; a '-' after one subtracts.
    bool m_AfterOperand = false;
    bool m_AfterOperandBefore = false;
    bool m_CanRetract = false;
};

// Compiles one text into a syntax tree and evaluates it. Not copyable.
class THqExpressionParser
{
public:
    // Deepest tree (and deepest nesting of brackets, not and calls) a text may have.
    static constexpr int MaxDepth = 256;

    explicit THqExpressionParser(UiServices& services);
    virtual ~THqExpressionParser();
    THqExpressionParser(const THqExpressionParser&) = delete;
    THqExpressionParser& operator=(const THqExpressionParser&) = delete;

    // The text without the end mark.
    QString Expression() const;
    // Takes a new text and rewinds the scanner; does not parse. Never throws.
    void SetExpression(const QString& value);
    // Replaces the tree with the tree of the current text. Throws SilentAbort (after showing the message) on a scanner
    // error and FormulaError on any other compile error; the tree is empty afterwards in both cases.
    void Compile();
    // Evaluates the tree, any number of times. Throws FormulaError on an evaluation error (also when nothing was
    // compiled). Shows "函数<name>未定义！" for an unknown function and goes on with an empty value.
    FormulaValue Execute();

    // The compiled tree, or nullptr.
    const TAstNode* Root() const { return m_Root; }

private:
    TAstNode* ParseLeftAssociative(TAstNode* (THqExpressionParser::*operand)(), bool (*isOperator)(TTokenType));
    TAstNode* ParseOr();
    TAstNode* ParseAnd();
    TAstNode* ParseEquality();
    TAstNode* ParseRelational();
    TAstNode* ParseAdditive();
    TAstNode* ParseMultiplicative();
    TAstNode* ParseUnary();
    TAstNode* ParsePrimary();
    TAstNode* ParseFunctionCall();
    void ParseArguments(TAstNode* call);
    TAstNode* NewNode(TTokenType op, int position);
    TAstNode* NewNode(TTokenType op, TAstNode* left, TAstNode* right, int position);
    void FreeTree();
    void Enter();
    void Leave() { --m_Nesting; }
    [[noreturn]] void PositionError(int position) const;
    FormulaValue EvalNode(const TAstNode* node);

    UiServices& m_Services;
    THqScanner m_Scanner;
    TAstNode* m_Root = nullptr;
    // Nodes are kept and reused across compiles; m_UsedNodes of them belong to the current tree.
    std::vector<std::unique_ptr<TAstNode>> m_Nodes;
    size_t m_UsedNodes = 0;
    int m_Nesting = 0;
};
