#include "calc/ResultCalculation.h"

#include "base/NumberFormat.h"
#include "base/SilentAbort.h"
#include "base/UiServices.h"
#include "calc/BoundCriterion.h"
#include "calc/FormulaMessages.h"
#include "calc/Histogram.h"
#include "calc/PlateCurve.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/JudgmentMethod.h"
#include "formula/FormulaParser.h"
#include "lang/Language.h"
#include "qc/TiterEquation.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Forwards to the real services but shows each message text once per calculation: a faulty formula must not open
// one box per sample row. Keeps what it showed, in order.
class OnceServices final : public UiServices
{
public:
    explicit OnceServices(UiServices& inner) : m_inner(inner) {}

    void ShowMessage(const QString& text) override
    {
        if (!m_shown.contains(text)) {
            m_shown.insert(text);
            m_inOrder.append(text);
            m_inner.ShowMessage(text);
        }
    }
    const QStringList& Shown() const { return m_inOrder; }
    bool AskYesNo(const QString& text) override { return m_inner.AskYesNo(text); }
    QString OpenFileName(const FileDialogRequest& r) override { return m_inner.OpenFileName(r); }
    QString SaveFileName(const FileDialogRequest& r) override { return m_inner.SaveFileName(r); }
    QString ClipboardText() override { return m_inner.ClipboardText(); }
    void SetClipboardText(const QString& text) override { m_inner.SetClipboardText(text); }

private:
    UiServices& m_inner;
    QSet<QString> m_shown;
    QStringList m_inOrder;
};

double WellOd(const ExperimentRecord& record, int row, int col)
{
    return record.Reading(row, col).ValueOr(0);
}

using WellPositions = QVector<Well>;

// Every layout code with its wells in plate order (column by column), gathered in one walk over the plate.
QHash<QString, WellPositions> WellsByCode(const ExperimentRecord& record)
{
    QHash<QString, WellPositions> wells;
    for (int col = 0; col < ExperimentRecord::kCols; ++col)
        for (int row = 0; row < ExperimentRecord::kRows; ++row)
            wells[record.LayoutCode(row, col)].append({row, col});
    return wells;
}

QString WellList(const WellPositions& wells)
{
    QString list;
    list.reserve(wells.size() * 4);
    for (const auto& well : wells) {
        if (!list.isEmpty())
            list += QLatin1Char(',');
        well.AppendNameTo(list);
    }
    return list;
}

// Blank-corrected average whose running sum never drops below zero; 0 when count is not positive.
double CorrectedAverage(const ExperimentRecord& record, const WellPositions& wells, int count, double blank)
{
    double sum = 0;
    for (const auto& well : wells) {
        sum += WellOd(record, well.row, well.col) - blank;
        if (sum < 0)
            sum = 0;
    }
    return count > 0 ? sum / count : 0;
}

// The plain mean of the blank-corrected wells, which may be negative: the standard-curve method reads a response
// below the blank as below the range rather than as a zero OD, whatever the wells' order.
double MeanCorrected(const ExperimentRecord& record, const WellPositions& wells, double blank)
{
    double sum = 0;
    for (const auto& well : wells)
        sum += WellOd(record, well.row, well.col) - blank;
    return wells.isEmpty() ? 0 : sum / wells.size();
}

// "True"/"False" in any case, or a number (true when not 0); anything else cannot be read as a truth value.
bool TruthOf(const FormulaValue& value, bool throughText = false)
{
    if (value.IsBoolean() && !throughText)
        return value.AsBoolean();
    const QString text = value.ToText();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = ParseDecimal(text, &ok);
    if (!ok)
        throw FormulaFailure{Translate(QStringLiteral("“%1”不是有效的逻辑值")).arg(text)};
    return number != 0;
}

