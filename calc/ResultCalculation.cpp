#include "calc/ResultCalculation.h"

#include "base/SilentAbort.h"
#include "base/UiServices.h"
#include "calc/FormulaMessages.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/NumberFormat.h"
#include "formula/FormulaParser.h"
#include "lang/Language.h"
#include "qc/TiterEquation.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

using R = ExperimentRecord;

// Forwards to the real services but shows each message text once per calculation: a faulty formula must not open
// one box per sample row.
class OnceServices final : public UiServices
{
public:
    explicit OnceServices(UiServices& inner) : m_inner(inner) {}

    void ShowMessage(const QString& text) override
    {
        if (!m_shown.contains(text)) {
            m_shown.insert(text);
            m_inner.ShowMessage(text);
        }
    }
    bool AskYesNo(const QString& text) override { return m_inner.AskYesNo(text); }
    QString OpenFileName(const FileDialogRequest& r) override { return m_inner.OpenFileName(r); }
    QString SaveFileName(const FileDialogRequest& r) override { return m_inner.SaveFileName(r); }
    QString ClipboardText() override { return m_inner.ClipboardText(); }
    void SetClipboardText(const QString& text) override { m_inner.SetClipboardText(text); }

private:
    UiServices& m_inner;
    QSet<QString> m_shown;
};

// A formula step that failed after its message (if any) was shown or deliberately withheld.
struct StepFailed
{
    QString message;     // empty when the failure's message was shown already
    int position = 0;    // where in the parser's text, when one place is to blame
    QString reason = {}; // the message without its place, for messages that name the formula's field
};

QString WellName(int row, int col)
{
    return QChar(u'A' + row) + QString::number(col + 1);
}

double WellOd(const R& record, int row, int col)
{
    return ParseDecimalDef(record.Absorbance(row, col), 0);
}

using WellPositions = QVector<QPair<int, int>>;

// Every layout code with its wells in plate order (column by column), gathered in one walk over the plate.
QHash<QString, WellPositions> WellsByCode(const R& record)
{
    QHash<QString, WellPositions> wells;
    for (int col = 0; col < R::kCols; ++col)
        for (int row = 0; row < R::kRows; ++row)
            wells[record.LayoutCode(row, col)].append({row, col});
    return wells;
}

QString WellList(const WellPositions& wells)
{
    QStringList names;
    for (const auto& well : wells)
        names << WellName(well.first, well.second);
    return names.join(QLatin1Char(','));
}

// Blank-corrected average whose running sum never drops below zero; 0 when count is not positive.
double CorrectedAverage(const R& record, const WellPositions& wells, int count, double blank)
{
    double sum = 0;
    for (const auto& well : wells) {
        sum += WellOd(record, well.first, well.second) - blank;
        if (sum < 0)
            sum = 0;
    }
    return count > 0 ? sum / count : 0;
}

// "True"/"False" in any case, or a number (true when not 0); anything else cannot be read as a truth value.
bool TruthOf(const FormulaValue& value)
{
    const QString text = value.ToText();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = ParseDecimal(text, &ok);
    if (!ok)
        throw StepFailed{Translate(QStringLiteral("“%1”不是有效的逻辑值")).arg(text)};
    return number != 0;
}

double NumberOf(const FormulaValue& value)
{
    return ParseDecimalDef(value.ToText(), 0);
}

// Compiles and executes one text; formula errors become StepFailed.
FormulaValue Evaluate(FormulaParser& parser, const QString& text)
{
    try {
        parser.ThrowScanErrors(true);
        parser.SetExpression(text);
        parser.Compile();
        return parser.Execute();
    } catch (const FormulaError& error) {
        throw StepFailed{error.Message(), error.Position(), error.Reason()};
    } catch (const SilentAbort&) {
        throw StepFailed{};
    }
}

// The message of a formula step that failed, naming the field and the place in the typed text; empty when the
// failure's message was shown already.
QString FailureMessage(R::Field field, const QString& typed, const PreparedFormula& prepared, const StepFailed& failure)
{
    if (failure.message.isEmpty() && failure.reason.isEmpty())
        return QString();
    return FormulaFailureMessage(field, typed, prepared.TypedPosition(failure.position),
                                 failure.reason.isEmpty() ? failure.message : failure.reason);
}

class Calculation
{
public:
    Calculation(R& record, UiServices& services) : m_record(record), m_services(services), m_wells(WellsByCode(record))
    {}

