// The standard-curve method's setup in the record: its preset, the standards in the well limit and in the plate
// numbering (only while the method is chosen), and the samples' dilutions.
#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/PlateNumbering.h"
#include "experiment/SampleTableModel.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/MethodIndexes.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

namespace {

// The warning shown when the counts would need more wells than the 96 on the plate.
const QString kLimit = QStringLiteral("Exceeds 96 wells, invalid input!");

class StandardSetup : public ::testing::Test
{
protected:
    // Each test starts from a new record with the standard-curve preset applied, marked saved.
    void SetUp() override
    {
        SetEnglish(true);
        record.ResetToNew();
        record.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
        record.MarkSaved();
    }
    // Restores English because some tests switch to Chinese.
    void TearDown() override { SetEnglish(true); }

    // Overloaded by field type: text fields go through SetText, and counts go through EnterCount,
    // which applies the well limit.
    void Set(ExperimentRecord::Field field, const char* text) { record.SetText(field, QString::fromUtf8(text)); }
    void Set(ExperimentRecord::CountField field, const char* text)
    {
        EnterCount(record, field, QString::fromUtf8(text));
    }

    // Every assigned well in plate order, "A1:STD1 B1:STD1 ...".
    QString Layout() const
    {
        QStringList wells;
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            for (int row = 0; row < ExperimentRecord::kRows; ++row)
                if (record.LayoutCode(row, col) != QLatin1String("-"))
                    wells << QChar(u'A' + row) + QString::number(col + 1) + u':' + record.LayoutCode(row, col);
        return wells.join(QLatin1Char(' '));
    }

    ScriptedServices services;
    ExperimentRecord record{services};
};

TEST_F(StandardSetup, PresetClearsConditionsAndControls)
{
    // The preset empties the reference and judgment fields and sets all three control counts to 0.
    for (ExperimentRecord::Field field : {ExperimentRecord::Reference1, ExperimentRecord::Reference2,
                                          ExperimentRecord::ThresholdFormula, ExperimentRecord::NegativeJudgment,
                                          ExperimentRecord::PositiveJudgment, ExperimentRecord::AdditionalCondition})
        EXPECT_TRUE(record.Text(field).isEmpty()) << field;
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::PositiveCtrlRepeats)), QStringLiteral("0"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::NegativeCtrlRepeats)), QStringLiteral("0"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), QStringLiteral("0"));
    EXPECT_EQ(JudgmentMethod::FromIndex(kStandardCurveIndex).Name(), QStringLiteral("Std. curve"));
    SetEnglish(false);
    EXPECT_EQ(JudgmentMethod::FromIndex(kStandardCurveIndex).Name(), QStringLiteral("标准曲线"));
    EXPECT_EQ(JudgmentMethod::FromIndex(0).Name(), QStringLiteral("S/P"));
    // Index 6 has no method, so its name is empty.
    EXPECT_TRUE(JudgmentMethod::FromIndex(6).Name().isEmpty());
}

TEST_F(StandardSetup, StandardsCountInTheWellLimitOnlyForTheirMethod)
{
    // 16 standard wells plus 80 samples make exactly 96, which is still allowed.
    Set(ExperimentRecord::StandardCount, "8"); // 16 wells with the default two per level
    Set(ExperimentRecord::SampleCount, "80");
    EXPECT_FALSE(record.ExceedsWellLimit());
    EXPECT_TRUE(services.messages.isEmpty());
    // One blank well would make 97: the entry is refused with one warning, and the blank count is
    // left empty.
    Set(ExperimentRecord::BlankRepeats, "1");
    EXPECT_EQ(services.TakeMessages(), QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::BlankRepeats)).isEmpty());

    Set(ExperimentRecord::StandardRepeats, "3"); // 24 + 80 wells
    // 104 wells are refused too, and the standard repeats are left empty.
    EXPECT_EQ(services.TakeMessages(), QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::StandardRepeats)).isEmpty());

    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0)); // 2 + 2 + 80 wells: the standards no longer take part
    EXPECT_TRUE(services.TakeMessages().isEmpty());
    // StandardLevelCount reads 0 under other methods, though the typed count of 8 is kept.
    EXPECT_EQ(record.StandardLevelCount(), 0);
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::StandardCount)), QStringLiteral("8"));
}

TEST_F(StandardSetup, TooManyLevelsAreRefused)
{
    Set(ExperimentRecord::SampleCount, "10");
    // 50 levels at two wells each need 100 wells by themselves.
    Set(ExperimentRecord::StandardCount, "50");
    EXPECT_EQ(services.TakeMessages(), QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::StandardCount)).isEmpty());
}

