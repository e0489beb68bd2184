/*
 * Holds the one open experiment and keeps its fields, sample table and 96-well plate consistent as
 * they change. Most setters compare with the stored value and return silently on a match;
 * otherwise they store the value, emit that field's signal and call MarkChanged, which emits
 * modifiedChanged only on the first change since MarkSaved. Count changes go from SetCount to
 * RunRule, which either rebuilds the sample table or checks the plate's well limit; an over-limit
 * count is refused by clearing it through SetCount, which reruns the rule on the empty count. The
 * curve's text fields live in m_curve rather than m_texts, and messages go to the UiServices given
 * at construction.
 */
#include "experiment/ExperimentRecord.h"

#include "base/Clock.h"
#include "base/NumberFormat.h"
#include "base/UiServices.h"
#include "lang/Language.h"

#include <algorithm>

namespace {

const QString kWellLimitMessage = QStringLiteral("超过96个孔，输入不合理！");

} // namespace

std::optional<int> ExperimentRecord::ParseInt(const QString& text)
{
    bool ok = false;
    // QString::toInt clears ok for empty text, non-digits and values outside int range and then
    // returns 0, so the flag, not the value, decides between a count and nothing.
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

ExperimentRecord::ExperimentRecord(UiServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_testDate(Clock::Now()), m_samples(kInitialSampleRows)
{
    // "-" is the code UsedWells treats as an unassigned well, so a new record starts with an empty
    // plate; the initial sample rows have empty IDs and are replaced with generated ones by the
    // first positive sample count.
    m_layout.fill(QStringLiteral("-"));
}

QString ExperimentRecord::Text(Field field) const
{
    // The curve fields are rebuilt from m_curve, so their slots in m_texts are never read.
    return IsCurveField(field) ? CurveText(m_curve, field) : m_texts[field];
}

void ExperimentRecord::SetText(Field field, const QString& text)
{
    if (IsCurveField(field)) {
        // A copy is edited so that SetCurve can compare old and new settings and signal only the
        // texts that differ; IsCurveField limits the default branch to CurveMinR2.
        CurveSettings settings = m_curve;
        switch (field) {
        case StandardConcentrations:
            settings.SetConcentrations(text);
            break;
        case ConcentrationUnit:
            settings.SetUnit(text);
            break;
        case CurveModel:
            settings.SetModel(text);
            break;
        case CurveWeighting:
            settings.SetWeighting(text);
            break;
        default:
            settings.SetMinimumR2(text);
            break;
        }
        SetCurve(settings);
        return;
    }
    // An equal text returns before any signal or MarkChanged, so observers echoing a value back do
    // not loop.
    if (m_texts[field] == text)
        return;
    m_texts[field] = text;
    Q_EMIT textChanged(field);
    MarkChanged();
}

void ExperimentRecord::SetCurve(const CurveSettings& settings)
{
    if (m_curve == settings)
        return;
    // The old settings are kept so each of the five texts can be compared; changing only the unit
    // emits textChanged(ConcentrationUnit) once.
    const CurveSettings before = m_curve;
    m_curve = settings;
    for (Field field : {StandardConcentrations, ConcentrationUnit, CurveModel, CurveWeighting, CurveMinR2}) {
        if (CurveText(before, field) != CurveText(m_curve, field))
            Q_EMIT textChanged(field);
    }
    MarkChanged();
}

QString ExperimentRecord::CurveText(const CurveSettings& settings, Field field)
{
    switch (field) {
    case StandardConcentrations:
        return settings.ConcentrationsText();
    case ConcentrationUnit:
        return settings.Unit();
    case CurveModel:
        return settings.Model().text;
    case CurveWeighting:
        return settings.Weighting().text;
    default:
        return settings.MinimumR2().text;
    }
}

void ExperimentRecord::SetCount(CountField field, std::optional<int> count)
{
    // This check also ends the refusal path: RefuseOverLimit sets the count to nothing, and a
    // second refusal of an already empty count returns here without rerunning the rule.
    if (m_counts[field] == count)
        return;
    m_counts[field] = count;
    Q_EMIT countChanged(field);
    RunRule(field);
}

void ExperimentRecord::RunRule(CountField field)
{
    switch (field) {
    case SampleCount:
        RunSampleCountRule();
        break;
    case SampleRepeats:
        RunSampleRepeatsRule();
        break;
    // These counts only add wells to the plate total, so their rule is the limit check alone.
    case PositiveCtrlRepeats:
    case NegativeCtrlRepeats:
    case BlankRepeats:
    case StandardCount:
    case StandardRepeats:
    case CountFieldCount:
        RunControlRepeatsRule(field);
        break;
    }
}

bool ExperimentRecord::ExceedsWellLimit() const
{
    // All terms are widened to qint64 so that the product count * repeats of two int counts cannot
    // overflow.
    const qint64 blank = BlankWells();
    const qint64 negative = NegativeControlWells();
    const qint64 positive = PositiveControlWells();
    const qint64 count = m_counts[SampleCount].value_or(0);
    const qint64 repeats = m_counts[SampleRepeats].value_or(1);
    const qint64 standards = qint64(StandardLevelCount()) * StandardWellsPerLevel();
    // A table cannot have more rows than the plate has wells, even when each sample is given no well.
    if (count > kWells || StandardLevelCount() > kWells)
        return true;
    // Example: blank 0, controls 2 and 2, no standards, 30 samples at 3 wells give 94, within 96;
    // at 4 wells per sample the total is 124 and the count is refused.
    return blank + negative + positive + standards + count * repeats > kWells;
}

int ExperimentRecord::StandardLevelCount() const
{
    // Standards take wells only under a method that places them, whatever StandardCount holds.
    if (!m_method->PlacesStandards())
        return 0;
    // A negative typed count is clamped to 0 levels.
    return std::max(0, m_counts[StandardCount].value_or(0));
}

int ExperimentRecord::StandardWellsPerLevel() const
{
    return std::max(0, m_counts[StandardRepeats].value_or(2));
}

void ExperimentRecord::RefuseOverLimit(CountField field)
{
    // The message is shown before the count is cleared, and clearing reruns the rule: a refused
    // sample count falls back to one empty row.
    m_services.ShowMessage(Translate(kWellLimitMessage));
    SetCount(field, std::nullopt);
}

void ExperimentRecord::RunSampleCountRule()
{
    const int count = m_counts[SampleCount].value_or(0);
    // Current rows are saved before the table shrinks, and before the limit check, so every count
    // typed while remembering leaves its rows recoverable.
    RememberRows();
    if (count <= 0) {
        // A count of zero, a negative count or an empty count leaves one blank row rather than an
        // empty table.
        ResetSampleTable(QVector<SampleRow>(1));
        MarkChanged();
        return;
    }
    if (ExceedsWellLimit()) {
        RefuseOverLimit(SampleCount);
        return;
    }
    const int repeats = m_counts[SampleRepeats].value_or(1);
    // Read after RememberRows, so m_removedRows already holds the current rows as well as those
    // removed earlier.
    const QVector<SampleRow>& kept = m_rememberRows ? m_removedRows : m_samples;
    QVector<SampleRow> rows(count);
    for (int k = 0; k < count; ++k) {
        if (k < kept.size() && !kept[k].id.isEmpty())
            rows[k] = kept[k];
        else
            rows[k] = {QStringLiteral("S%1").arg(k + 1), QString(), repeats};
    }
    // Rows with an empty ID take a generated ID and the current SampleRepeats; e.g. count 3 on the
    // initial table gives S1, S2, S3.
    ResetSampleTable(std::move(rows));
    MarkChanged();
}

void ExperimentRecord::RememberRows()
{
    if (!m_rememberRows)
        return;
    // Rows are stored at their table index; the vector only grows, and an empty-ID row leaves any
    // earlier row at that index in place.
    for (int k = 0; k < m_samples.size(); ++k) {
        if (m_samples[k].id.isEmpty())
            continue;
        if (k >= m_removedRows.size())
            m_removedRows.resize(k + 1);
        m_removedRows[k] = m_samples[k];
    }
}

void ExperimentRecord::RememberRemovedSampleRows(bool on)
{
    m_rememberRows = on;
    // Turning remembering off drops the saved rows, so the next count builds only from the visible
    // table.
    if (!on)
        m_removedRows.clear();
}

void ExperimentRecord::RunSampleRepeatsRule()
{
    if (ExceedsWellLimit()) {
        RefuseOverLimit(SampleRepeats);
        return;
    }
    const int repeats = m_counts[SampleRepeats].value_or(1);
    bool changed = false;
    // The new count overwrites every row's repeats, including values edited per row.
    for (SampleRow& row : m_samples) {
        if (row.repeats != repeats) {
            row.repeats = repeats;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT sampleTableChanged();
    // Marked changed even when no row differed, since the count itself changed.
    MarkChanged();
}

void ExperimentRecord::RunControlRepeatsRule(CountField field)
{
    if (ExceedsWellLimit()) {
        RefuseOverLimit(field);
        return;
    }
    MarkChanged();
}

void ExperimentRecord::ResetSampleTable(QVector<SampleRow> rows)
{
    // An identical table emits nothing, so table views are not rebuilt for no change.
    if (rows == m_samples)
        return;
    m_samples = std::move(rows);
    Q_EMIT sampleTableChanged();
}

void ExperimentRecord::SetTestDate(const QDateTime& date)
{
    if (date == m_testDate)
        return;
    m_testDate = date;
    Q_EMIT testDateChanged();
    MarkChanged();
}

void ExperimentRecord::SetMethod(const JudgmentMethod& method)
{
    // SetMethod never marks the record changed; ApplyMethodPreset does.
    if (method == *m_method)
        return;
    // The list's own method, so a copy the caller holds need not outlive the record.
    m_method = &JudgmentMethod::FromIndex(method.Index());
    Q_EMIT methodChanged();
}

void ExperimentRecord::ApplyMethodPreset(const JudgmentMethod& method)
{
    SetMethod(method);
    MarkChanged();
    const JudgmentMethod::Preset* preset = method.ChoicePreset();
    if (!preset)
        return;
    // Each preset value goes through its setter, so it signals and the control counts rerun the
    // well-limit check.
    SetText(Reference1, preset->reference1);
    SetText(Reference2, preset->reference2);
    SetText(ThresholdFormula, preset->thresholdFormula);
    SetText(NegativeJudgment, preset->negativeJudgment);
    SetText(PositiveJudgment, preset->positiveJudgment);
    // The switch is set before the condition text because switching it off clears that text, which
    // would otherwise wipe the preset's condition.
    SetAdditionalConditionSwitch(preset->additionalSwitch);
    SetText(AdditionalCondition, preset->additionalCondition);
    SetCount(PositiveCtrlRepeats, preset->controlRepeats);
    SetCount(NegativeCtrlRepeats, preset->controlRepeats);
    SetCount(BlankRepeats, preset->blankRepeats);
}

void ExperimentRecord::SetAdditionalConditionSwitch(bool on)
{
    if (on == m_additionalSwitch)
        return;
    m_additionalSwitch = on;
    Q_EMIT additionalSwitchChanged(on);
    MarkChanged();
    // Switching off also empties the condition text through SetText, which signals it.
    if (!on)
        SetText(AdditionalCondition, QString());
}

void ExperimentRecord::SetSampleCell(int row, SampleColumn column, const QString& text)
{
    Q_ASSERT(column != RepeatsColumn);
    // RepeatsColumn is rejected here too, since Q_ASSERT is compiled out of release builds; rows
    // outside the table are ignored without marking the record changed.
    if (row < 0 || row >= m_samples.size() || column == RepeatsColumn)
        return;
    SampleRow& target = m_samples[row];
    if (column == DilutionColumn) {
        // Compared as typed, so "1:40" replacing "40" counts as a change although both read as 40.
        if (target.dilution.text != text) {
            target.dilution = ReadDilution(text);
            Q_EMIT sampleTableChanged();
        }
        MarkChanged();
        return;
    }
    // Either remaining column edits a text member in place through this reference.
    QString& cell = column == SampleIdColumn ? target.id : target.remark;
    if (cell != text) {
        cell = text;
        Q_EMIT sampleTableChanged();
    }
    MarkChanged();
}

void ExperimentRecord::SetSampleReplicates(int row, std::optional<int> repeats)
{
    if (row < 0 || row >= m_samples.size())
        return;
    std::optional<int>& cell = m_samples[row].repeats;
    if (cell != repeats) {
        cell = repeats;
        Q_EMIT sampleTableChanged();
    }
    MarkChanged();
}

QString ExperimentRecord::DilutionFactorText(const QString& text)
{
    // Examples: " 1:40 " gives "40", "1/ 8" gives "8", "40" stays "40".
    const QString trimmed = text.trimmed();
    for (const QLatin1String prefix : {QLatin1String("1:"), QLatin1String("1/")}) {
        if (trimmed.startsWith(prefix))
            return trimmed.mid(prefix.size()).trimmed();
    }
    return trimmed;
}

EnteredValue<double> ExperimentRecord::ReadDilution(const QString& text)
{
    std::optional<double> factor = ParseDecimal(DilutionFactorText(text));
    // The negated comparison drops 0, negatives and NaN alike, leaving the text without a factor.
    if (factor && !(*factor > 0))
        factor.reset();
    return {text, factor};
}

bool ExperimentRecord::SetSampleDilution(int row, const QString& text)
{
    // Checked before storing so a refused text changes nothing; SetSampleCell reads the same text
    // again when storing it.
    if (ReadDilution(text).IsInvalid()) {
        m_services.ShowMessage(Translate(QStringLiteral("稀释倍数须为大于0的数字或1:N：“%1”")).arg(text));
        return false;
    }
    SetSampleCell(row, DilutionColumn, text);
    return true;
}

void ExperimentRecord::SetLayoutCode(int row, int col, const QString& code)
{
    // Index gives row * 12 + col, so well B3 (row 1, col 2) is slot 14.
    QString& cell = m_layout[Index(row, col)];
    if (cell == code)
        return;
    cell = code;
    Q_EMIT layoutCodeChanged(row, col);
    MarkChanged();
}

void ExperimentRecord::SetAbsorbance(int row, int col, const QString& text)
{
    AbsorbanceReading& cell = m_absorbance[Index(row, col)];
    if (cell.Text() == text)
        return;
    // The reading is parsed once here; Reading later returns that result without reading the text
    // again.
    cell = AbsorbanceReading(text);
    Q_EMIT absorbanceChanged(row, col);
    MarkChanged();
}

QVector<Well> ExperimentRecord::UsedWells() const
{
    QVector<Well> wells;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row)
            if (LayoutCode(row, col) != QLatin1String("-"))
                wells.append({row, col});
    return wells;
}

void ExperimentRecord::SetOrderId(const QString& id)
{
    if (id == m_orderId)
        return;
    m_orderId = id;
    Q_EMIT orderIdChanged();
}

void ExperimentRecord::AssignOrderIdIfEmpty()
{
    if (m_orderId.isEmpty())
        SetOrderId(Clock::Now().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

void ExperimentRecord::MarkChanged()
{
    // Signals only the transition to modified; later changes emit nothing until MarkSaved clears
    // the flag.
    if (m_modified)
        return;
    m_modified = true;
    Q_EMIT modifiedChanged(true);
}

void ExperimentRecord::MarkSaved()
{
    if (!m_modified)
        return;
    m_modified = false;
    Q_EMIT modifiedChanged(false);
}

void ExperimentRecord::ResetToNew()
{
    SetOrderId(QString());
    for (Field field : {ProductCode, KitName, KitLotNo, Tester, Reviewer})
        SetText(field, QString());
    // The brand passes through Translate so it follows the current language.
    SetText(KitBrand, Translate(QStringLiteral("岱禾")));
    SetTestDate(Clock::Now());
    SetText(TestMethod, QStringLiteral("ELISA"));
    SetMethod(JudgmentMethod::None());
    for (Field field : {Reference1, Reference2, ThresholdFormula, NegativeJudgment, PositiveJudgment, TiterSlope,
                        TiterIntercept, TiterGroups})
        SetText(field, QString());
    SetCurve(CurveSettings());
    SetCount(StandardCount, std::nullopt);
    SetCount(StandardRepeats, std::nullopt);
    SetAdditionalConditionSwitch(false);
    SetText(AdditionalCondition, QString());
    SetCount(PositiveCtrlRepeats, 2);
    SetCount(NegativeCtrlRepeats, 2);
    SetCount(BlankRepeats, 0);
    // The sample count is cleared before the repeats are set, so the table is reduced to one blank
    // row first and then takes repeats 1.
    SetCount(SampleCount, std::nullopt);
    SetCount(SampleRepeats, 1);
}
