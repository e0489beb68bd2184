#pragma once

#include <QString>

#include <vector>

// A way of judging the samples of a plate, chosen once per experiment. Every method is defined in one place,
// JudgmentMethod.cpp: the index it is stored under, its names, what choosing it fills in, how it judges and what it
// adds to the results and the report. Callers ask the chosen method these things; none compares indexes.
//
// The methods are made once per process; a record refers to the one chosen.
class JudgmentMethod final
{
public:
    // How a sample gets its value and judgment.
    enum class Kind {
        Formula,       // a threshold formula over the sample and controls, judged by the typed criteria
        StandardCurve, // a concentration read off the plate's standard series; controls and criteria optional
    };
    // Result columns the method adds after the calculated value (CSV, JSON, records export).
    enum class AddedColumns { None, Concentration };
    // A section the method adds to the report after the results; the report decides how it is drawn.
    enum class ReportSection { None, StandardCurve };

    // What choosing the method in the editor fills in.
    struct Preset
    {
        QString reference1;
        QString reference2;
        QString thresholdFormula;
        QString negativeJudgment;
        QString positiveJudgment;
        bool additionalSwitch = false;
        QString additionalCondition;
        int controlRepeats = 2; // positive and negative alike
        int blankRepeats = 0;
    };

    // The methods in index order, as the editor lists them.
    static const std::vector<JudgmentMethod>& All();
    // The method stored under index (an experiment file's or template's JudgmentMethodIdx, a record's
    // method_index); None outside the list.
    static const JudgmentMethod& FromIndex(int index);
    // No method chosen: index -1, no name, no preset; judged as a formula method would be.
    static const JudgmentMethod& None();

    // The index written to files and the records database; -1 for None.
    int Index() const { return m_index; }
    bool IsNone() const { return m_index < 0; }
    // The name in the current language; empty for None.
    QString Name() const;
    // The name in Chinese, as the editor's list starts out.
    const QString& ChineseName() const { return m_chineseName; }
    const QString& EnglishName() const { return m_englishName; }
    // Nothing for None, whose choice fills in nothing.
    const Preset* ChoicePreset() const { return m_hasPreset ? &m_preset : nullptr; }
    Kind JudgedBy() const { return m_kind; }
    AddedColumns Columns() const { return m_columns; }
    ReportSection Section() const { return m_section; }
    // The standard series has wells on the plate only while a method that reads a curve is chosen.
    bool PlacesStandards() const { return m_kind == Kind::StandardCurve; }
    // Whether a plate stands without validity conditions (an empty condition is then no condition).
    bool ConditionsOptional() const { return m_kind == Kind::StandardCurve; }

    bool operator==(const JudgmentMethod& other) const { return m_index == other.m_index; }
    bool operator!=(const JudgmentMethod& other) const { return m_index != other.m_index; }

private:
    JudgmentMethod() = default;
    JudgmentMethod(int index, const QString& chineseName, const QString& englishName, const Preset& preset, Kind kind,
                   AddedColumns columns, ReportSection section);

    int m_index = -1;
    QString m_chineseName;
    QString m_englishName;
    bool m_hasPreset = false;
    Preset m_preset;
    Kind m_kind = Kind::Formula;
    AddedColumns m_columns = AddedColumns::None;
    ReportSection m_section = ReportSection::None;
};
