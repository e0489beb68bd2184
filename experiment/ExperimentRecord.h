#pragma once

#include "experiment/AbsorbanceReading.h"
#include "experiment/CurveSettings.h"
#include "experiment/EnteredValue.h"
#include "experiment/JudgmentMethod.h"
#include "experiment/ReaderChoice.h"
#include "experiment/Well.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

class UiServices;

// One row of the sample table.
struct SampleRow
{
    QString id;                 // "S1", "S2", ...; set by the count rule, never typed
    QString remark;             // free text
    std::optional<int> repeats; // wells of this sample; none (an empty cell) counts 1
    // The dilution factor (standard-curve method) and the text it was entered as; empty means 1. A text that does
    // not read as a number above 0 has no value, and the calculation names it.
    EnteredValue<double> dilution = {};

    bool operator==(const SampleRow& other) const
    {
        return id == other.id && remark == other.remark && repeats == other.repeats && dilution == other.dilution;
    }
};

// The one open experiment: its texts as typed, its counts as numbers, its standard-curve settings read. Every change of
// a field runs that field's rule and marks the record changed; setting a field to the value it already holds does
// nothing at all, as the editor's controls behave. Messages (the well limit) go to the services given at construction.
//
// Observers (the editor window) follow the signals to show values set from code without running a rule again.
class ExperimentRecord final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ExperimentRecord)

public:
    // The text fields; the names are those of the experiment file's keys.
    enum Field {
        ProductCode,
        KitName,
        KitBrand,
        KitLotNo,
        Tester,
        Reviewer,
        TestMethod,
        ThresholdFormula,
        NegativeJudgment,
        PositiveJudgment,
        Reference1,
        Reference2,
        AdditionalCondition,
        // The kit's optional titer equation log10(titer) = slope * log10(value) + intercept and the upper edges of
        // its titer groups, comma-separated; all empty when the kit reports no titers.
        TiterSlope,
        TiterIntercept,
        TiterGroups,
        // The standard-curve method's settings as texts (the files' and the editor's view of Curve()): the levels'
        // concentrations (";"-separated, "." decimals, in level order) and their unit, the curve model and its
        // weighting ("4PL", "5PL", "linear", "semilog", "loglog", "p2p"; "none", "1/y", "1/y2") and the least R^2
        // that accepts the curve. Setting one reads it into Curve(); reading one gives it back as it was set.
        StandardConcentrations,
        ConcentrationUnit,
        CurveModel,
        CurveWeighting,
        CurveMinR2,
        FieldCount
    };
    Q_ENUM(Field)

    // The counts, named as the experiment file's keys. Nothing stands for an empty field, which reads as its
    // default: 1 well for each control, no blank, no samples, 1 well per sample, no standards, 2 wells per standard
    // level. Each count runs its rule when it changes (the sample table, the well limit).
    enum CountField {
        PositiveCtrlRepeats,
        NegativeCtrlRepeats,
        BlankRepeats,
        SampleCount,
        SampleRepeats,
        // Levels and wells per level of the standard-curve method's standard series.
        StandardCount,
        StandardRepeats,
        CountFieldCount
    };
    Q_ENUM(CountField)

    // Sample-table columns.
    enum SampleColumn { SampleIdColumn, RemarkColumn, RepeatsColumn, DilutionColumn };

    static constexpr int kRows = 8;
    static constexpr int kCols = 12;
    static constexpr int kWells = kRows * kCols;
    static constexpr int kInitialSampleRows = 6;

    // Count conversion: the whole-number value of text; nothing when it is empty or not a whole number.
    static std::optional<int> ParseInt(const QString& text);

    explicit ExperimentRecord(UiServices& services, QObject* parent = nullptr);

    // --- text fields ---
    QString Text(Field field) const;
    // Stores the text and marks the record changed.
    void SetText(Field field, const QString& text);

    // --- the standard curve ---
    const CurveSettings& Curve() const { return m_curve; }
    // Stores the settings, marks the record changed and signals each text field that changed.
    void SetCurve(const CurveSettings& settings);

    // --- counts ---
    std::optional<int> Count(CountField field) const { return m_counts[field]; }
    // Stores the count and runs its rule.
    void SetCount(CountField field, std::optional<int> count);
    // The wells the plate gives a control, the blank and each sample by default, counting an empty field as its
    // default.
    int PositiveControlWells() const { return m_counts[PositiveCtrlRepeats].value_or(1); }
    int NegativeControlWells() const { return m_counts[NegativeCtrlRepeats].value_or(1); }
    int BlankWells() const { return m_counts[BlankRepeats].value_or(0); }

    QDateTime TestDate() const { return m_testDate; }
    void SetTestDate(const QDateTime& date);

    // JudgmentMethod::None() until one is chosen.
    const JudgmentMethod& Method() const { return *m_method; }
    // Selects a method without applying its preset (loading, templates, or the user's pick before the preset).
    void SetMethod(const JudgmentMethod& method);
    // The user picked a method: MarkChanged, then the method's preset, if it has one.
    void ApplyMethodPreset(const JudgmentMethod& method);

    bool AdditionalConditionSwitch() const { return m_additionalSwitch; }
    void SetAdditionalConditionSwitch(bool on);

    // --- the count rules, reached through SetCount ---
    // Blank, controls, the standards (standard-curve method only) and the samples need more than 96 wells.
    bool ExceedsWellLimit() const;
    // Levels of the standard series and wells per level as the plate places them: 0 levels unless the
    // standard-curve method is chosen; an empty count reads as 0 levels and 2 wells.
    int StandardLevelCount() const;
    int StandardWellsPerLevel() const;
    static QString StandardCode(int level) { return QStringLiteral("STD%1").arg(level); }

    // --- sample table ---
    // A new sample count keeps the rows that remain (IDs, remarks, replicates) and adds or removes rows at the end;
    // new rows take SampleRepeats. While remembering is on (the user is typing a count, digit by digit), rows that
    // a smaller count removed come back when the count grows again: "12" -> "2" -> "20" keeps rows 1 to 12.
    // Turning it off forgets them.
    void RememberRemovedSampleRows(bool on);
    const QVector<SampleRow>& SampleTable() const { return m_samples; }
    int SampleRowCount() const { return static_cast<int>(m_samples.size()); }
    // Edits the ID, remark or dilution of an existing row (a key typed in the table, or loading) and marks the record
    // changed; the replicates, a number, go through SetSampleReplicates.
    void SetSampleCell(int row, SampleColumn column, const QString& text);
    // The wells of one existing row; marks the record changed.
    void SetSampleReplicates(int row, std::optional<int> repeats);
    // The user typed a dilution: empty, a factor above 0 ("." decimals) or a ratio "1:N" or "1/N". Anything else is
    // refused with a message and changes nothing; returns whether the cell took the text (kept as typed).
    bool SetSampleDilution(int row, const QString& text);
    // A dilution as entered: its factor when the text reads as a number above 0, alone or after "1:" or "1/". The one
    // reading of a dilution: typed, pasted, read from a file or from a worklist.
    static EnteredValue<double> ReadDilution(const QString& text);
    // The factor part of a dilution's text: "1:40" and "1/40" give "40", anything else comes back trimmed.
    static QString DilutionFactorText(const QString& text);

    // --- plate (row 0..7 = A..H, col 0..11 = 1..12) ---
    const QString& LayoutCode(int row, int col) const { return m_layout[Index(row, col)]; }
    // The absorbance as it was entered; Reading gives what it says, read once when it was set.
    const QString& Absorbance(int row, int col) const { return m_absorbance[Index(row, col)].Text(); }
    const AbsorbanceReading& Reading(int row, int col) const { return m_absorbance[Index(row, col)]; }
    // A different value marks the record changed.
    void SetLayoutCode(int row, int col, const QString& code);
    void SetAbsorbance(int row, int col, const QString& text);

    // The wells the layout assigns (code other than "-") in plate order (column by column: A1, B1, ..., H1, A2,
    // ..., H12).
    QVector<Well> UsedWells() const;

    // The reader the experiment is set up for. Picking another reader does not mark the experiment changed.
    const ReaderChoice& Reader() const { return m_reader; }
    void SetReader(const ReaderChoice& choice) { m_reader = choice; }

    // --- identity and state ---
    const QString& OrderId() const { return m_orderId; }
    void SetOrderId(const QString& id);
    // Gives the record its identifier from the clock if it has none yet ("yyyyMMddhhmmsszzz").
    void AssignOrderIdIfEmpty();

    bool IsModified() const { return m_modified; }
    void MarkChanged();
    void MarkSaved();

    // Back to a new experiment: empty kit and judgment texts, brand of the current language, test date now,
    // method "ELISA", controls 2/2/0, sample repeats 1. The plate and the reader keep their values. Runs the rules as
    // any change does.
    void ResetToNew();

    UiServices& Services() const { return m_services; }

