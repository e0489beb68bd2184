// The compiled sample formulas against the numbers' texts put into the typed formulas and parsed again, over
// generated formulas, numbers and plates: every value, failure, place and message must be the same.
#include "base/NumberFormat.h"
#include "base/QuietUiServices.h"
#include "base/SilentAbort.h"
#include "calc/FormulaMessages.h"
#include "calc/ResultCalculation.h"
#include "experiment/CountText.h"
#include "tests/calc/CalcFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Keeps every shown message in order, so the compiled path and the reference parse can be compared
// on the messages they raise as well as on their results.
class RecordingServices final : public QuietUiServices
{
public:
    void ShowMessage(const QString& text) override { shown << text; }
    QStringList shown;
};

// What one evaluation gave, as text that tells every difference apart (numbers by their bits).
QString Describe(const FormulaValue& value)
{
    if (!value.IsNumber())
        return QStringLiteral("kind %1: %2").arg(int(value.GetKind())).arg(value.ToText());
    const double number = value.AsNumber();
    // The double's bits are copied into an integer and printed as 16 hex digits, so 0.0 and -0.0,
    // or two doubles whose texts look alike, still differ; e.g. 1.0 gives "number 3ff0000000000000
    // (…)".
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return QStringLiteral("number %1 (%2)").arg(bits, 16, 16, QLatin1Char('0')).arg(value.ToText());
}

QString Describe(const FormulaFailure& failure)
{
    // Message, typed position and reason are the three parts that both paths must agree on when
    // they fail.
    return QStringLiteral("failure “%1” at %2 (%3)")
        .arg(failure.message)
        .arg(failure.typedPosition)
        .arg(failure.reason);
}

// The reading the compiled formula must agree with, written out as the calculation always read its formulas.
QString EvaluateThroughText(const QString& typed, int from, const QStringList& names, const double* values,
                            UiServices& services)
{
    // Names are paired with values by index, so values must hold at least names.size() doubles.
    QVector<QPair<QString, double>> quantities;
    for (int k = 0; k < names.size(); ++k)
        quantities.append({names.at(k), values[k]});
    // The numbers' texts are put into the typed formula from `from` to its end; the prepared text
    // keeps the way back to typed positions for error reports.
    const PreparedFormula prepared = PrepareFormula(typed, from, static_cast<int>(typed.size()), quantities, true);
    FormulaParser parser(services);
    parser.ThrowScanErrors(true);
    try {
        parser.SetExpression(prepared.text);
        parser.Compile();
        return Describe(parser.Execute());
    } catch (const FormulaError& error) {
        // The parser reports a position in the prepared text, and TypedPosition maps it back so it
        // can be compared with the compiled formula's failure position.
        return Describe(FormulaFailure{error.Message(), prepared.TypedPosition(error.Position()), error.Reason()});
    } catch (const SilentAbort&) {
        // A silent abort is described as a default FormulaFailure, the text a compiled failure
        // with no message, position or reason also gives.
        return Describe(FormulaFailure{});
    }
}

// The compiled formula's reading of the values, or its failure.
QString EvaluateCompiled(SubstitutedFormula& formula, const double* values)
{
    try {
        // Evaluate returns a value or throws a FormulaFailure, and either is described exactly as
        // the text path describes it.
        return Describe(formula.Evaluate(values));
    } catch (const FormulaFailure& failure) {
        return Describe(failure);
    }
}

