#pragma once

// The formula language: numbers, + - * /, six comparisons, and/or/not, parentheses and the one function ifthen.
// Callers substitute the experiment's numbers into the text beforehand, so there is no variable table. A caller
// that evaluates one text for many sets of numbers may instead compile it once with slot characters where the numbers
// go (EnableSlots) and give the numbers before each Execute (SetSlotValues).
//
// Typical use, one parser per group of evaluations:
//     FormulaParser parser(services);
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
//     Where one place of the text is to blame, FormulaError::Position() gives it.
//   - Calling an unknown function shows "函数<name>未定义！" and yields an empty value; evaluation goes on.
// All formula messages are Chinese in both interface languages; they never pass through the dictionary.

#include "formula/FormulaScanner.h"
#include "formula/FormulaValue.h"

#include <QString>

#include <memory>
#include <vector>

class UiServices;

// One node of the syntax tree. The parser owns every node; they stay valid until the next Compile or the parser's
// destruction.
//   binary operators (Add .. NotEqual, And, Or): children = left, right
//   Not: children = operand
//   Function: children = arguments (0 or more), name = function name as written
//   Number: value = the number; Variable: value = the integer 123
//   Slot: slot = which of the values given to SetSlotValues, negated = whether its negation
//   End: an empty place where an operand was missing; evaluating it is an error
struct SyntaxNode
{
    TokenKind op = TokenKind::End;
    FormulaValue value;
    QString name;
    std::vector<SyntaxNode*> children;
    int position = 0; // 1-based position in the text where the node's token began
    int depth = 1;    // height of the subtree below and including this node
    int slot = 0;
    bool negated = false;
};

// Compiles one text into a syntax tree and evaluates it. Not copyable.
class FormulaParser
{
public:
    // Deepest tree (and deepest nesting of brackets, not and calls) a text may have.
    static constexpr int MaxDepth = 256;

    explicit FormulaParser(UiServices& services);
    virtual ~FormulaParser();
    FormulaParser(const FormulaParser&) = delete;
    FormulaParser& operator=(const FormulaParser&) = delete;

    // The text without the end mark.
    QString Expression() const;
    // Takes a new text and rewinds the scanner; does not parse. Never throws.
    void SetExpression(const QString& value);
    // Scanner errors throw FormulaError (with their position) instead of showing their message and aborting.
    void ThrowScanErrors(bool on) { m_scanner.ThrowErrors(on); }
    // Compiles FormulaScanner::SlotChar(0 .. count - 1) as slots (see FormulaScanner::EnableSlots).
    void EnableSlots(int count) { m_scanner.EnableSlots(count); }
    // The numbers of the slots for the next Execute calls; the array must outlive them.
    void SetSlotValues(const double* values) { m_slotValues = values; }
    // Replaces the tree with the tree of the current text. Throws SilentAbort (after showing the message) on a scanner
    // error and FormulaError on any other compile error; the tree is empty afterwards in both cases.
    void Compile();
    // Evaluates the tree, any number of times. Throws FormulaError on an evaluation error (also when nothing was
    // compiled). Shows "函数<name>未定义！" for an unknown function and goes on with an empty value.
    FormulaValue Execute();

    // The compiled tree, or nullptr.
    const SyntaxNode* Root() const { return m_root; }

private:
    SyntaxNode* ParseLeftAssociative(SyntaxNode* (FormulaParser::*operand)(), bool (*isOperator)(TokenKind));
    SyntaxNode* ParseOr();
    SyntaxNode* ParseAnd();
    SyntaxNode* ParseEquality();
    SyntaxNode* ParseRelational();
    SyntaxNode* ParseAdditive();
    SyntaxNode* ParseMultiplicative();
    SyntaxNode* ParseUnary();
    SyntaxNode* ParsePrimary();
    SyntaxNode* ParseFunctionCall();
    void ParseArguments(SyntaxNode* call);
    SyntaxNode* NewNode(TokenKind op, int position);
    SyntaxNode* NewNode(TokenKind op, SyntaxNode* left, SyntaxNode* right, int position);
    void FreeTree();
    void Enter();
    void Leave() { --m_nesting; }
    [[noreturn]] void PositionError(int position) const;
    FormulaValue EvalNode(const SyntaxNode* node);

    UiServices& m_services;
    FormulaScanner m_scanner;
    SyntaxNode* m_root = nullptr;
    // Nodes are kept and reused across compiles; m_usedNodes of them belong to the current tree.
    std::vector<std::unique_ptr<SyntaxNode>> m_nodes;
    size_t m_usedNodes = 0;
    int m_nesting = 0;
    const double* m_slotValues = nullptr;
};