// The number of a value as its text reads (15 significant digits). A value that is none (a comparison's True or
// False) fails the step rather than passing for 0.
double NumberOf(const FormulaValue& value, TextRoundTripCache& roundTrips, bool throughText)
{
    if (value.IsNumber() && !throughText) {
        if (const std::optional<double> back = roundTrips.Of(value.AsNumber()))
            return *back;
    }
    const QString text = value.ToText();
    if (const std::optional<double> number = ParseDecimal(text))
        return *number;
    throw FormulaFailure{Translate(QStringLiteral("“%1”不是有效的数值")).arg(text)};
}

// The message of a formula step that failed, naming the field and the place in the typed text; empty when the
// failure's message was shown already.
QString FailureMessage(ExperimentRecord::Field field, const QString& typed, const FormulaFailure& failure)
{
    if (failure.message.isEmpty() && failure.reason.isEmpty())
        return QString();
    return FormulaFailureMessage(field, typed, failure.typedPosition,
                                 failure.reason.isEmpty() ? failure.message : failure.reason);
}

class Calculation
{
public:
    Calculation(const ExperimentRecord& record, UiServices& services, bool throughText)
        : m_record(record), m_services(services), m_wells(WellsByCode(record)), m_throughText(throughText),
          m_curveMethod(record.Method().JudgedBy() == JudgmentMethod::Kind::StandardCurve)
    {}

    CalculationResult Run();

private:
    CalculationResult::Outcome Calculate();
    bool ReadCurveSetup();
    bool LayoutMatches();
    bool NoSaturatedWells();
    bool EveryUsedWellHasANumber();
    bool AddControlRows();
    // The message is made only when it is shown: this runs for every sample of every plate.
    bool Calculable(double average, const std::function<QString()>& message);
    // Every code on the plate belongs to a control, a sample of the table or a standard; false after naming others.
    bool NoStrayWells();
    void AppendControlRow(const QString& id, const WellPositions& wells, double od);
    bool ApplyAdditionalRule();
    bool ValidityHolds();
    QString FalseConditionText(int number, const QString& typed) const;
    bool FitStandards();
    bool AddSampleRow(const SampleRow& sample, int index);
    void JudgeConcentration(ResultRow& row, double s, double dilution);
    void PrepareSampleFormulas();
    std::optional<double> ThresholdValue(double s);
    std::optional<bool> CriterionHolds(ExperimentRecord::Field field, std::unique_ptr<SubstitutedFormula>& formula,
                                       const char16_t* emptyMessage, double value, double s);
    std::optional<std::pair<Judgment, QString>> JudgmentOf(double value, double s);
    void JudgeByBound(ResultRow& row, const QString& negative, const QString& positive);
    void ComputeCv();
    void ReadTiterSettings();
    void AddTiter(ResultRow& row);
    void Show(const QString& text) { m_services.ShowMessage(text); }
    void ShowFailure(const QString& text)
    {
        if (!text.isEmpty())
            Show(text);
    }

    const ExperimentRecord& m_record;
    OnceServices m_services;
    const QHash<QString, WellPositions> m_wells;
    const bool m_throughText;
    const bool m_curveMethod;
    std::optional<PlateCurveSetup> m_curveSettings;
    QVector<double> m_dilutions; // one per sample row, standard-curve method only
    CalculationResult m_result;
    // The controls' average ODs, the blank's subtracted from the others; the rows that show them.
    double m_blankOd = 0;
    double m_negativeOd = 0;
    double m_positiveOd = 0;
    int m_negativeControlRow = -1;
    int m_positiveControlRow = -1;
    int m_failedRows = 0;
    std::optional<TiterSettings> m_titers;
    QVector<TiterSample> m_titerSamples;
    // The sample formulas, compiled once per plate: the threshold of S, N and P, the criteria of its value and S.
    bool m_sampleFormulasPrepared = false;
    QString m_thresholdName;
    QString m_valueSuffix;
    TextRoundTripCache m_roundTrips;
    std::unique_ptr<SubstitutedFormula> m_thresholdFormula;
    std::unique_ptr<SubstitutedFormula> m_negativeFormula;
    std::unique_ptr<SubstitutedFormula> m_positiveFormula;
    QString m_errorText;
    QString m_suspiciousText;
};