    CalculationOutcome Run();

private:
    bool LayoutMatches();
    bool NoSaturatedWells();
    bool AddControlRows();
    bool Calculable(double average, const QString& message);
    void AppendRow(const QString& id, const QString& wells, double od);
    bool ApplyAdditionalRule();
    bool ValidityHolds();
    QString FalseConditionText(int number, const QString& typed) const;
    bool AddSampleRow(const SampleRow& sample);
    std::optional<double> ThresholdValue(double s, QString& suffix);
    std::optional<bool> CriterionHolds(R::Field field, const char16_t* emptyMessage, const QString& name, double value,
                                       double s);
    std::optional<QString> Judgment(const QString& name, double value, double s);
    void ComputeCv();
    void ReadTiterSettings();
    void AddTiter(const std::optional<double>& judgedValue, const QString& judgment);
    void Show(const QString& text) { m_services.ShowMessage(text); }
    void ShowFailure(const QString& text)
    {
        if (!text.isEmpty())
            Show(text);
    }

    R& m_record;
    OnceServices m_services;
    const QHash<QString, WellPositions> m_wells;
    ResultSet m_results;
    double m_b = 0;
    double m_n = 0;
    double m_p = 0;
    int m_nRow = -1;
    int m_pRow = -1;
    int m_failedRows = 0;
    std::optional<TiterSettings> m_titers;
    QVector<TiterSample> m_titerSamples;
};

CalculationOutcome Calculation::Run()
{
    CalculationOutcome outcome;
    if (!LayoutMatches()) {
        outcome.stop = CalculationOutcome::LayoutError;
        return outcome;
    }
    if (!NoSaturatedWells()) {
        outcome.stop = CalculationOutcome::SaturatedWell;
        return outcome;
    }
    ReadTiterSettings();
    if (!AddControlRows()) {
        outcome.stop = CalculationOutcome::OutOfRange;
        return outcome;
    }
    const bool valid = ApplyAdditionalRule() && ValidityHolds();
    if (!valid) {
        // The CV belongs to the last completed calculation and stays with its report.
        const std::optional<double> previousCv = m_record.Results.odCv;
        m_record.Results = m_results;
        m_record.Results.odCv = previousCv;
        outcome.stop = CalculationOutcome::InvalidResult;
        return outcome;
    }
    for (const SampleRow& sample : m_record.SampleTable()) {
        if (!AddSampleRow(sample)) {
            outcome.stop = CalculationOutcome::OutOfRange;
            return outcome;
        }
    }
    outcome.histogram = FillHistogram(m_record);
    ComputeCv();
    if (m_titers)
        m_results.titerSummary = SummariseTiters(m_titerSamples, m_titers->groupEdges);
    m_record.Results = m_results;
    outcome.stop = m_failedRows > 0 ? CalculationOutcome::FormulaFailed : CalculationOutcome::Completed;
    return outcome;
}

// A saturated well has no OD; reading its mark as 0 would turn a strong positive into a negative.
bool Calculation::NoSaturatedWells()
{
    QStringList saturated;
    for (int col = 0; col < R::kCols; ++col)
        for (int row = 0; row < R::kRows; ++row)
            if (m_record.LayoutCode(row, col) != QLatin1String("-") && IsSaturationMark(m_record.Absorbance(row, col)))
                saturated << WellName(row, col);
    if (saturated.isEmpty())
        return true;
    Show(Translate(QStringLiteral("以下孔的吸光度饱和（OVER），无法计算：%1。请复测这些孔或填入吸光度。"))
             .arg(saturated.join(QStringLiteral(", "))));
    return false;
}

bool Calculation::LayoutMatches()
{
    const struct
    {
        const char16_t* code;
        int count;
        const char16_t* message;
    } controls[] = {
        {u"P", R::ToIntDef(m_record.Text(R::PositiveCtrlRepeats), 1), u"阳性对照布板错误！"},
        {u"N", R::ToIntDef(m_record.Text(R::NegativeCtrlRepeats), 1), u"阴性对照布板错误！"},
        {u"B", R::ToIntDef(m_record.Text(R::BlankRepeats), 0), u"空白孔布板错误！"},
    };
    for (const auto& control : controls) {
        if (m_wells.value(QString::fromUtf16(control.code)).size() != control.count) {
            Show(Translate(QString::fromUtf16(control.message)));
            return false;
        }
    }
    for (const SampleRow& sample : m_record.SampleTable()) {
        if (m_wells.value(sample.id).size() != R::ToIntDef(sample.repeats, 1)) {
            Show(Translate(QStringLiteral("样本%s布板错误！")).replace(QLatin1String("%s"), sample.id));
            return false;
        }
    }
    return true;
}

