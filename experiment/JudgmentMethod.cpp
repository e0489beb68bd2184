/*
 * Builds the fixed list of judgment methods from a constant table and answers lookups by stored
 * index. Each table row becomes a JudgmentMethod whose index is its position in the list, with its
 * UTF-16 names and preset texts turned into QStrings. All() builds the vector on its first call,
 * and every later call returns that same vector, so references handed out stay valid. FromIndex
 * falls back to the single None object for any index outside the list, and Name picks the name
 * that matches the current language.
 */
#include "experiment/JudgmentMethod.h"

#include "lang/Language.h"

namespace {

using Kind = JudgmentMethod::Kind;
using Columns = JudgmentMethod::AddedColumns;
using Section = JudgmentMethod::ReportSection;

// Preset fields held as raw UTF-16 literals, so the table can be a constant array; PresetOf turns
// them into QStrings.
struct PresetTexts
{
    const char16_t* reference1;
    const char16_t* reference2;
    const char16_t* threshold;
    const char16_t* negative;
    const char16_t* positive;
    bool additionalSwitch;
    const char16_t* additional;
    // Repeats for each control; the standard curve row has 0 control and 0 blank repeats.
    int controlRepeats;
    int blankRepeats;
};

// One row of the table: both names, the preset, how the method judges, and what it adds to results
// and report.
struct Definition
{
    const char16_t* chineseName;
    const char16_t* englishName;
    PresetTexts preset;
    Kind kind;
    Columns columns;
    Section section;
};

// The methods in the order of their stored index: files and databases hold the position in this list, so a new
// method goes at its end.
const Definition kDefinitions[] = {
    {u"S/P",
     u"S/P",
     {u"N<=0.3", u"P>=0.6", u"SP=(S-N)/(P-N)", u"SP<0.2", u"SP>=0.2", false, u"", 2, 0},
     Kind::Formula,
     Columns::None,
     Section::None},
    {u"PI",
     u"PI",
     {u"N>=1.0", u"P<=N*50%", u"PI=(1-S/N)*100%", u"PI<50%", u"PI>=50%", false, u"", 2, 0},
     Kind::Formula,
     Columns::None,
     Section::None},
    {u"C.O.",
     u"C.O.",
     {u"N<=0.2", u"P>=1", u"C.O=2.1*N", u"S<=C.O", u"S>C.O", true, u"if N<0.1 then N=0.1", 2, 0},
     Kind::Formula,
     Columns::None,
     Section::None},
    {u"A",
     u"A",
     {u"N<=0.1", u"P>=0.6", u"A=S", u"A<0.2", u"A>=0.38", false, u"", 2, 1},
     Kind::Formula,
     Columns::None,
     Section::None},
    {u"S/N",
     u"S/N",
     {u"N>=0.6", u"P<=0.5", u"SN=S/N", u"SN>0.7", u"SN<=0.6", false, u"", 2, 0},
     Kind::Formula,
     Columns::None,
     Section::None},
    // A standard curve needs neither controls nor conditions; a kit that has them adds them.
    {u"标准曲线",
     u"Std. curve",
     {u"", u"", u"", u"", u"", false, u"", 0, 0},
     Kind::StandardCurve,
     Columns::Concentration,
     Section::StandardCurve},
};

// Copies each literal into a Preset field by field; an empty literal, as in the standard curve
// row, gives an empty QString.
JudgmentMethod::Preset PresetOf(const PresetTexts& texts)
{
    JudgmentMethod::Preset preset;
    preset.reference1 = QString::fromUtf16(texts.reference1);
    preset.reference2 = QString::fromUtf16(texts.reference2);
    preset.thresholdFormula = QString::fromUtf16(texts.threshold);
    preset.negativeJudgment = QString::fromUtf16(texts.negative);
    preset.positiveJudgment = QString::fromUtf16(texts.positive);
    preset.additionalSwitch = texts.additionalSwitch;
    preset.additionalCondition = QString::fromUtf16(texts.additional);
    preset.controlRepeats = texts.controlRepeats;
    preset.blankRepeats = texts.blankRepeats;
    return preset;
}

} // namespace

// Only All() calls this constructor, so every listed method has a preset; the default constructor
// used by None leaves m_hasPreset false.
JudgmentMethod::JudgmentMethod(int index, const QString& chineseName, const QString& englishName, const Preset& preset,
                               Kind kind, AddedColumns columns, ReportSection section)
    : m_index(index), m_chineseName(chineseName), m_englishName(englishName), m_hasPreset(true), m_preset(preset),
      m_kind(kind), m_columns(columns), m_section(section)
{}

const std::vector<JudgmentMethod>& JudgmentMethod::All()
{
    // A function-local static is initialised once, even when first called from several threads at
    // the same time, and is never changed after that, so references into it last until the process
    // ends.
    static const std::vector<JudgmentMethod> methods = [] {
        std::vector<JudgmentMethod> list;
        for (const Definition& definition : kDefinitions)
            list.push_back(JudgmentMethod(static_cast<int>(list.size()), QString::fromUtf16(definition.chineseName),
                                          QString::fromUtf16(definition.englishName), PresetOf(definition.preset),
                                          definition.kind, definition.columns, definition.section));
        return list;
    }();
    return methods;
}

const JudgmentMethod& JudgmentMethod::FromIndex(int index)
{
    const std::vector<JudgmentMethod>& methods = All();
    // FromIndex(5) returns the standard-curve method; FromIndex(6) and FromIndex(-1) both return
    // None, never an out-of-range element.
    return index >= 0 && index < static_cast<int>(methods.size()) ? methods[static_cast<size_t>(index)] : None();
}

const JudgmentMethod& JudgmentMethod::None()
{
    // Default-constructed: index -1, empty names, no preset, judged as Kind::Formula.
    static const JudgmentMethod none;
    return none;
}

QString JudgmentMethod::Name() const
{
    // None has both names empty, so it gives an empty string in either language.
    return IsEnglish() ? m_englishName : m_chineseName;
}