// A seeded Mersenne Twister, so each run generates the same formulas and numbers and a failing
// case repeats.
class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    // Uniform over 0..n-1; n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    template <typename T, size_t N> const T& Pick(const T (&items)[N]) { return items[Below(int(N))]; }

    // Mostly well-formed formulas over the names, with the odd writing users manage: digits and points against a
    // name, names inside words, '%', signs, blanks or none, unknown functions, now and then a stray character.
    QString Formula(const QStringList& names, int depth = 0)
    {
        static const char* const operators[] = {
            "+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>", " and ", " or ", "and", "-", "*"};
        static const char* const literals[] = {"0", "1", "2", "0.5", "3.", "100", "0.25", "1E5", "10", "7"};
        const QString name = names.at(Below(int(names.size())));
        // Below depth 4, one draw in thirteen each gives parentheses, "not", ifthen, an unknown
        // function or juxtaposition, or a stray character, and four give a binary operation. From
        // depth 4 on, only cases 0 to 3 are drawn, and none of them recurses, so nesting ends at
        // depth 4.
        switch (depth > 3 ? Below(4) : Below(13)) {
        case 0:
        case 1:
            return Blank() + name + Blank();
        case 2:
            return QString::fromLatin1(Pick(literals));
        case 3: {
            // Text stuck to either side of the name, e.g. {"2", ""} makes "2S" and {"1", "%2"}
            // makes "1S%2".
            static const char* const around[][2] = {{"2", ""},   {"", "2"}, {"", "."}, {".", ""},   {"-", ""},
                                                    {"- ", ""},  {"x", ""}, {"", "x"}, {"", "%"},   {"1", "%2"},
                                                    {"{$", "}"}, {"", "e"}, {"_", ""}, {"", "or 1"}};
            const auto& pair = Pick(around);
            return QString::fromLatin1(pair[0]) + name + QString::fromLatin1(pair[1]);
        }
        case 4:
        case 5:
        case 6:
        case 7:
            return Formula(names, depth + 1) + Blank() + QString::fromLatin1(Pick(operators)) + Blank() +
                   Formula(names, depth + 1);
        case 8:
            return QStringLiteral("(") + Formula(names, depth + 1) + QStringLiteral(")");
        case 9:
            return QStringLiteral("not ") + Formula(names, depth + 1);
        case 10:
            return QStringLiteral("ifthen(") + Formula(names, depth + 1) + QStringLiteral(",") +
                   Formula(names, depth + 1) + QStringLiteral(",") + Formula(names, depth + 1) + QStringLiteral(")");
        case 11:
            return Below(2) ? QStringLiteral("nofunc(") + Formula(names, depth + 1) + QStringLiteral(")")
                            : Formula(names, depth + 1) + Name(names) + Formula(names, depth + 1);
        default: {
            // The last two entries are multi-byte UTF-8 sequences, so characters outside ASCII
            // also reach the parser.
            static const char* const strays[] = {"-", "(", ")", ",", "$", "?", " ", "%", "\xef\x80\x80", "\xc3\xbf"};
            return Formula(names, depth + 1) + QString::fromUtf8(Pick(strays));
        }
        }
    }

    // The numbers a plate can give, and the ones at the edges of the number's text.
    double Number()
    {
        // Cases 7 to 11 all fall to the default, so five draws in twelve are random bit patterns.
        switch (Below(12)) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return Below(2000) / 1000.0;
        case 3:
            // The difference of two multiples of 0.001 carries binary rounding noise in its last
            // digits.
            return Below(2000) / 1000.0 - Below(2000) / 1000.0; // noise in the 16th and 17th digits
        case 4:
            return -Below(2000) / 997.0;
        case 5: {
            static const double edges[] = {DBL_MAX,
                                           -DBL_MAX,
                                           1.79769313486231e308,
                                           9.99999999999999e307,
                                           DBL_MIN,
                                           5e-324,
                                           1e-310,
                                           1e-300,
                                           1e22,
                                           123456789012345.6,
                                           0.1 + 0.2,
                                           999999999999999.5,
                                           0.9999999999999995,
                                           1e15,
                                           12};
            return Pick(edges);
        }
        case 6: {
            // The doubles next to a midpoint of the 15-digit grid: their digits after the 15th are near "50", and
            // which way they round depends on their exact binary value.
            char text[40];
            // Three digits, twelve zero-padded digits and a final 5 make a sixteen-digit midpoint,
            // e.g. "123" "000000000042" "5e-3"; the exponent runs from -40 to 19.
            const int length =
                std::snprintf(text, sizeof text, "%d%012d5e%d", 100 + Below(900), Below(1000000000), Below(60) - 40);
            double value = 0;
            std::from_chars(text, text + length, value);
            // Then it moves 0 to 3 representable doubles toward zero or toward DBL_MAX, so both
            // sides of the midpoint are reached.
            for (int step = Below(7) - 3; step != 0; step += step < 0 ? 1 : -1)
                value = std::nextafter(value, step < 0 ? 0.0 : DBL_MAX);
            return value;
        }
        default: {
            // Any 64-bit pattern read as a double; infinities and NaNs become 1.5, so only finite
            // numbers come out.
            quint64 bits = std::uniform_int_distribution<quint64>()(m_random);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return std::isfinite(value) ? value : 1.5;
        }
        }
    }

    QString Name(const QStringList& names) { return names.at(Below(int(names.size()))); }
    // One draw in three gives a single space.
    QString Blank() { return Below(3) == 0 ? QStringLiteral(" ") : QString(); }