CalculationResult Calculation::Run()
{
    m_result.outcome = Calculate();
    // Rows of a calculation that stopped before its results would be half made; its caller keeps the earlier ones.
    if (!m_result.ReplacedResults())
        m_result.rows.clear();
    if (!m_result.ReachedReport()) {
        m_result.cv.reset();
        m_result.titerSummary.reset();
    }
    m_result.withTiters = m_titers.has_value() && !m_result.rows.isEmpty();
    m_result.messages = m_services.Shown();
    return std::move(m_result);
}

CalculationResult::Outcome Calculation::Calculate()
{
    using Outcome = CalculationResult::Outcome;
    if (m_curveMethod && !ReadCurveSetup())
        return Outcome::CurveFailed;
    if (!LayoutMatches())
        return Outcome::LayoutError;
    if (!NoSaturatedWells())
        return Outcome::SaturatedWell;
    if (!EveryUsedWellHasANumber())
        return Outcome::UnreadableWell;
    ReadTiterSettings();
    if (!AddControlRows())
        return Outcome::OutOfRange;
    if (!ApplyAdditionalRule() || !ValidityHolds())
        return Outcome::InvalidResult;
    if (m_curveMethod) {
        if (!FitStandards())
            return Outcome::CurveFailed;
        // A curve that fits too poorly makes the plate invalid, as an unmet validity condition does.
        const QString rejected = CurveAcceptanceError(*m_result.curve, *m_curveSettings);
        if (!rejected.isEmpty()) {
            Show(rejected);
            return Outcome::InvalidResult;
        }
    }
    for (int i = 0; i < m_record.SampleRowCount(); ++i) {
        if (!AddSampleRow(m_record.SampleTable().at(i), i))
            return Outcome::OutOfRange;
    }
    m_result.histogram = FillHistogram(m_record);
    ComputeCv();
    if (m_titers)
        m_result.titerSummary = SummariseTiters(m_titerSamples, m_titers->groupEdges);
    return m_failedRows > 0 ? Outcome::FormulaFailed : Outcome::Completed;
}

// A saturated well has no OD; reading its mark as 0 would turn a strong positive into a negative.
bool Calculation::NoSaturatedWells()
{
    QStringList saturated;
    for (const Well& well : m_record.UsedWells())
        if (m_record.Reading(well.row, well.col).GetState() == AbsorbanceReading::State::Saturated)
            saturated << well.Name();
    if (saturated.isEmpty())
        return true;
    Show(Translate(QStringLiteral("以下孔的吸光度饱和（OVER），无法计算：%1。请复测这些孔或填入吸光度。"))
             .arg(saturated.join(QStringLiteral(", "))));
    return false;
}

// An empty or unreadable absorbance is no measurement either: counted as 0 it would decide a control or a sample.
bool Calculation::EveryUsedWellHasANumber()
{
    QStringList unreadable;
    for (const Well& well : m_record.UsedWells()) {
        const AbsorbanceReading::State state = m_record.Reading(well.row, well.col).GetState();
        if (state == AbsorbanceReading::State::Empty || state == AbsorbanceReading::State::NotANumber)
            unreadable << well.Name();
    }
    if (unreadable.isEmpty())
        return true;
    Show(Translate(QStringLiteral("以下孔没有吸光度（空或不是数字），无法计算：%1。请填入这些孔的吸光度。"))
             .arg(unreadable.join(QStringLiteral(", "))));
    return false;
}

