/*
 * Tests FormulaScanner directly, on text that already carries the end mark, the form in which the
 * parser hands text to its scanner. Calls to GetNextToken produce tokens one after another.
 * Position reports a 1-based character index (Reset returns it to 1). Retract steps back over the
 * most recent token only. The parameterized cases cover token kinds and how '-' is read. The error
 * cases go through the parser, to check the message shown and the SilentAbort that follows.
 */
#include "FormulaTesting.h"

#include "base/SilentAbort.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const char* KindName(TokenKind type)
{
    // The test's own labels, in TokenKind declaration order and indexed by the enum value. Digit
    // labels numbers, Variant labels variables and Eof labels the end.
    static const char* const names[] = {"Add",      "Minus", "Subtract", "Multiple", "Division", "Greater", "Less",
                                        "GE",       "LE",    "Equal",    "NotEqual", "And",      "Or",      "Not",
                                        "Function", "Open",  "Close",    "Comma",    "Variant",  "Digit",   "Eof"};
    return names[static_cast<int>(type)];
}

// "Digit:1 Add Digit:2 Eof": every token up to and including the first end.
QString ScanAll(ScriptedServices& services, const char* utf8)
{
    FormulaScanner scanner(services);
    scanner.SetExpression(WithEndMark(utf8));
    QStringList parts;
    // The cap of 100 tokens ends the loop even if the scanner never returns End.
    for (int i = 0; i < 100; ++i) {
        const Token token = scanner.GetNextToken();
        QString part = QString::fromLatin1(KindName(token.kind));
        // Only tokens that carry text (numbers, function names, variable names) show it after a
        // colon.
        if (!token.text.isEmpty())
            part += QLatin1Char(':') + token.text;
        parts << part;
        if (token.kind == TokenKind::End)
            break;
    }
    return parts.join(QLatin1Char(' '));
}

struct TokenCase
{
    const char* text;
    const char* tokens;
};

class ScannerTokens : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(ScannerTokens, CutsTextIntoTokens)
{
    ScriptedServices services;
    EXPECT_EQ(ScanAll(services, GetParam().text), U(GetParam().tokens));
    EXPECT_TRUE(services.messages.isEmpty());
}