private:
    std::mt19937 m_random;
};

TEST(FormulaEvaluationTest, NumbersReadFromDigitsAreTheNumbersOfTheirTexts)
{
    Generator generate(20240611);
    for (int i = 0; i < 40000; ++i) {
        const double value = generate.Number();
        char buffer[40];
        // Scientific with 14 decimals is 15 significant digits, so `expected` is the value rounded
        // to fifteen digits.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
        double expected = 0;
        const auto read = std::from_chars(buffer, written.ptr, expected);
        // A number is expected for zero, or when that rounding reads back as a normal double;
        // subnormal values and those that overflow when rounded must give none.
        const bool normal = value == 0 || (read.ec == std::errc() && std::isnormal(expected));
        const int decimals = generate.Below(5);
        // Formatting to fixed decimals and parsing back must equal RoundFixed; if the text does
        // not parse, the value itself stands in the comparison.
        const double rounded = ParseDecimal(FormatFixed(value, decimals)).value_or(value);
        ASSERT_EQ(RoundFixed(value, decimals), rounded) << value << " to " << decimals;
        const std::optional<double> number = FifteenDigitNumber(value);
        ASSERT_EQ(number.has_value(), normal) << value;
        if (!number)
            continue;
        ASSERT_EQ(*number, value == 0 ? 0.0 : expected) << value;
        // The plain text of the value must read back as the same fifteen-digit number.
        const std::optional<double> viaText = ParseDecimal(PlainNumberText(value));
        ASSERT_TRUE(viaText.has_value()) << value;
        ASSERT_EQ(*viaText, *number) << value;
    }
}

// Seventeen random digits at every exponent a plate's arithmetic reaches: the digits past the fifteenth fall anywhere,
// so numbers are read both by arithmetic and, near a midpoint, from their digit strings.
TEST(FormulaEvaluationTest, NumbersOfEveryPlateExponentReadAsTheirTexts)
{
    std::mt19937 random(20261215);
    // Seventeen-digit mantissas; subtracting 16 from the exponent gives magnitudes from about
    // 1e-26 to 1e37, e.g. 12345678901234567e-16 is about 1.2345678901234567.
    std::uniform_int_distribution<long long> mantissa(10000000000000000LL, 99999999999999999LL);
    std::uniform_int_distribution<int> exponent(-26, 36);
    std::uniform_int_distribution<int> decimals(0, 6);
    for (int i = 0; i < 40000; ++i) {
        char text[40];
        const int length =
            std::snprintf(text, sizeof text, "%s%llde%d", i % 2 ? "-" : "", mantissa(random), exponent(random) - 16);
        double value = 0;
        std::from_chars(text, text + length, value);
        const std::optional<double> viaText = ParseDecimal(PlainNumberText(value));
        ASSERT_TRUE(viaText.has_value()) << text;
        // Both optionals must agree, including on being empty.
        ASSERT_EQ(FifteenDigitNumber(value), viaText) << text;
        const int places = decimals(random);
        ASSERT_EQ(RoundFixed(value, places), ParseDecimal(FormatFixed(value, places)).value_or(value))
            << text << " to " << places;
    }
}

struct FormulaCase
{
    // The names in the order of the values array; `from` is where evaluation starts in the typed
    // text.
    QStringList names;
    int from;
};