// The standard-curve method's settings and the samples' dilutions, read before anything else: bad ones stop the
// calculation with a message naming them.
bool Calculation::ReadCurveSetup()
{
    QString message;
    m_curveSettings = ReadPlateCurveSetup(m_record, message);
    if (!m_curveSettings) {
        Show(message);
        return false;
    }
    for (const SampleRow& sample : m_record.SampleTable()) {
        const std::optional<double> dilution = SampleDilution(sample, message);
        if (!dilution) {
            Show(message);
            return false;
        }
        message = DilutionRangeError(sample, *dilution, *m_curveSettings);
        if (!message.isEmpty()) {
            Show(message);
            return false;
        }
        m_dilutions << *dilution;
    }
    return true;
}

bool Calculation::LayoutMatches()
{
    const struct
    {
        const char16_t* code;
        int count;
        const char16_t* message;
    } controls[] = {
        {u"P", m_record.PositiveControlWells(), u"阳性对照布板错误！"},
        {u"N", m_record.NegativeControlWells(), u"阴性对照布板错误！"},
        {u"B", m_record.BlankWells(), u"空白孔布板错误！"},
    };
    for (const auto& control : controls) {
        if (m_wells.value(QString::fromUtf16(control.code)).size() != control.count) {
            Show(Translate(QString::fromUtf16(control.message)));
            return false;
        }
    }
    for (const SampleRow& sample : m_record.SampleTable()) {
        if (m_wells.value(sample.id).size() != sample.repeats.value_or(1)) {
            Show(Translate(QStringLiteral("样本%s布板错误！")).replace(QLatin1String("%s"), sample.id));
            return false;
        }
    }
    if (!NoStrayWells())
        return false;
    if (m_curveSettings) {
        const QString error = StandardLayoutError(m_record, *m_curveSettings);
        if (!error.isEmpty()) {
            Show(error);
            return false;
        }
    }
    return true;
}

bool Calculation::NoStrayWells()
{
    // Wells laid out for a sample the table no longer has (the sample count was lowered) would drop out of the
    // results unseen; the user clears them or raises the count. Standards are the curve's check.
    // "-" marks an unused well.
    QSet<QString> known{QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("-"), QString()};
    for (const SampleRow& sample : m_record.SampleTable())
        known.insert(sample.id);
    QStringList stray;
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        if (!known.contains(it.key()) && !it.key().startsWith(QLatin1String("STD")))
            stray << QStringLiteral("%1 (%2)").arg(it.key(), WellList(it.value()));
    }
    if (stray.isEmpty())
        return true;
    stray.sort();
    Show(Translate(QStringLiteral("布板中有不在样本表中的样本：%1。请清除这些孔，或增加样本数。"))
             .arg(stray.join(QStringLiteral("; "))));
    return false;
}

void Calculation::AppendControlRow(const QString& id, const WellPositions& wells, double od)
{
    ResultRow row;
    row.id = id;
    row.wells = WellList(wells);
    row.averageOd = od;
    m_result.rows << row;
}

// Returns false after its message when an average is too large to calculate (wells near the largest number).
bool Calculation::AddControlRows()
{
    const int blankCount = m_record.BlankWells();
    if (blankCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("B"));
        double sum = 0;
        for (const auto& well : wells)
            sum += WellOd(m_record, well.row, well.col);
        m_blankOd = sum / blankCount;
        if (!Calculable(m_blankOd, [] { return Translate(QStringLiteral("空白孔的平均OD过大，无法计算！")); }))
            return false;
        AppendControlRow(QStringLiteral("B"), wells, m_blankOd);
    }
    const int positiveCount = m_record.PositiveControlWells();
    if (positiveCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("P"));
        m_positiveOd = CorrectedAverage(m_record, wells, positiveCount, m_blankOd);
        if (!Calculable(m_positiveOd, [] { return Translate(QStringLiteral("阳性对照的平均OD过大，无法计算！")); }))
            return false;
        m_positiveControlRow = m_result.RowCount();
        AppendControlRow(QStringLiteral("P"), wells, m_positiveOd);
    }
    const int negativeCount = m_record.NegativeControlWells();
    if (negativeCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("N"));
        m_negativeOd = CorrectedAverage(m_record, wells, negativeCount, m_blankOd);
        if (!Calculable(m_negativeOd, [] { return Translate(QStringLiteral("阴性对照的平均OD过大，无法计算！")); }))
            return false;
        m_negativeControlRow = m_result.RowCount();
        AppendControlRow(QStringLiteral("N"), wells, m_negativeOd);
    }
    return true;
}

