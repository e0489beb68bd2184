/*
 * Tests the formula parser from text to result: the tree Compile builds, the values Execute
 * returns, and the errors either step throws or shows. Each case runs a fresh FormulaParser over
 * ScriptedServices, which records any message shown to the user in `messages`, and supplies 123
 * for the variable x, as the value cases show. The calls must come in the order SetExpression,
 * Compile, Execute. Execute runs whatever tree the last successful Compile left, and throws
 * FormulaError when there is none. Compile errors come in two kinds: a FormulaError that is thrown
 * and not shown, and a scanner error that shows a message and then throws SilentAbort.
 */
#include "FormulaTesting.h"

#include "base/SilentAbort.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

namespace {

// The tree as a prefix expression: "(- (- 8 2) 1)"; "$" a variable, "_" an empty place.
QString TreeText(const SyntaxNode* node)
{
    // Indexed by the TokenKind's underlying value, so the order must follow the enum's declaration
    // order. Entry 1 stands for the unary minus kind, which never heads a tree because a leading
    // '-' is scanned into the number literal.
    static const char* const ops[] = {"+", "?", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>", "and", "or", "not"};
    switch (node->op) {
    case TokenKind::Number:
        // A negative literal is a single leaf, so "2*-3" prints as "(* 2 -3)" and not as an
        // operator applied to 3.
        return node->value.ToText();
    case TokenKind::Variable:
        return QStringLiteral("$");
    case TokenKind::End:
        return QStringLiteral("_");
    default:
        break;
    }
    QStringList parts;
    // Function nodes print their name as it was written, so "IfThen" keeps its case. Every other
    // operator node takes its symbol from the table above.
    parts << (node->op == TokenKind::Function ? node->name : QString::fromLatin1(ops[int(node->op)]));
    for (const SyntaxNode* kid : node->children)
        parts << TreeText(kid);
    return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Runs the whole pipeline. Compile and Execute may both throw, and the test that calls this sees
// the exception.
FormulaValue Evaluate(ScriptedServices& services, const QString& text)
{
    FormulaParser parser(services);
    parser.SetExpression(text);
    parser.Compile();
    return parser.Execute();
}

// One tree case: the formula text and its expected prefix form, as TreeText prints it.
struct TreeCase
{
    const char* text;
    const char* tree;
};

class ParserTree : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(ParserTree, PrecedenceAndAssociativity)
{
    ScriptedServices services;
    FormulaParser parser(services);
    parser.SetExpression(U(GetParam().text));
    parser.Compile();
    // Stops the test before TreeText dereferences a null root when Compile left no tree.
    ASSERT_NE(parser.Root(), nullptr);
    EXPECT_EQ(TreeText(parser.Root()), U(GetParam().tree));
}

// Subtraction and division group to the left, as in "8-2-1" giving "(- (- 8 2) 1)". Comparisons
// chain left too, so "1<2<3" compares a boolean with 3. "not" binds tighter than '>'. A '-' after
// an operand subtracts even when a blank sits before it ("1 -2"). A trailing comma adds no
// argument, a missing close bracket at the end is accepted, and each missing operand becomes an
// empty place "_".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTree,
    ::testing::Values(TreeCase{"1+2*3", "(+ 1 (* 2 3))"}, TreeCase{"(1+2)*3", "(* (+ 1 2) 3)"},
                      TreeCase{"8-2-1", "(- (- 8 2) 1)"}, TreeCase{"8/4/2", "(/ (/ 8 4) 2)"},
                      TreeCase{"8/4*2", "(* (/ 8 4) 2)"}, TreeCase{"1+2>3-4", "(> (+ 1 2) (- 3 4))"},
                      TreeCase{"1<2 = 3<4", "(= (< 1 2) (< 3 4))"}, TreeCase{"1=2<>3", "(<> (= 1 2) 3)"},
                      TreeCase{"1<2<3", "(< (< 1 2) 3)"},
                      TreeCase{"1=1 or 2=2 and 3=3", "(or (= 1 1) (and (= 2 2) (= 3 3)))"},
                      TreeCase{"1 and 2 or 3 and 4", "(or (and 1 2) (and 3 4))"}, TreeCase{"not 1>2", "(> (not 1) 2)"},
                      TreeCase{"not not (1>2)", "(not (not (> 1 2)))"}, TreeCase{"2*-3", "(* 2 -3)"},
                      TreeCase{"(1+2)-3", "(- (+ 1 2) 3)"}, TreeCase{"1 -2", "(- 1 2)"},
                      TreeCase{"{$a}-{$b}", "(- $ $)"}, TreeCase{"ifthen(1<2, 3, 4)", "(ifthen (< 1 2) 3 4)"},
                      TreeCase{"f()", "(f)"}, TreeCase{"f(1,)", "(f 1)"}, TreeCase{"IfThen(1,2,3", "(IfThen 1 2 3)"},
                      TreeCase{"f(1,,2)", "(f 1 _ 2)"}, TreeCase{"1+", "(+ 1 _)"}, TreeCase{"(1+)", "(+ 1 _)"},
                      TreeCase{"1+*2", "(+ 1 (* _ 2))"}, TreeCase{"", "_"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// One value case: formula text and the expected ToText of its result.
struct ValueCase
{
    const char* text;
    const char* value; // text form
};

class ParserValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ParserValues, EvaluatesToTextForm)
{
    ScriptedServices services;
    EXPECT_EQ(Evaluate(services, U(GetParam().text)).ToText(), U(GetParam().value));
    // An empty message list shows that a good formula put nothing in front of the user. The joined
    // messages are printed if one appears.
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join(QLatin1Char('|')).toStdString();
}

// Results print with at most 15 significant digits. This is why "1/3" gives "0.333333333333333"
// and "0.1+0.2" gives "0.3". Blanks of every kind and a trailing dot ("\t3.\r\n") still give 3,
// and very large or very small results switch to E notation, as in "1E20".
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ParserValues,
    ::testing::Values(ValueCase{"1+2*3", "7"}, ValueCase{"(1+2)*3", "9"}, ValueCase{"2*3-4", "2"},
                      ValueCase{"8-2-1", "5"}, ValueCase{"8/4/2", "1"}, ValueCase{"1/3", "0.333333333333333"},
                      ValueCase{"(0.5-0.1)/(1.2-0.1)", "0.363636363636364"},
                      ValueCase{"(1-0.7/1.2)*100", "41.6666666666667"},
                      ValueCase{"(0.48-0.1)/(1.2-0.1)", "0.345454545454546"},
                      ValueCase{"(0.48 - 0.1)/(1.2 - 0.1)", "0.345454545454546"}, ValueCase{"(1+2)-3", "0"},
                      ValueCase{"1 - 2", "-1"}, ValueCase{"2*- 3", "-6"}, ValueCase{"1--1", "2"},
                      ValueCase{"-0.5*-2", "1"}, ValueCase{"0.1+0.2", "0.3"}, ValueCase{"{$x}*2", "246"},
                      ValueCase{"{$x}-1", "122"}, ValueCase{"{$x}", "123"}, ValueCase{"\t3.\r\n", "3"},
                      ValueCase{"0.000000000000000000001*1000", "1E-18"}, ValueCase{"99999999999999999999", "1E20"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Comparisons work on the full doubles, not on the rounded text. So "0.1+0.2=0.3" is False, even
// though the sum prints as "0.3". Integer and decimal forms of one number are equal ("1 = 1.0"),
// and "and" binds tighter than "or".
INSTANTIATE_TEST_SUITE_P(Logic, ParserValues,
                         ::testing::Values(ValueCase{"1<2 and 3>4", "False"}, ValueCase{"1<2 or 3>4", "True"},
                                           ValueCase{"1<2 or 1<2 and 1>2", "True"}, ValueCase{"1<2 = 3<4", "True"},
                                           ValueCase{"1<2 <> 3<4", "False"}, ValueCase{"not (1>2)", "True"},
                                           ValueCase{"not not (1>2)", "False"},
                                           ValueCase{"58.3333333333333<50", "False"}, ValueCase{"0.21>=0.21", "True"},
                                           ValueCase{"0.21<=0.2", "False"}, ValueCase{"-0.05<0.2", "True"},
                                           ValueCase{"0.1+0.2=0.3", "False"}, // exact, no tolerance
                                           ValueCase{"0.1+0.2<>0.3", "True"}, ValueCase{"{$x}=123", "True"},
                                           ValueCase{"0.345454545454545<0.2", "False"}, ValueCase{"1 = 1.0", "True"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The function name matches in any letter case. A numeric condition counts as true when it is
// nonzero, so -0.5 picks the second argument. The third argument is needed only when the condition
// is false, which is why "ifthen(1, 2)" gives 2. The result keeps its kind, so a boolean branch
// prints "True".
INSTANTIATE_TEST_SUITE_P(IfThen, ParserValues,
                         ::testing::Values(ValueCase{"ifthen(0.05<0.1, 0.1, 0.05)", "0.1"},
                                           ValueCase{"IfThen(0, 1, 2)", "2"}, ValueCase{"IFTHEN(-0.5, 1, 2)", "1"},
                                           ValueCase{"ifthen({$x}, 1, 2)", "1"}, ValueCase{"ifthen(1,2,3", "2"},
                                           ValueCase{"ifthen(1<2, 1<2, 0)", "True"}, ValueCase{"ifthen(1, 2)", "2"},
                                           ValueCase{"1+ifthen(0,1,2)*3", "7"},
                                           // the branch not taken and arguments after the third are never evaluated
                                           ValueCase{"ifthen(1, 2, foo())", "2"}, ValueCase{"ifthen(0, foo(), 3)", "3"},
                                           ValueCase{"ifthen(1, 2, 1/0)", "2"}, ValueCase{"ifthen(0, 1/0, 3)", "3"},
                                           ValueCase{"ifthen(1, 2, 3, foo(), 1/0)", "2"},
                                           ValueCase{"ifthen(0, 1+, 3)", "3"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// German formatting uses a comma as the decimal separator. Setting it as the default checks that
// literals still read '.' as the decimal point and convert exactly as the C++ compiler converts
// the same literal.
TEST(ParserLiterals, ConvertExactlyWhateverTheLocale)
{
    // Holds the previous default locale, so the last line can put it back for the tests that run
    // after this one.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        const char* text;
        double value;
    };
    // 9007199254740993 is 2^53+1, exactly halfway between two doubles, so correct rounding gives
    // the even one, 2^53. The long decimal of 0.1 is the exact value of the double nearest 0.1, so
    // it must convert to that double and not to a neighbour.
    const Case cases[] = {
        {"0.1", 0.1},
        {"0.48", 0.48},
        {"123456789.123456789", 123456789.123456789},
        {"2.2250738585072014", 2.2250738585072014},
        {"-0.05", -0.05},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {"9007199254740993", 9007199254740992.0}, // halfway: rounds to even
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000001",
         0.0}, // below the smallest double
    };
    for (const Case& c : cases) {
        ScriptedServices services;
        const FormulaValue value = Evaluate(services, U(c.text));
        // The text is streamed after each check, so a failure names the literal that produced it.
        EXPECT_TRUE(value.IsNumber()) << c.text;
        EXPECT_EQ(value.AsNumber(), c.value) << c.text;
    }
    ScriptedServices services;
    // Output also keeps '.' under the German locale: 1.5 and not "1,5".
    EXPECT_EQ(Evaluate(services, U("0.5*3")).ToText(), U("1.5"));
    QLocale::setDefault(saved);
}

struct ErrorCase
{
    const char* text;
    const char* message;
};

class CompileErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// Thrown for the caller to show or not; nothing is shown here and no tree is left behind.
TEST_P(CompileErrors, ThrowMessageAndLeaveNoTree)
{
    // Compiling a good formula first leaves a tree behind, so the later check on Root shows that a
    // failed Compile throws the old tree away.
    ScriptedServices services;
    FormulaParser parser(services);
    parser.SetExpression(U("1+1"));
    parser.Compile();
    parser.SetExpression(U(GetParam().text));
    try {
        parser.Compile();
        ADD_FAILURE() << "compiled";
    } catch (const FormulaError& error) {
        EXPECT_EQ(error.Message(), U(GetParam().message));
        // what() carries the same message as Message(), in UTF-8, for callers that only know
        // std::exception.
        EXPECT_EQ(QString::fromUtf8(error.what()), U(GetParam().message));
    }
    // A compile error is only thrown. Nothing reaches the message list.
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(parser.Root(), nullptr);
    EXPECT_THROW(parser.Execute(), FormulaError);
}

// An identifier without a following '(' is taken as a function call, so "abc+1" and "S<0.5" fail
// the same way. The position in the leftover-text messages is 1-based. In "1 2" the stray "2"
// stands at character 3. A lone '-' before a non-digit is scanned as a literal "-" that does not
// convert, so unary minus cannot apply to brackets or to another minus.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileErrors,
    ::testing::Values(ErrorCase{"(1+2", "括号没有匹配！"}, ErrorCase{"((1)", "括号没有匹配！"},
                      ErrorCase{"abc+1", "函数调用， 期望出现左括号。"},
                      ErrorCase{"S<0.5", "函数调用， 期望出现左括号。"},
                      // text left over after the expression, with the position of its first token
                      ErrorCase{"1 2", "表达式1 2出错！在第3个字符附近。"},
                      ErrorCase{"0.48P<0.2", "表达式0.48P<0.2出错！在第5个字符附近。"},
                      ErrorCase{"0.1<=0.3 0.5>=0.6", "表达式0.1<=0.3 0.5>=0.6出错！在第10个字符附近。"},
                      ErrorCase{"1)", "表达式1)出错！在第2个字符附近。"},
                      ErrorCase{",", "表达式,出错！在第1个字符附近。"},
                      ErrorCase{"(1))", "表达式(1))出错！在第4个字符附近。"},
                      ErrorCase{"ifthen(1 2)", "表达式ifthen(1 2)出错！在第10个字符附近。"},
                      ErrorCase{"{$x}{$y}", "表达式{$x}{$y}出错！在第5个字符附近。"},
                      // literals that do not convert
                      ErrorCase{"-", "“-”不是有效的数字！"}, ErrorCase{"-(1)", "“-”不是有效的数字！"},
                      ErrorCase{"-.5", "“-”不是有效的数字！"}, ErrorCase{"1*-\t2", "“-\t2”不是有效的数字！"},
                      ErrorCase{"--1", "“-”不是有效的数字！"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each case goes past the nesting limit in a different way: brackets, a million unclosed brackets,
// repeated "not", nested calls, and a long "1+" chain. The chain counts because every left-grouped
// operator adds a level. A 100000-digit literal fails on its range instead, and its message
// shortens the digits and ends them with an ellipsis.
TEST(CompileErrors, TooDeepOrTooLargeFailsCleanly)
{
    const QString deepBrackets = QString(300, QLatin1Char('(')) + U("1") + QString(300, QLatin1Char(')'));
    const QString millionBrackets = QString(1000000, QLatin1Char('('));
    const QString deepNot = U("not ").repeated(300) + U("(1<2)");
    const QString longChain = U("1+").repeated(50000) + U("1");
    const QString deepCalls = U("ifthen(1,").repeated(300) + U("1");
    const QString bigLiteral = U("1").repeated(100000);
    const struct
    {
        QString text;
        const char* message;
    } cases[] = {
        {deepBrackets, "表达式层次太深！"}, {millionBrackets, "表达式层次太深！"},
        {deepNot, "表达式层次太深！"},      {longChain, "表达式层次太深！"},
        {deepCalls, "表达式层次太深！"},    {bigLiteral, "数字111111111111111111111111111111…超出数值范围！"},
    };
    for (const auto& c : cases) {
        ScriptedServices services;
        FormulaParser parser(services);
        parser.SetExpression(c.text);
        try {
            parser.Compile();
            // Only the first 40 characters are printed, because the inputs run to a million
            // characters.
            ADD_FAILURE() << "compiled: " << c.text.left(40).toStdString();
        } catch (const FormulaError& error) {
            EXPECT_EQ(error.Message(), U(c.message));
        }
    }
}

// The limit is inclusive of everything below MaxDepth. MaxDepth-1 bracket pairs around 2, under
// one more multiplication, still compile and give 6. A chain of MaxDepth-1 additions adds up
// MaxDepth ones, so the result is the text of inner+1.
TEST(CompileErrors, DepthUpToTheLimitCompiles)
{
    const int inner = FormulaParser::MaxDepth - 1;
    ScriptedServices services;
    const QString brackets = QString(inner, QLatin1Char('(')) + U("2") + QString(inner, QLatin1Char(')')) + U("*3");
    EXPECT_EQ(Evaluate(services, brackets).ToText(), U("6"));
    EXPECT_EQ(Evaluate(services, U("1+").repeated(inner) + U("1")).ToText(), QString::number(inner + 1));
}

class EvaluationErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// These formulas compile. The error shows up only when Execute reaches the bad operation.
TEST_P(EvaluationErrors, ThrowMessage)
{
    ScriptedServices services;
    FormulaParser parser(services);
    parser.SetExpression(U(GetParam().text));
    parser.Compile();
    try {
        parser.Execute();
        ADD_FAILURE() << "evaluated";
    } catch (const FormulaError& error) {
        EXPECT_EQ(error.Message(), U(GetParam().message));
    }
}

// Any zero divisor fails, including 0/0, -0, and a difference that comes out exactly zero. Once
// ifthen takes a branch, that branch is evaluated in full.
INSTANTIATE_TEST_SUITE_P(Arithmetic, EvaluationErrors,
                         ::testing::Values(ErrorCase{"1/0", "除数为零！"}, ErrorCase{"0/0", "除数为零！"},
                                           ErrorCase{"1/(0.5-0.5)", "除数为零！"}, ErrorCase{"1/-0", "除数为零！"},
                                           ErrorCase{"ifthen(1, 1/0, 2)", "除数为零！"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Empty places say what is missing.
INSTANTIATE_TEST_SUITE_P(EmptyPlaces, EvaluationErrors,
                         ::testing::Values(ErrorCase{"", "表达式为空！"}, ErrorCase{" \t\r\n", "表达式为空！"},
                                           ErrorCase{"()", "缺少运算数！在第2个字符附近。"},
                                           ErrorCase{"1+", "缺少运算数！在第3个字符附近。"},
                                           ErrorCase{"(1+)", "缺少运算数！在第4个字符附近。"},
                                           ErrorCase{"1+*2", "缺少运算数！在第3个字符附近。"},
                                           ErrorCase{"1<2 and", "缺少运算数！在第8个字符附近。"},
                                           ErrorCase{"not", "缺少运算数！在第4个字符附近。"},
                                           ErrorCase{"ifthen(", "缺少运算数！在第8个字符附近。"},
                                           ErrorCase{"ifthen()", "函数ifthen缺少第1个参数！"},
                                           ErrorCase{"ifthen(1)", "函数ifthen缺少第2个参数！"},
                                           ErrorCase{"ifthen(0, 1)", "函数ifthen缺少第3个参数！"},
                                           ErrorCase{"ifthen(1,,2)", "缺少运算数！在第10个字符附近。"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Values of the wrong kind are errors, never bitwise tricks.
INSTANTIATE_TEST_SUITE_P(
    MixedKinds, EvaluationErrors,
    ::testing::Values(ErrorCase{"(1<2)+1", "算术运算只能用于数值！"}, ErrorCase{"2*(1<2)", "算术运算只能用于数值！"},
                      ErrorCase{"(1<2)>0", "大小比较只能用于数值！"},
                      ErrorCase{"(1<2)=1", "比较的两边必须同为数值或同为逻辑值！"},
                      ErrorCase{"1=1=1", "比较的两边必须同为数值或同为逻辑值！"},
                      ErrorCase{"1 and 1<2", "and、or、not只能用于逻辑值！"},
                      ErrorCase{"1<2 or {$x}", "and、or、not只能用于逻辑值！"},
                      ErrorCase{"not 1", "and、or、not只能用于逻辑值！"},
                      ErrorCase{"not 1>2", "and、or、not只能用于逻辑值！"}, ErrorCase{"foo()+1", "空值不能参与运算！"},
                      ErrorCase{"foo()=foo()", "空值不能参与运算！"}, ErrorCase{"not foo()", "空值不能参与运算！"},
                      ErrorCase{"ifthen(foo(), 1, 2)", "空值不能参与运算！"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// 1E200 squared is beyond the double range, and so is its negation. "0." followed by 323 zeros and
// a 5 is 5E-324, the smallest subnormal double, and its reciprocal overflows. Each of these must
// throw an error instead of giving an infinity. One services object serves all three parsers,
// because only the thrown message is checked.
TEST(EvaluationErrors, OverflowIsAnError)
{
    ScriptedServices services;
    const QString big = U("1") + QString(200, QLatin1Char('0'));
    for (const QString& text :
         {big + U("*") + big, U("0-") + big + U("*") + big, U("1/0.") + QString(323, QLatin1Char('0')) + U("5")}) {
        FormulaParser parser(services);
        parser.SetExpression(text);
        parser.Compile();
        try {
            parser.Execute();
            ADD_FAILURE() << "evaluated " << text.toStdString();
        } catch (const FormulaError& error) {
            EXPECT_EQ(error.Message(), U("计算结果超出数值范围！"));
        }
    }
}

// An unknown function shows one message and returns an empty value. Its arguments are never
// evaluated, so the 1/0 inside FOO raises nothing. The message names the function in lower case.
TEST(UnknownFunction, ShowsMessageOnceAndGoesOnWithEmpty)
{
    ScriptedServices services;
    FormulaParser parser(services);
    parser.SetExpression(U("FOO(1, 1/0)"));
    parser.Compile();
    const FormulaValue value = parser.Execute();
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(value.ToText(), QString());
    // TakeMessages also empties the list, so each later check sees only the messages from its own
    // formula.
    EXPECT_EQ(services.TakeMessages(), QStringList{U("函数foo未定义！")});

    // The empty value from the unknown function cannot take part in "+1", so Execute throws. The
    // message still appears, because the call was evaluated before the addition failed.
    parser.SetExpression(U("foo(1)+1"));
    parser.Compile();
    EXPECT_THROW(parser.Execute(), FormulaError);
    EXPECT_EQ(services.TakeMessages(), QStringList{U("函数foo未定义！")});

    // and/or evaluate both sides, so the right side's message appears even when the left decides
    parser.SetExpression(U("1>2 and bar()"));
    parser.Compile();
    EXPECT_THROW(parser.Execute(), FormulaError);
    EXPECT_EQ(services.TakeMessages(), QStringList{U("函数bar未定义！")});

    // ifthen passes the empty value from its taken branch through without an error.
    parser.SetExpression(U("ifthen(1<2, baz(), 0)"));
    parser.Compile();
    EXPECT_TRUE(parser.Execute().IsEmpty());
    EXPECT_EQ(services.TakeMessages(), QStringList{U("函数baz未定义！")});
}

// Follows one parser through its whole use: Execute with no tree throws. SetExpression only stores
// the text. Execute can be repeated. Compiling again gives the same result.
TEST(ParserLifecycle, OneParserEvaluatesTextAfterText)
{
    ScriptedServices services;
    FormulaParser parser(services);
    EXPECT_THROW(parser.Execute(), FormulaError);

    parser.SetExpression(U("0.2*3"));
    EXPECT_EQ(parser.Expression(), U("0.2*3"));
    EXPECT_EQ(parser.Root(), nullptr);
    parser.Compile();
    EXPECT_EQ(parser.Execute().ToText(), U("0.6"));
    EXPECT_EQ(parser.Execute().ToText(), U("0.6"));
    parser.Compile();
    EXPECT_EQ(parser.Execute().ToText(), U("0.6"));

    parser.SetExpression(U("0.6<0.5"));
    // SetExpression alone leaves the earlier tree in place, so this still evaluates "0.2*3".
    EXPECT_EQ(parser.Execute().ToText(), U("0.6")); // the old tree stays until the next Compile
    parser.Compile();
    const FormulaValue value = parser.Execute();
    EXPECT_TRUE(value.IsBoolean());
    EXPECT_FALSE(value.AsBoolean());

    // a scanner error leaves no tree either
    parser.SetExpression(U("1%"));
    // The scanner error shows its message first and then throws SilentAbort instead of
    // FormulaError. Like a compile error, it leaves no tree behind, so the Execute that follows
    // throws.
    EXPECT_THROW(parser.Compile(), SilentAbort);
    EXPECT_THROW(parser.Execute(), FormulaError);
    EXPECT_EQ(services.messages.size(), 1);
}

} // namespace