TEST(FormulaEvaluationTest, CompiledFormulasReadAsTheirSubstitutedTexts)
{
    const FormulaCase cases[] = {
        {{"S", "N", "P"}, 0}, // the threshold formula
        {{"S/N", "S"}, 0},    // a criterion under a threshold named S/N
        {{"OD", "S"}, 0},     // a name that is a word
        {{"N", "S"}, 0},      // a name that is a letter of the others
        {{"e", "S"}, 0},      // a letter of ifthen
        {{"", "S"}, 0},       // a threshold without a name
        {{"S", "N", "P"}, 3}, // evaluation of the part after "x ="
    };
    Generator generate(7);
    int compiled = 0;
    int evaluations = 0;
    for (int i = 0; i < 800; ++i) {
        const FormulaCase& formulaCase = cases[i % std::size(cases)];
        // With from 3, "x =" fills positions 0 to 2 and evaluation starts after it.
        const QString typed =
            (formulaCase.from > 0 ? QStringLiteral("x =") : QString()) + generate.Formula(formulaCase.names);
        RecordingServices services;
        // Compiled once and evaluated on ten value sets, so a compiled formula is also checked
        // when it is reused.
        SubstitutedFormula formula(services, typed, formulaCase.from, static_cast<int>(typed.size()), formulaCase.names,
                                   true);
        compiled += formula.IsCompiled();
        // Three slots; with two names only the first two are read.
        double values[3] = {};
        for (int set = 0; set < 10; ++set) {
            for (double& value : values)
                value = set < 5 ? std::fabs(std::fmod(generate.Number(), 4.0)) : generate.Number();
            const QString got = EvaluateCompiled(formula, values);
            RecordingServices reference;
            const QString expected = EvaluateThroughText(typed, formulaCase.from, formulaCase.names, values, reference);
            ++evaluations;
            ASSERT_EQ(got, expected) << typed.toStdString() << " with " << values[0] << ", " << values[1] << ", "
                                     << values[2];
            // Messages must match in order as well; clearing them keeps each evaluation's messages
            // separate.
            ASSERT_EQ(services.shown, reference.shown) << typed.toStdString();
            services.shown.clear();
        }
    }
    // The generator must reach the compiled way for a good share of its formulas, not only the failures.
    EXPECT_GT(compiled, 250) << evaluations;
}

// A '-' signs the number after it across spaces only: across a tab or a line break the substituted text holds no
// number, and the compiled formula must fail as that text does.
TEST(FormulaEvaluationTest, ASignAcrossATabOrALineBreakReadsAsTheText)
{
    const QStringList names{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("P")};
    // Across spaces in "- S" and "-  S*2"; across a tab or a line break in the others.
    for (const char* text : {"-\tS", "1+-\r\nS", "- S", "-  S*2", "N-\tS"}) {
        const QString typed = QString::fromLatin1(text);
        for (const double value : {0.5, -0.5, 3.288616204310911e-243}) {
            // Only S varies; N and P stay at 1 and 2.
            const double values[3] = {value, 1.0, 2.0};
            RecordingServices services;
            SubstitutedFormula formula(services, typed, 0, static_cast<int>(typed.size()), names, true);
            const QString got = EvaluateCompiled(formula, values);
            RecordingServices reference;
            EXPECT_EQ(got, EvaluateThroughText(typed, 0, names, values, reference)) << text << " with " << value;
        }
    }
}

QString Describe(const CalculationResult& result)
{
    QStringList lines;
    // Doubles are printed with 17 significant digits so that any difference shows, with "-" or
    // "none" for a missing value, and the messages follow.
    lines << QStringLiteral("outcome %1, cv %2, titers %3")
                 .arg(int(result.outcome))
                 .arg(result.cv ? QString::number(*result.cv, 'g', 17) : QStringLiteral("none"))
                 .arg(result.titerSummary ? QStringLiteral("yes") : QStringLiteral("no"));
    for (const ResultRow& row : result.rows) {
        lines << QStringLiteral("%1 %2 %3 %4%5 %6 %7 %8 %9")
                     .arg(row.id, row.wells)
                     .arg(row.averageOd ? QString::number(*row.averageOd, 'g', 17) : QStringLiteral("-"))
                     .arg(row.value ? QString::number(*row.value, 'g', 17) : QStringLiteral("-"), row.valueSuffix)
                     .arg(int(row.judgment))
                     .arg(row.judgmentText, row.remark)
                     .arg(row.titer ? QString::number(*row.titer, 'g', 17) : QStringLiteral("-"));
    }
    lines << result.messages;
    return lines.join(QLatin1Char('\n'));
}