bool Calculation::Calculable(double average, const std::function<QString()>& message)
{
    if (std::isfinite(average))
        return true;
    Show(message());
    return false;
}

// Returns false when the command must end (the condition did not compile).
bool Calculation::ApplyAdditionalRule()
{
    const QString rule = m_record.Text(ExperimentRecord::AdditionalCondition);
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
                       {{QStringLiteral("N"), m_negativeOd}, {QStringLiteral("P"), m_positiveOd}}, false);
    const QString& condition = prepared.text;
    const QString target = match.captured(2).trimmed();
    // "1.2.3" matches the pattern's digits and points but is no number: refused as a rule of the wrong form.
    const std::optional<double> newValue = ParseDecimal(match.captured(3).trimmed());
    if (!newValue) {
        Show(Translate(QStringLiteral("未匹配到正确的 \"if ... then ... = ...\" 格式")));
        return true;
    }

    FormulaParser parser(m_services);
    parser.ThrowScanErrors(true);
    try {
        parser.SetExpression(condition);
        parser.Compile();
    } catch (const FormulaError& error) {
        Show(FormulaFailureMessage(ExperimentRecord::AdditionalCondition, rule,
                                   prepared.TypedPosition(error.Position()), error.Reason()));
        return false;
    } catch (const SilentAbort&) {
        return false;
    }
    bool holds = false;
    try {
        holds = TruthOf(parser.Execute());
    } catch (const FormulaError&) {
        return true;
    } catch (const FormulaFailure&) {
        return true;
    }
    if (!holds)
        return true;
    if (target == QLatin1String("N")) {
        m_negativeOd = *newValue;
        if (m_negativeControlRow >= 0)
            m_result.rows[m_negativeControlRow].averageOd = m_negativeOd;
    } else if (target == QLatin1String("P")) {
        m_positiveOd = *newValue;
        if (m_positiveControlRow >= 0)
            m_result.rows[m_positiveControlRow].averageOd = m_positiveOd;
    }
    return true;
}

bool Calculation::ValidityHolds()
{
    const ExperimentRecord::Field references[] = {ExperimentRecord::Reference1, ExperimentRecord::Reference2};
    QStringList falseConditions;
    for (int i = 0; i < 2; ++i) {
        const QString typed = m_record.Text(references[i]);
        if (typed.trimmed().isEmpty() && m_record.Method().ConditionsOptional())
            continue;
        if (typed.trimmed().isEmpty()) {
            Show(
                Translate(QStringLiteral("实验成立条件%s为空！")).replace(QLatin1String("%s"), QString::number(i + 1)));
            return false;
        }
        SubstitutedFormula formula(m_services, typed, 0, static_cast<int>(typed.size()),
                                   {QStringLiteral("N"), QStringLiteral("P")}, true);
        const double values[] = {m_negativeOd, m_positiveOd};
        try {
            if (!TruthOf(formula.EvaluateText(values)))
                falseConditions << FalseConditionText(i + 1, typed);
        } catch (const FormulaFailure& failure) {
            ShowFailure(FailureMessage(references[i], typed, failure));
            return false;
        }
    }
    if (!falseConditions.isEmpty())
        Show(Translate(QStringLiteral("条件不成立")) + QLatin1Char('\n') + falseConditions.join(QLatin1Char('\n')));
    return falseConditions.isEmpty();
}