Q_SIGNALS:
    void textChanged(ExperimentRecord::Field field);
    void countChanged(ExperimentRecord::CountField field);
    void testDateChanged();
    void methodChanged();
    void additionalSwitchChanged(bool on);
    void sampleTableChanged();
    void layoutCodeChanged(int row, int col);
    void absorbanceChanged(int row, int col);
    void orderIdChanged();
    void modifiedChanged(bool changed);

private:
    static int Index(int row, int col) { return row * kCols + col; }

    void RunRule(CountField field);
    void RunSampleCountRule();
    void RunSampleRepeatsRule();
    void RunControlRepeatsRule(CountField field);
    void RefuseOverLimit(CountField field);
    void ResetSampleTable(QVector<SampleRow> rows);
    void RememberRows();
    static bool IsCurveField(Field field) { return field >= StandardConcentrations && field <= CurveMinR2; }
    static QString CurveText(const CurveSettings& settings, Field field);

    UiServices& m_services;
    std::array<QString, FieldCount> m_texts; // the curve's fields are held by m_curve
    CurveSettings m_curve;
    std::array<std::optional<int>, CountFieldCount> m_counts;
    QDateTime m_testDate;
    const JudgmentMethod* m_method = &JudgmentMethod::None();
    bool m_additionalSwitch = false;
    QVector<SampleRow> m_samples;
    bool m_rememberRows = false;
    QVector<SampleRow> m_removedRows; // by table index; rows with an empty ID are not remembered
    std::array<QString, kWells> m_layout;
    std::array<AbsorbanceReading, kWells> m_absorbance;
    ReaderChoice m_reader;
    QString m_orderId;
    bool m_modified = false;
};