TEST(FormulaEvaluationTest, CompiledPlatesCalculateAsThroughText)
{
    // Each is written name=formula; "=S" has an empty name.
    static const char* const thresholds[] = {"S/N=S/N",           "S/P=(S-N)/(P-N)", "OD=S",  "x=2S+N",
                                             "S/N=S%N*100%",      "PI=(N-S)/N*100%", "v=S-P", "=S",
                                             "t=ifthen(S>N,S,-S)"};
    static const char* const criteria[] = {"v>=0.5", "S/N<2.1", "x>1 and S<2", "-v<0", "2v>1", "PI>=50%"};
    Generator generate(99);
    int reachedSamples = 0;
    for (int plate = 0; plate < 60; ++plate) {
        CalcFixture fixture;
        ExperimentRecord& record = fixture.record;
        record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
        // 1 to 91 samples, together with 0 or 1 blank well.
        const int samples = 1 + generate.Below(91);
        EnterCount(record, ExperimentRecord::BlankRepeats, QString::number(generate.Below(2)));
        EnterCount(record, ExperimentRecord::SampleCount, QString::number(samples));
        // Reads the count back, taking 0 if the text was refused.
        const int blanks = record.Count(ExperimentRecord::BlankRepeats).value_or(0);
        QStringList codes;
        // Codes in plate order: blanks, then P, N and S1..Sn; codes past kWells are never laid.
        for (int b = 0; b < blanks; ++b)
            codes << QStringLiteral("B");
        codes << QStringLiteral("P") << QStringLiteral("N");
        for (int s = 1; s <= samples; ++s)
            codes << QStringLiteral("S%1").arg(s);
        EnterCount(record, ExperimentRecord::PositiveCtrlRepeats, QStringLiteral("1"));
        EnterCount(record, ExperimentRecord::NegativeCtrlRepeats, QStringLiteral("1"));
        // Wells fill down each column before the next one.
        for (int well = 0; well < codes.size() && well < ExperimentRecord::kWells; ++well) {
            const int row = well % ExperimentRecord::kRows;
            const int col = well / ExperimentRecord::kRows;
            record.SetLayoutCode(row, col, codes.at(well));
            // One OD in ten is any generated number, the rest 0 to 2.9999 in steps of 0.0001.
            const double od = generate.Below(10) == 0 ? generate.Number() : generate.Below(30000) / 10000.0;
            // 17 or 4 significant digits, so full and rounded texts are both read.
            record.SetAbsorbance(row, col, QString::number(od, 'g', generate.Below(2) ? 17 : 4));
        }
        // Formulas from the presets' kind, and generated ones over the same names.
        const QString threshold = generate.Below(2) ? QString::fromLatin1(generate.Pick(thresholds))
                                                    : QStringLiteral("v=") + generate.Formula({"S", "N", "P"});
        record.SetText(ExperimentRecord::ThresholdFormula, threshold);
        // Each threshold here holds an '=', generated ones at position 1; the trimmed text before
        // it is the name criteria may use, e.g. "S/P", or "" for "=S".
        const int equals = threshold.indexOf(QLatin1Char('='));
        const QStringList names = {threshold.left(equals).trimmed(), QStringLiteral("S")};
        for (ExperimentRecord::Field field : {ExperimentRecord::NegativeJudgment, ExperimentRecord::PositiveJudgment}) {
            record.SetText(field,
                           generate.Below(2) ? QString::fromLatin1(generate.Pick(criteria)) : generate.Formula(names));
        }
        record.SetText(ExperimentRecord::Reference1, QStringLiteral("N<5"));
        record.SetText(ExperimentRecord::Reference2,
                       generate.Below(4) ? QStringLiteral("P>=0") : QStringLiteral("P-N>0.1"));
        // One plate in three also gets titer settings, so the titer path is compared too.
        if (generate.Below(3) == 0) {
            record.SetText(ExperimentRecord::TiterSlope, QStringLiteral("1.464"));
            record.SetText(ExperimentRecord::TiterIntercept, QStringLiteral("3.197"));
            record.SetText(ExperimentRecord::TiterGroups, QStringLiteral("396,1000,3000,6000"));
        }
        // Language varies per plate; the fixture's destructor sets English again.
        SetEnglish(generate.Below(2));

        QuietUiServices compiledServices;
        QuietUiServices textServices;
        const CalculationResult compiled = CalculateResults(record, compiledServices);
        const CalculationResult text = CalculateResultsThroughText(record, textServices);
        // Counts plates that reached the report, so that at least some pass the controls rather
        // than all failing early.
        reachedSamples += compiled.ReachedReport();
        ASSERT_EQ(Describe(compiled), Describe(text))
            << threshold.toStdString() << " | " << record.Text(ExperimentRecord::NegativeJudgment).toStdString()
            << " | " << record.Text(ExperimentRecord::PositiveJudgment).toStdString();
    }
    EXPECT_GT(reachedSamples, 20);
}

} // namespace