// "Reference 1: N<=0.3 with N = 0.4120 is false": the condition as typed and the control ODs put into it, written
// as ODs are everywhere else.
QString Calculation::FalseConditionText(int number, const QString& typed) const
{
    QStringList values;
    if (typed.contains(QLatin1Char('N')))
        values << QStringLiteral("N = ") + FormatFixed(m_negativeOd, 4);
    if (typed.contains(QLatin1Char('P')))
        values << QStringLiteral("P = ") + FormatFixed(m_positiveOd, 4);
    if (values.isEmpty())
        return Translate(QStringLiteral("实验成立条件%1：%2 不成立")).arg(QString::number(number), typed);
    return Translate(QStringLiteral("实验成立条件%1：%2（%3）不成立"))
        .arg(QString::number(number), typed, values.join(QStringLiteral(", ")));
}

// The standards' wells, blank-corrected, fitted; false after the message that names why there is no curve.
bool Calculation::FitStandards()
{
    QString message;
    std::optional<StandardCurve> curve = FitPlateCurve(m_record, *m_curveSettings, m_blankOd, message);
    if (!curve) {
        Show(message);
        return false;
    }
    m_result.curve = std::move(curve);
    return true;
}

// Returns false after its message when the sample's average is too large to calculate.
bool Calculation::AddSampleRow(const SampleRow& sample, int index)
{
    const auto wells = m_wells.value(sample.id);
    const double s = m_curveMethod ? MeanCorrected(m_record, wells, m_blankOd)
                                   : CorrectedAverage(m_record, wells, sample.repeats.value_or(1), m_blankOd);
    if (!Calculable(s, [&sample] {
            return Translate(QStringLiteral("样本%s的平均OD过大，无法计算！")).replace(QLatin1String("%s"), sample.id);
        }))
        return false;

    PrepareSampleFormulas();
    ResultRow row;
    row.id = sample.id;
    row.wells = WellList(wells);
    row.averageOd = s;
    row.remark = sample.remark;
    if (m_curveMethod) {
        QVector<double> corrected;
        for (const auto& well : wells)
            corrected.append(WellOd(m_record, well.row, well.col) - m_blankOd);
        row.replicateCvPercent = CvPercent(corrected);
        JudgeConcentration(row, s, m_dilutions.value(index, 1.0));
        m_result.rows << row;
        return true;
    }
    // A sample without a calculated value is not judged: criteria fed a made-up 0 would give a definite sign.
    row.judgment = Judgment::Error;
    row.judgmentText = m_errorText;
    if (const std::optional<double> value = ThresholdValue(s)) {
        if (const std::optional<std::pair<Judgment, QString>> judged = JudgmentOf(*value, s)) {
            row.value = value;
            row.valueSuffix = m_valueSuffix;
            std::tie(row.judgment, row.judgmentText) = *judged;
        }
    }
    if (row.judgment == Judgment::Error)
        ++m_failedRows;

    AddTiter(row);
    m_result.rows.append(std::move(row));
    return true;
}

void Calculation::PrepareSampleFormulas()
{
    if (m_sampleFormulasPrepared)
        return;
    m_sampleFormulasPrepared = true;
    m_errorText = Translate(QStringLiteral("错误"));
    m_suspiciousText = Translate(QStringLiteral("可疑"));
    // A standard curve's criteria judge the concentration "C"; it has no threshold formula.
    if (m_curveMethod) {
        m_thresholdName = QStringLiteral("C");
        return;
    }
    // The threshold's name stands before the first "=", blanks around it removed.
    const QString& formula = m_record.Text(ExperimentRecord::ThresholdFormula);
    const int equals = formula.indexOf(QLatin1Char('='));
    m_thresholdName = equals < 0 ? QString() : formula.left(equals).trimmed();
    const QString expression = equals < 0 ? formula : formula.mid(equals + 1);
    if (expression.trimmed().isEmpty())
        return;
    if (expression.contains(QLatin1Char('%')))
        m_valueSuffix = QStringLiteral("%");
    m_thresholdFormula = std::make_unique<SubstitutedFormula>(
        m_services, formula, equals + 1, static_cast<int>(formula.size()),
        QStringList{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("P")}, true, &m_roundTrips);
}