void Calculation::AppendRow(const QString& id, const QString& wells, double od)
{
    m_results.sampleIds << id;
    m_results.wells << wells;
    m_results.averageOds << FormatFixed(od, 4);
    m_results.values << QString();
    m_results.judgments << QString();
    m_results.remarks << QString();
    if (m_titers)
        m_results.titers << std::nullopt;
}

// Returns false after its message when an average is too large to calculate (wells near the largest number).
bool Calculation::AddControlRows()
{
    const int blankCount = R::ToIntDef(m_record.Text(R::BlankRepeats), 0);
    if (blankCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("B"));
        double sum = 0;
        for (const auto& well : wells)
            sum += WellOd(m_record, well.first, well.second);
        m_b = sum / blankCount;
        if (!Calculable(m_b, Translate(QStringLiteral("空白孔的平均OD过大，无法计算！"))))
            return false;
        AppendRow(QStringLiteral("B"), WellList(wells), m_b);
    }
    const int positiveCount = R::ToIntDef(m_record.Text(R::PositiveCtrlRepeats), 1);
    if (positiveCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("P"));
        m_p = CorrectedAverage(m_record, wells, positiveCount, m_b);
        if (!Calculable(m_p, Translate(QStringLiteral("阳性对照的平均OD过大，无法计算！"))))
            return false;
        m_pRow = m_results.RowCount();
        AppendRow(QStringLiteral("P"), WellList(wells), m_p);
    }
    const int negativeCount = R::ToIntDef(m_record.Text(R::NegativeCtrlRepeats), 1);
    if (negativeCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("N"));
        m_n = CorrectedAverage(m_record, wells, negativeCount, m_b);
        if (!Calculable(m_n, Translate(QStringLiteral("阴性对照的平均OD过大，无法计算！"))))
            return false;
        m_nRow = m_results.RowCount();
        AppendRow(QStringLiteral("N"), WellList(wells), m_n);
    }
    return true;
}

bool Calculation::Calculable(double average, const QString& message)
{
    if (std::isfinite(average))
        return true;
    Show(message);
    return false;
}