// Operators take the longest match, so "<>=" is "<>" followed by "=". Keywords are recognised by
// their leading letters in any case, even inside a longer word, so "order" splits into Or and
// Function:der. Inside "{$ ... }" blanks around the name are skipped.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScannerTokens,
    ::testing::Values(TokenCase{"1+2", "Digit:1 Add Digit:2 Eof"},
                      TokenCase{"( ) , * / + = > <", "Open Close Comma Multiple Division Add Equal Greater Less Eof"},
                      TokenCase{"<> <= >= < =", "NotEqual LE GE Less Equal Eof"},
                      TokenCase{"<>=", "NotEqual Equal Eof"},
                      TokenCase{"12 0.5 3. 007.250", "Digit:12 Digit:0.5 Digit:3. Digit:007.250 Eof"},
                      // keywords by their letters alone, in any case
                      TokenCase{"and AND And Or oR NOT nOt", "And And And Or Or Not Not Eof"},
                      TokenCase{"order nothing andy", "Or Function:der Not Function:hing And Function:y Eof"},
                      TokenCase{"ifthen IFTHEN IfThen", "Function:ifthen Function:IFTHEN Function:IfThen Eof"},
                      TokenCase{"a_1b(x2", "Function:a_1b Open Function:x2 Eof"},
                      TokenCase{"{$ x1 } {$_a}{$B_2}", "Variant:x1 Variant:_a Variant:B_2 Eof"},
                      TokenCase{"\t\r\n 1 \t", "Digit:1 Eof"}, TokenCase{"", "Eof"}, TokenCase{"    ", "Eof"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// '-' begins a negative literal unless it follows an operand: a number, a variable or a close
// bracket. Spaces after such a minus are dropped, while a tab stays in the literal. Digits are not
// required, so "-(" yields the literal "-", which the parser later rejects.
INSTANTIATE_TEST_SUITE_P(
    MinusSign, ScannerTokens,
    ::testing::Values(TokenCase{"0.5-0.3", "Digit:0.5 Subtract Digit:0.3 Eof"},
                      TokenCase{"-0.05<0.2", "Digit:-0.05 Less Digit:0.2 Eof"},
                      TokenCase{"2*- 3", "Digit:2 Multiple Digit:-3 Eof"},
                      TokenCase{"1,-2", "Digit:1 Comma Digit:-2 Eof"}, TokenCase{"(-1)", "Open Digit:-1 Close Eof"},
                      TokenCase{"not -1", "Not Digit:-1 Eof"}, TokenCase{"1--1", "Digit:1 Subtract Digit:-1 Eof"},
                      // after an operand '-' subtracts, whatever blanks stand between
                      TokenCase{"(1+2)-3", "Open Digit:1 Add Digit:2 Close Subtract Digit:3 Eof"},
                      TokenCase{"1 - 2", "Digit:1 Subtract Digit:2 Eof"},
                      TokenCase{"{$x} -1", "Variant:x Subtract Digit:1 Eof"},
                      // a negative literal keeps tabs and line breaks but loses its spaces; its digits may be missing
                      TokenCase{"*- \t 3", "Multiple Digit:-\t3 Eof"}, TokenCase{"-(", "Digit:- Open Eof"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Scanner, EndRepeatsWithoutMoving)
{
    ScriptedServices services;
    FormulaScanner scanner(services);
    // In "7 " the end mark sits at position 3, and repeated reads of End leave the scanner there.
    scanner.SetExpression(WithEndMark("7 "));
    EXPECT_EQ(scanner.GetNextToken().kind, TokenKind::Number);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scanner.GetNextToken().kind, TokenKind::End);
        EXPECT_EQ(scanner.Position(), 3);
        EXPECT_EQ(scanner.CurrentToken().kind, TokenKind::End);
    }
}

TEST(Scanner, RetractTakesBackOnlyTheLastToken)
{
    ScriptedServices services;
    FormulaScanner scanner(services);
    // In "1 >=2" the ">=" starts at position 3 and the next token at 5. The first Retract goes
    // back to 3. The second Retract does nothing, because there is only one token to take back.
    scanner.SetExpression(WithEndMark("1 >=2"));
    scanner.GetNextToken();
    EXPECT_EQ(scanner.GetNextToken().kind, TokenKind::GreaterEqual);
    EXPECT_EQ(scanner.Position(), 5);
    scanner.Retract();
    EXPECT_EQ(scanner.Position(), 3);
    scanner.Retract();
    EXPECT_EQ(scanner.Position(), 3);
    EXPECT_EQ(scanner.GetNextToken().kind, TokenKind::GreaterEqual);
    // Reset starts the scan again from the first character.
    scanner.Reset();
    EXPECT_EQ(scanner.Position(), 1);
    EXPECT_EQ(scanner.GetNextToken().text, U("1"));
}

// A '-' scanned again after Retract must be read as it was the first time, or "1-2" would compile as "1 -2".
TEST(Scanner, RetractRestoresTheMeaningOfMinus)
{
    ScriptedServices services;
    FormulaScanner scanner(services);
    scanner.SetExpression(WithEndMark("1-2"));
    scanner.GetNextToken();
    EXPECT_EQ(scanner.GetNextToken().kind, TokenKind::Subtract);
    scanner.Retract();
    EXPECT_EQ(scanner.GetNextToken().kind, TokenKind::Subtract);
    EXPECT_EQ(scanner.GetNextToken().text, U("2"));
    scanner.Reset();
    EXPECT_EQ(scanner.GetNextToken().text, U("1"));
    scanner.Reset();
    // Skipping the first character means '-' is read with no operand before it, so it becomes part
    // of the literal "-2". This is the opposite of how it was read after "1".
    scanner.IncPosition();
    EXPECT_EQ(scanner.GetNextToken().text, U("-2"));
}

// The 1-based position the error message is expected to name.
struct ScanErrorCase
{
    const char* text;
    int position;
};

class ScannerErrors : public ::testing::TestWithParam<ScanErrorCase>
{
};

// Through the parser, as the calculation meets them: message first, then the silent abort.
TEST_P(ScannerErrors, ShowMessageWithPositionThenAbortSilently)
{
    ScriptedServices services;
    FormulaParser parser(services);
    const QString text = U(GetParam().text);
    parser.SetExpression(text);
    EXPECT_THROW(parser.Compile(), SilentAbort);
    const QString expected =
        U("表达式") + text + U("出错！在第") + QString::number(GetParam().position) + U("个字符附近。");
    EXPECT_EQ(services.messages, QStringList{expected});
    EXPECT_EQ(parser.Root(), nullptr);
}

// The position is that of the first character the scanner cannot accept. An unclosed "{$ x1 "
// reports 7, the end mark just past the text. A number cannot start with '.', and a function name
// cannot start with '_', though a variable name can.
INSTANTIATE_TEST_SUITE_P(Cases, ScannerErrors,
                         ::testing::Values(ScanErrorCase{"0.5%", 4}, ScanErrorCase{"{x}", 2}, ScanErrorCase{"{$1}", 3},
                                           ScanErrorCase{"{$ x1 ", 7}, ScanErrorCase{"{$x]", 4},
                                           ScanErrorCase{"1+{", 4}, ScanErrorCase{".5", 1}, ScanErrorCase{"1+_a", 3},
                                           ScanErrorCase{"a.b(1)", 2}, ScanErrorCase{"1}", 2}, ScanErrorCase{"[1]", 1},
                                           ScanErrorCase{"0.1<=0.3 且 0.6", 10},
                                           ScanErrorCase{"1\xC3\xA9", 2},     // é is no letter of the language
                                           ScanErrorCase{"1\xC3\xBF+2", 2},   // U+00FF before the end is no end
                                           ScanErrorCase{"1 \xC2\xA0 2", 3}), // nor is a no-break space a blank
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