// The sample's concentration off the curve and, when the kit gives criteria, its judgment from the concentration
// "C". Outside the range the sample has only a bound: it is judged where a plain comparison is decided by the bound
// alone (its note says so), else left unjudged with the reason.
void Calculation::JudgeConcentration(ResultRow& row, double s, double dilution)
{
    const SampleConcentration concentration = m_result.curve->Read(s, dilution);
    row.concentration = concentration.value;
    row.concentrationFlag = concentration.flag;
    row.concentrationBound = concentration.bound;
    row.extrapolatedConcentration = concentration.extrapolated;
    row.dilution = dilution;
    if (const std::optional<double> lod = m_result.curve->lod) {
        const std::optional<double> read = concentration.value ? concentration.value : concentration.extrapolated;
        row.belowLod = read ? *read / dilution < *lod : concentration.flag == ConcentrationFlag::BelowLloq;
    }
    const QString& negative = m_record.Text(ExperimentRecord::NegativeJudgment);
    const QString& positive = m_record.Text(ExperimentRecord::PositiveJudgment);
    const bool withCriteria = !negative.trimmed().isEmpty() || !positive.trimmed().isEmpty();
    if (!withCriteria)
        return;
    if (!concentration.value) {
        JudgeByBound(row, negative, positive);
        return;
    }
    if (const std::optional<std::pair<Judgment, QString>> judged = JudgmentOf(*concentration.value, s)) {
        std::tie(row.judgment, row.judgmentText) = *judged;
    } else {
        row.judgment = Judgment::Error;
        row.judgmentText = m_errorText;
        ++m_failedRows;
    }
}

void Calculation::JudgeByBound(ResultRow& row, const QString& negative, const QString& positive)
{
    QString bound = row.ConcentrationText().section(QLatin1Char(' '), 0, 0);
    if (!m_result.curve->unit.isEmpty())
        bound += QLatin1Char(' ') + m_result.curve->unit;
    const auto decided = [&](const QString& criterion) -> std::optional<bool> {
        if (criterion.trimmed().isEmpty() || !row.concentrationBound)
            return std::nullopt;
        return CriterionBeyondBound(criterion, m_thresholdName, row.concentrationFlag, *row.concentrationBound);
    };
    const std::optional<bool> isNegative = decided(negative);
    const std::optional<bool> isPositive = decided(positive);
    if (!isNegative || !isPositive) {
        row.judgmentNote = Translate(QStringLiteral("浓度在定量范围外（%1），不按判定条件判定。")).arg(bound);
        return;
    }
    if (*isPositive)
        std::tie(row.judgment, row.judgmentText) = std::make_pair(Judgment::Positive, QStringLiteral("+"));
    else if (*isNegative)
        std::tie(row.judgment, row.judgmentText) = std::make_pair(Judgment::Negative, QStringLiteral("-"));
    else
        std::tie(row.judgment, row.judgmentText) = std::make_pair(Judgment::Suspicious, m_suspiciousText);
    row.judgmentNote = Translate(QStringLiteral("浓度在定量范围外，按界限%1判定。")).arg(bound);
}