TEST_F(StandardSetup, NumberingPlacesStandardsAfterControlsBeforeSamples)
{
    Set(ExperimentRecord::BlankRepeats, "1");
    Set(ExperimentRecord::PositiveCtrlRepeats, "1");
    Set(ExperimentRecord::StandardCount, "3");
    Set(ExperimentRecord::SampleCount, "2");
    // {0, 0, 11, 7} is the whole plate as left, top, right, bottom.
    NumberWells(record, {0, 0, 11, 7});
    // Blank, positive, then each standard level in two wells, then the samples.
    EXPECT_EQ(Layout(), QStringLiteral("A1:B B1:P C1:STD1 D1:STD1 E1:STD2 F1:STD2 G1:STD3 H1:STD3 A2:S1 B2:S2"));

    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    // Under S/P, the ten wells assigned earlier (A1 to H1, A2, B2) are given back, and two P, two
    // N, S1 and S2 fill the first six free wells, C2 to H2.
    NumberWells(record, {0, 0, 11, 7});
    // The selection gives its wells back first and fills only the ones that were free.
    EXPECT_EQ(Layout(), QStringLiteral("C2:P D2:P E2:N F2:N G2:S1 H2:S2"));
}

struct DilutionCase
{
    // The text entered in row 0's dilution cell.
    const char* typed;
    bool taken;
    double factor; // what the calculation multiplies by; 0 for none
};

class Dilutions : public StandardSetup, public ::testing::WithParamInterface<DilutionCase>
{
};

TEST_P(Dilutions, FactorsAndRatiosAboveZeroAreTaken)
{
    Set(ExperimentRecord::SampleCount, "2");
    // Row 0 starts at dilution 10, so a refused entry can be seen keeping it.
    record.SetSampleCell(0, ExperimentRecord::DilutionColumn, QStringLiteral("10"));
    record.MarkSaved();
    const QString typed = QString::fromUtf8(GetParam().typed);
    EXPECT_EQ(record.SetSampleDilution(0, typed), GetParam().taken);
    EXPECT_EQ(record.SampleTable()[0].dilution.text, GetParam().taken ? typed : QStringLiteral("10"));
    // An empty entry has no value, which value_or reads as 0.
    EXPECT_EQ(record.SampleTable()[0].dilution.value.value_or(0), GetParam().taken ? GetParam().factor : 10.0);
    EXPECT_EQ(record.IsModified(), GetParam().taken);
    if (GetParam().taken)
        EXPECT_TRUE(services.messages.isEmpty());
    else
        EXPECT_EQ(services.messages,
                  QStringList{QStringLiteral("Dilution must be a number above 0 or 1:N: \"%1\"").arg(typed)});
}

// 1:N and 1/N give N, with spaces allowed after the colon. Plain numbers above zero, exponents
// included, are taken. Zero, negatives, decimal commas, a first part other than 1, a missing or
// zero N, and a second colon are all refused.
INSTANTIATE_TEST_SUITE_P(
    Typed, Dilutions,
    ::testing::Values(DilutionCase{"", true, 0}, DilutionCase{"2", true, 2}, DilutionCase{"0.5", true, 0.5},
                      DilutionCase{"1e3", true, 1000}, DilutionCase{"1:10", true, 10}, DilutionCase{"1/20", true, 20},
                      DilutionCase{"1: 40", true, 40}, DilutionCase{"0", false, 0}, DilutionCase{"-2", false, 0},
                      DilutionCase{"1,5", false, 0}, DilutionCase{"x10", false, 0}, DilutionCase{"1:0", false, 0},
                      DilutionCase{"1:", false, 0}, DilutionCase{"2:10", false, 0}, DilutionCase{"1:1:10", false, 0}));

TEST_F(StandardSetup, TableModelShowsAndEditsTheDilutionColumn)
{
    Set(ExperimentRecord::SampleCount, "2");
    SampleTableModel model(record);
    // A fourth column holds the dilution beside id, remarks and repeats.
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(ExperimentRecord::DilutionColumn, Qt::Horizontal).toString(),
              QStringLiteral("Dilution"));
    EXPECT_TRUE(model.flags(model.index(1, ExperimentRecord::DilutionColumn)) & Qt::ItemIsEditable);
    // Spaces around the entry are trimmed from the stored text.
    EXPECT_TRUE(model.setData(model.index(1, ExperimentRecord::DilutionColumn), QStringLiteral(" 20 ")));
    EXPECT_EQ(model.data(model.index(1, ExperimentRecord::DilutionColumn)).toString(), QStringLiteral("20"));
    // "0" is refused, and the earlier "20" stays.
    EXPECT_FALSE(model.setData(model.index(1, ExperimentRecord::DilutionColumn), QStringLiteral("0")));
    EXPECT_EQ(record.SampleTable()[1].dilution.text, QStringLiteral("20"));

    // Rows that stay keep their dilution when the count changes; new rows have none.
    Set(ExperimentRecord::SampleCount, "3");
    // Raising the count to 3 keeps row 1's dilution and adds a row without one.
    EXPECT_EQ(record.SampleTable()[1].dilution.text, QStringLiteral("20"));
    EXPECT_TRUE(record.SampleTable()[2].dilution.text.isEmpty());
}

} // namespace
