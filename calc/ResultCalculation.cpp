#include "calc/ResultCalculation.h"

#include "base/SilentAbort.h"
#include "base/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/NumberFormat.h"
#include "formula/FormulaParser.h"
#include "lang/Language.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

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
    QString message; // empty when the failure's message was shown already (scanner errors)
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
        parser.SetExpression(text);
        parser.Compile();
        return parser.Execute();
    } catch (const FormulaError& error) {
        throw StepFailed{error.Message()};
    } catch (const SilentAbort&) {
        throw StepFailed{};
    }
}

QString Substituted(QString text, std::initializer_list<QPair<QString, double>> quantities)
{
    for (const auto& quantity : quantities)
        text.replace(quantity.first, PlainNumberText(quantity.second));
    return text;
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
    void AddControlRows();
    void AppendRow(const QString& id, const QString& wells, double od);
    bool ApplyAdditionalRule();
    bool ValidityHolds();
    void AddSampleRow(const SampleRow& sample);
    void ComputeCv();
    void Show(const QString& text) { m_services.ShowMessage(text); }

    R& m_record;
    OnceServices m_services;
    const QHash<QString, WellPositions> m_wells;
    ResultSet m_results;
    double m_b = 0;
    double m_n = 0;
    double m_p = 0;
    int m_nRow = -1;
    int m_pRow = -1;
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
    AddControlRows();
    const bool valid = ApplyAdditionalRule() && ValidityHolds();
    if (!valid) {
        // The CV belongs to the last completed calculation and stays with its report.
        const std::optional<double> previousCv = m_record.Results.odCv;
        m_record.Results = m_results;
        m_record.Results.odCv = previousCv;
        outcome.stop = CalculationOutcome::InvalidResult;
        return outcome;
    }
    for (const SampleRow& sample : m_record.SampleTable())
        AddSampleRow(sample);
    outcome.histogram = FillHistogram(m_record);
    ComputeCv();
    m_record.Results = m_results;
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
}

void Calculation::AddControlRows()
{
    const int blankCount = R::ToIntDef(m_record.Text(R::BlankRepeats), 0);
    if (blankCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("B"));
        double sum = 0;
        for (const auto& well : wells)
            sum += WellOd(m_record, well.first, well.second);
        m_b = sum / blankCount;
        AppendRow(QStringLiteral("B"), WellList(wells), m_b);
    }
    const int positiveCount = R::ToIntDef(m_record.Text(R::PositiveCtrlRepeats), 1);
    if (positiveCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("P"));
        m_p = CorrectedAverage(m_record, wells, positiveCount, m_b);
        m_pRow = m_results.RowCount();
        AppendRow(QStringLiteral("P"), WellList(wells), m_p);
    }
    const int negativeCount = R::ToIntDef(m_record.Text(R::NegativeCtrlRepeats), 1);
    if (negativeCount > 0) {
        const auto wells = m_wells.value(QStringLiteral("N"));
        m_n = CorrectedAverage(m_record, wells, negativeCount, m_b);
        m_nRow = m_results.RowCount();
        AppendRow(QStringLiteral("N"), WellList(wells), m_n);
    }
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
    const QString condition =
        Substituted(match.captured(1).trimmed(), {{QStringLiteral("N"), m_n}, {QStringLiteral("P"), m_p}});
    const QString target = match.captured(2).trimmed();
    const double newValue = ParseDecimalDef(match.captured(3).trimmed(), 0);

    FormulaParser parser(m_services);
    try {
        parser.SetExpression(condition);
        parser.Compile();
    } catch (const FormulaError& error) {
        Show(error.Message());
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
    bool allTrue = true;
    for (int i = 0; i < 2; ++i) {
        QString text = m_record.Text(references[i]);
        if (text.trimmed().isEmpty()) {
            Show(
                Translate(QStringLiteral("实验成立条件%s为空！")).replace(QLatin1String("%s"), QString::number(i + 1)));
            return false;
        }
        text.remove(QLatin1Char('%'));
        text = Substituted(text, {{QStringLiteral("N"), m_n}, {QStringLiteral("P"), m_p}});
        try {
            allTrue = TruthOf(Evaluate(parser, text)) && allTrue;
        } catch (const StepFailed& failure) {
            if (!failure.message.isEmpty())
                Show(failure.message);
            return false;
        }
    }
    if (!allTrue)
        Show(Translate(QStringLiteral("条件不成立")));
    return allTrue;
}

void Calculation::AddSampleRow(const SampleRow& sample)
{
    const QString errorWord = Translate(QStringLiteral("错误"));
    const auto wells = m_wells.value(sample.id);
    const double s = CorrectedAverage(m_record, wells, R::ToIntDef(sample.repeats, 1), m_b);

    // The threshold's name stands before the first "=", blanks around it removed.
    const QString formula = m_record.Text(R::ThresholdFormula);
    const int equals = formula.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? QString() : formula.left(equals).trimmed();
    QString expression =
        Substituted(equals < 0 ? formula : formula.mid(equals + 1),
                    {{QStringLiteral("S"), s}, {QStringLiteral("N"), m_n}, {QStringLiteral("P"), m_p}});
    QString suffix;
    if (expression.contains(QLatin1Char('%'))) {
        suffix = QStringLiteral("%");
        expression.remove(QLatin1Char('%'));
    }

    double value = 0;
    QString calculated;
    try {
        FormulaParser parser(m_services);
        value = NumberOf(Evaluate(parser, expression));
        calculated = FormatFixed(value, 2) + suffix;
    } catch (const StepFailed&) {
        value = 0;
        calculated = errorWord;
    }

    QString judgment;
    const auto criterion = [&](R::Field field) {
        QString text = m_record.Text(field);
        if (!name.isEmpty())
            text.replace(name, PlainNumberText(value));
        text.remove(QLatin1Char('%'));
        text.replace(QLatin1String("S"), PlainNumberText(s));
        FormulaParser parser(m_services);
        return TruthOf(Evaluate(parser, text));
    };
    try {
        if (criterion(R::NegativeJudgment))
            judgment = QStringLiteral("-");
        if (criterion(R::PositiveJudgment))
            judgment = QStringLiteral("+");
        if (judgment.isEmpty())
            judgment = Translate(QStringLiteral("可疑"));
    } catch (const StepFailed&) {
        calculated = errorWord;
    }

    m_results.sampleIds << sample.id;
    m_results.wells << WellList(wells);
    m_results.averageOds << FormatFixed(s, 4);
    m_results.values << calculated;
    m_results.judgments << judgment;
    m_results.remarks << sample.remark;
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
    m_results.odCv = std::sqrt(squares / (x.size() - 1)) / mean;
}

} // namespace

CalculationOutcome CalculateResults(ExperimentRecord& record, UiServices& services)
{
    return Calculation(record, services).Run();
}