// The threshold value of a sample with average s, or nothing after the reason was shown (an empty formula, a
// formula that fails, or one that gives no number).
std::optional<double> Calculation::ThresholdValue(double s)
{
    if (!m_thresholdFormula) {
        Show(Translate(QStringLiteral("阈值公式为空")));
        return std::nullopt;
    }
    const double values[] = {s, m_negativeOd, m_positiveOd};
    try {
        const FormulaValue result =
            m_throughText ? m_thresholdFormula->EvaluateText(values) : m_thresholdFormula->Evaluate(values);
        // An unknown function gives no value (its message was shown).
        if (result.IsEmpty())
            return std::nullopt;
        const double value = NumberOf(result, m_roundTrips, m_throughText);
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (const FormulaFailure& failure) {
        ShowFailure(FailureMessage(ExperimentRecord::ThresholdFormula,
                                   m_record.Text(ExperimentRecord::ThresholdFormula), failure));
        return std::nullopt;
    }
}

// Whether one criterion holds for the threshold value (under the formula's name) and the sample's average S; nothing
// after the reason was shown.
std::optional<bool> Calculation::CriterionHolds(ExperimentRecord::Field field,
                                                std::unique_ptr<SubstitutedFormula>& formula,
                                                const char16_t* emptyMessage, double value, double s)
{
    const QString& typed = m_record.Text(field);
    if (!formula) {
        if (typed.trimmed().isEmpty()) {
            Show(Translate(QString::fromUtf16(emptyMessage)));
            return std::nullopt;
        }
        formula = std::make_unique<SubstitutedFormula>(m_services, typed, 0, static_cast<int>(typed.size()),
                                                       QStringList{m_thresholdName, QStringLiteral("S")}, true,
                                                       &m_roundTrips);
    }
    const double values[] = {value, s};
    try {
        return TruthOf(m_throughText ? formula->EvaluateText(values) : formula->Evaluate(values), m_throughText);
    } catch (const FormulaFailure& failure) {
        ShowFailure(FailureMessage(field, typed, failure));
        return std::nullopt;
    }
}

// "+" when the positive criterion holds, else "-" when the negative one does, else the word for suspicious; nothing
// when either criterion cannot be evaluated.
std::optional<std::pair<Judgment, QString>> Calculation::JudgmentOf(double value, double s)
{
    const std::optional<bool> negative =
        CriterionHolds(ExperimentRecord::NegativeJudgment, m_negativeFormula, u"阴性条件为空", value, s);
    if (!negative)
        return std::nullopt;
    const std::optional<bool> positive =
        CriterionHolds(ExperimentRecord::PositiveJudgment, m_positiveFormula, u"阳性条件为空", value, s);
    if (!positive)
        return std::nullopt;
    if (*positive)
        return std::make_pair(Judgment::Positive, QStringLiteral("+"));
    if (*negative)
        return std::make_pair(Judgment::Negative, QStringLiteral("-"));
    return std::make_pair(Judgment::Suspicious, m_suspiciousText);
}

void Calculation::ReadTiterSettings()
{
    TiterSettings::Problem problem = TiterSettings::Problem::None;
    m_titers = TiterSettings::Parse(m_record.Text(ExperimentRecord::TiterSlope),
                                    m_record.Text(ExperimentRecord::TiterIntercept),
                                    m_record.Text(ExperimentRecord::TiterGroups), &problem);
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
void Calculation::AddTiter(ResultRow& row)
{
    if (!m_titers)
        return;
    row.titer = row.value ? m_titers->TiterOf(*row.value) : std::nullopt;
    m_titerSamples.append({row.titer, row.value.has_value(), row.judgment == Judgment::Positive});
}

void Calculation::ComputeCv()
{
    // The averages as the rows show them, four decimals.
    QVector<double> x;
    for (const ResultRow& row : m_result.rows) {
        if (!row.IsControl())
            x << RoundFixed(row.averageOd.value_or(0), 4);
    }
    m_result.cv.reset();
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
        m_result.cv = cv;
}

} // namespace

CalculationResult CalculateResults(const ExperimentRecord& record, UiServices& services)
{
    return Calculation(record, services, false).Run();
}

CalculationResult CalculateResultsThroughText(const ExperimentRecord& record, UiServices& services)
{
    return Calculation(record, services, true).Run();
}