// Returns false when the command must end (the condition did not compile).
bool Calculation::ApplyAdditionalRule()
{
    const QString rule = m_record.Text(R::AdditionalCondition);
    if (rule.isEmpty())
        return true;
    static const QRegularExpression pattern(QStringLiteral("if\\s+(.+?)\\s+then\\s+([^=\\s]+)\\s*=\\s*([\\d.]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(rule);
    if (!match.hasMatch()) {
        Show(Translate(QStringLiteral("未匹配到正确的 \"if ... then ... = ...\" 格式")));
        return true;
    }
    const QString captured = match.captured(1);
    const QString trimmed = captured.trimmed();
    const int conditionStart = static_cast<int>(match.capturedStart(1) + captured.indexOf(trimmed));
    const PreparedFormula prepared =
        PrepareFormula(rule, conditionStart, conditionStart + static_cast<int>(trimmed.size()),
                       {{QStringLiteral("N"), m_n}, {QStringLiteral("P"), m_p}}, false);
    const QString& condition = prepared.text;
    const QString target = match.captured(2).trimmed();
    const double newValue = ParseDecimalDef(match.captured(3).trimmed(), 0);

    FormulaParser parser(m_services);
    parser.ThrowScanErrors(true);
    try {
        parser.SetExpression(condition);
        parser.Compile();
    } catch (const FormulaError& error) {
        Show(FormulaFailureMessage(R::AdditionalCondition, rule, prepared.TypedPosition(error.Position()),
                                   error.Reason()));
        return false;
    } catch (const SilentAbort&) {
        return false;
    }
    bool holds = false;
    try {
        holds = TruthOf(parser.Execute());
    } catch (const FormulaError&) {
        return true;
    } catch (const StepFailed&) {
        return true;
    }
    if (!holds)
        return true;
    if (target == QLatin1String("N")) {
        m_n = newValue;
        if (m_nRow >= 0)
            m_results.averageOds[m_nRow] = FormatFixed(m_n, 4);
    } else if (target == QLatin1String("P")) {
        m_p = newValue;
        if (m_pRow >= 0)
            m_results.averageOds[m_pRow] = FormatFixed(m_p, 4);
    }
    return true;
}

bool Calculation::ValidityHolds()
{
    FormulaParser parser(m_services);
    const R::Field references[] = {R::Reference1, R::Reference2};
    QStringList falseConditions;
    for (int i = 0; i < 2; ++i) {
        const QString typed = m_record.Text(references[i]);
        if (typed.trimmed().isEmpty()) {
            Show(
                Translate(QStringLiteral("实验成立条件%s为空！")).replace(QLatin1String("%s"), QString::number(i + 1)));
            return false;
        }
        const PreparedFormula prepared = PrepareFormula(typed, 0, static_cast<int>(typed.size()),
                                                        {{QStringLiteral("N"), m_n}, {QStringLiteral("P"), m_p}}, true);
        try {
            if (!TruthOf(Evaluate(parser, prepared.text)))
                falseConditions << FalseConditionText(i + 1, typed);
        } catch (const StepFailed& failure) {
            ShowFailure(FailureMessage(references[i], typed, prepared, failure));
            return false;
        }
    }
    if (!falseConditions.isEmpty())
        Show(Translate(QStringLiteral("条件不成立")) + QLatin1Char('\n') + falseConditions.join(QLatin1Char('\n')));
    return falseConditions.isEmpty();
}

// "Reference 1: N<=0.3 with N = 0.412 is false": the condition as typed and the control values put into it.
QString Calculation::FalseConditionText(int number, const QString& typed) const
{
    QStringList values;
    if (typed.contains(QLatin1Char('N')))
        values << QStringLiteral("N = ") + PlainNumberText(m_n);
    if (typed.contains(QLatin1Char('P')))
        values << QStringLiteral("P = ") + PlainNumberText(m_p);
    if (values.isEmpty())
        return Translate(QStringLiteral("实验成立条件%1：%2 不成立")).arg(QString::number(number), typed);
    return Translate(QStringLiteral("实验成立条件%1：%2（%3）不成立"))
        .arg(QString::number(number), typed, values.join(QStringLiteral(", ")));
}

// Returns false after its message when the sample's average is too large to calculate.
bool Calculation::AddSampleRow(const SampleRow& sample)
{
    const auto wells = m_wells.value(sample.id);
    const double s = CorrectedAverage(m_record, wells, R::ToIntDef(sample.repeats, 1), m_b);
    if (!Calculable(
            s, Translate(QStringLiteral("样本%s的平均OD过大，无法计算！")).replace(QLatin1String("%s"), sample.id)))
        return false;

    // The threshold's name stands before the first "=", blanks around it removed.
    const QString formula = m_record.Text(R::ThresholdFormula);
    const int equals = formula.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? QString() : formula.left(equals).trimmed();

    // A sample without a calculated value is not judged: criteria fed a made-up 0 would give a definite sign.
    const QString errorWord = Translate(QStringLiteral("错误"));
    QString calculated = errorWord;
    QString judgment = errorWord;
    QString suffix;
    std::optional<double> judgedValue; // the titer rests on the value of a row that was judged
    if (const std::optional<double> value = ThresholdValue(s, suffix)) {
        if (const std::optional<QString> judged = Judgment(name, *value, s)) {
            calculated = FormatFixed(*value, 2) + suffix;
            judgment = *judged;
            judgedValue = value;
        }
    }
    if (judgment == errorWord)
        ++m_failedRows;

    AddTiter(judgedValue, judgment);
    m_results.sampleIds << sample.id;
    m_results.wells << WellList(wells);
    m_results.averageOds << FormatFixed(s, 4);
    m_results.values << calculated;
    m_results.judgments << judgment;
    m_results.remarks << sample.remark;
    return true;
}

// The threshold value of a sample with average s, or nothing after the reason was shown (an empty formula, a
// formula that fails, or one that gives no number).
std::optional<double> Calculation::ThresholdValue(double s, QString& suffix)
{
    const QString formula = m_record.Text(R::ThresholdFormula);
    const int equals = formula.indexOf(QLatin1Char('='));
    QString expression = equals < 0 ? formula : formula.mid(equals + 1);
    if (expression.trimmed().isEmpty()) {
        Show(Translate(QStringLiteral("阈值公式为空")));
        return std::nullopt;
    }
    const PreparedFormula prepared =
        PrepareFormula(formula, equals + 1, static_cast<int>(formula.size()),
                       {{QStringLiteral("S"), s}, {QStringLiteral("N"), m_n}, {QStringLiteral("P"), m_p}}, true);
    if (expression.contains(QLatin1Char('%')))
        suffix = QStringLiteral("%");
    try {
        FormulaParser parser(m_services);
        const FormulaValue result = Evaluate(parser, prepared.text);
        // An unknown function gives no value (its message was shown).
        if (result.IsEmpty())
            return std::nullopt;
        const double value = NumberOf(result);
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (const StepFailed& failure) {
        ShowFailure(FailureMessage(R::ThresholdFormula, formula, prepared, failure));
        return std::nullopt;
    }
}

// Whether one criterion holds for the threshold value (under the formula's name) and the sample's average S; nothing
// after the reason was shown.
std::optional<bool> Calculation::CriterionHolds(R::Field field, const char16_t* emptyMessage, const QString& name,
                                                double value, double s)
{
    const QString& typed = m_record.Text(field);
    if (typed.trimmed().isEmpty()) {
        Show(Translate(QString::fromUtf16(emptyMessage)));
        return std::nullopt;
    }
    const PreparedFormula prepared =
        PrepareFormula(typed, 0, static_cast<int>(typed.size()), {{name, value}, {QStringLiteral("S"), s}}, true);
    try {
        FormulaParser parser(m_services);
        return TruthOf(Evaluate(parser, prepared.text));
    } catch (const StepFailed& failure) {
        ShowFailure(FailureMessage(field, typed, prepared, failure));
        return std::nullopt;
    }
}

// "+" when the positive criterion holds, else "-" when the negative one does, else the word for suspicious; nothing
// when either criterion cannot be evaluated.
std::optional<QString> Calculation::Judgment(const QString& name, double value, double s)
{
    const std::optional<bool> negative = CriterionHolds(R::NegativeJudgment, u"阴性条件为空", name, value, s);
    if (!negative)
        return std::nullopt;
    const std::optional<bool> positive = CriterionHolds(R::PositiveJudgment, u"阳性条件为空", name, value, s);
    if (!positive)
        return std::nullopt;
    if (*positive)
        return QStringLiteral("+");
    if (*negative)
        return QStringLiteral("-");
    return Translate(QStringLiteral("可疑"));
}

void Calculation::ReadTiterSettings()
{
    TiterSettings::Problem problem = TiterSettings::Problem::None;
    m_titers = TiterSettings::Parse(m_record.Text(R::TiterSlope), m_record.Text(R::TiterIntercept),
                                    m_record.Text(R::TiterGroups), &problem);
    switch (problem) {
    case TiterSettings::Problem::None:
        break;
    case TiterSettings::Problem::Incomplete:
        Show(Translate(QStringLiteral("滴度公式需同时填写斜率和截距，本次不计算滴度。")));
        break;
    case TiterSettings::Problem::BadNumber:
        Show(Translate(QStringLiteral("滴度斜率或截距不是数字，本次不计算滴度。")));
        break;
    case TiterSettings::Problem::BadGroups:
        Show(Translate(QStringLiteral("滴度分组须为逗号分隔的递增正数，本次不计算滴度。")));
        break;
    }
}

// The titer rests on the unrounded calculated value; a row that was not judged has none.
void Calculation::AddTiter(const std::optional<double>& judgedValue, const QString& judgment)
{
    if (!m_titers)
        return;
    const std::optional<double> titer = judgedValue ? m_titers->TiterOf(*judgedValue) : std::nullopt;
    m_results.titers << titer;
    m_titerSamples.append({titer, judgedValue.has_value(), judgment == QLatin1String("+")});
}

void Calculation::ComputeCv()
{
    QVector<double> x;
    for (int i = 0; i < m_results.RowCount(); ++i) {
        const QString& id = m_results.sampleIds.at(i);
        if (id != QLatin1String("B") && id != QLatin1String("N") && id != QLatin1String("P"))
            x << ParseDecimalDef(m_results.averageOds.at(i), 0);
    }
    m_results.odCv.reset();
    if (x.size() < 2)
        return;
    double mean = 0;
    for (double v : x)
        mean += v;
    mean /= x.size();
    if (mean == 0)
        return;
    double squares = 0;
    for (double v : x)
        squares += (v - mean) * (v - mean);
    const double cv = std::sqrt(squares / (x.size() - 1)) / mean;
    // Averages near the largest number overflow the squares; such a spread has no meaningful CV.
    if (std::isfinite(cv))
        m_results.odCv = cv;
}

} // namespace

CalculationOutcome CalculateResults(ExperimentRecord& record, UiServices& services)
{
    return Calculation(record, services).Run();
}
