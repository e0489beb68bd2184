/*
 * Checks the conversion between an experiment being edited and the form the records keep.
 * SnapshotOfRecord turns an ExperimentRecord into a StoredExperiment carrying facts, the
 * calculation outcome, result rows and section text. LoadStoredExperiment opens such a snapshot
 * again in a fresh record, and SnapshotOfSection builds one from a section of a parsed INI file.
 * The fixture's record runs on scripted services, so tests can check that no message was shown.
 * Parameterized cases cover calculations that ended invalid, stopped at a layout error or never
 * ran.
 */
#include "SpExample.h"

#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

namespace {

// A row's cells as the records keep them.
QStringList Cells(const ResultRow& row)
{
    // The row's cells as text, so the formatting of average OD and value is checked too.
    return {row.id, row.wells, row.AverageOdText(), row.ValueText(), row.judgmentText, row.remark};
}

class ExperimentSnapshotTest : public ::testing::Test
{
protected:
    // English is set so reasons and messages read in English; the order id is fixed for every
    // test.
    void SetUp() override
    {
        SetEnglish(true);
        m_record.SetOrderId(QStringLiteral("20240514103000123"));
    }

    ScriptedServices m_services;
    ExperimentRecord m_record{m_services};
};

TEST_F(ExperimentSnapshotTest, AValidPlateKeepsItsFactsControlsAndRows)
{
    FillSpExample(m_record);
    // Set again after FillSpExample, so the snapshot carries this id whatever the fill left.
    m_record.SetOrderId(QStringLiteral("20240514103000123"));
    QString reason;
    const std::optional<StoredExperiment> snapshot = SnapshotOfRecord(m_record, &reason);
    ASSERT_TRUE(snapshot) << reason.toStdString();

    const ExperimentFacts& facts = snapshot->facts;
    EXPECT_EQ(facts.orderId, "20240514103000123");
    EXPECT_EQ(facts.kitName, "PRRS Antibody");
    EXPECT_EQ(facts.kitLot, "L-2405");
    EXPECT_EQ(facts.tester, "王芳");
    EXPECT_EQ(facts.testDate, QDateTime(QDate(2024, 5, 14), QTime(10, 30, 0)));
    EXPECT_EQ(facts.methodIndex, 0);
    EXPECT_EQ(facts.sampleCount, "2");
    EXPECT_EQ(facts.sampleIds, QStringList({"S1", "S2"}));
    EXPECT_EQ(facts.remarks, QStringList{"猪场7 耳号1001"});

    const StoredCalculation& calc = snapshot->calculation;
    EXPECT_EQ(calc.validity, Validity::Valid);
    // Exact double comparisons: the controls must be kept as calculated, not reformatted.
    EXPECT_EQ(calc.positive, 1.2);
    EXPECT_EQ(calc.negative, 0.1);
    EXPECT_FALSE(calc.blank);
    ASSERT_TRUE(calc.cv);
    EXPECT_NEAR(*calc.cv, 0.6428, 1e-4);
    ASSERT_EQ(calc.rows.size(), 4);
    // Rows 2 and 3 are the samples after the two control rows; S2 has an empty remark.
    EXPECT_EQ(Cells(calc.rows[2]), (QStringList{"S1", "E1,F1", "0.4800", "0.35", "+", "猪场7 耳号1001"}));
    EXPECT_EQ(Cells(calc.rows[3]), (QStringList{"S2", "G1,H1", "0.1800", "0.07", "-", ""}));

    EXPECT_TRUE(snapshot->sectionText.startsWith("[20240514103000123]\r\nAccount=\r\nProductCode=PR-01\r\n"));
    EXPECT_TRUE(m_services.messages.isEmpty()) << "recording shows nothing";
}

TEST_F(ExperimentSnapshotTest, ARecordedSectionOpensAsTheSameExperiment)
{
    FillFullExperiment(m_record);
    const std::optional<StoredExperiment> snapshot = SnapshotOfRecord(m_record, nullptr);
    ASSERT_TRUE(snapshot);

    ScriptedServices services;
    ExperimentRecord reopened(services);
    // Marked changed before loading, so the later IsModified check shows that loading clears the
    // flag.
    reopened.MarkChanged();
    ASSERT_TRUE(LoadStoredExperiment(reopened, *snapshot));
    // The reopened record must snapshot equal to the one it was made from.
    EXPECT_EQ(Snapshot(reopened), Snapshot(m_record));
    EXPECT_FALSE(reopened.IsModified());
}

// One plate outcome: how to fill the record, the validity expected and the row ids kept.
struct OutcomeCase
{
    const char* name;
    void (*prepare)(ExperimentRecord&);
    Validity validity;
    QStringList rowIds;
};

class SnapshotOutcomeTest : public ExperimentSnapshotTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(SnapshotOutcomeTest, KeepsHowTheCalculationEnded)
{
    GetParam().prepare(m_record);
    const std::optional<StoredExperiment> snapshot = SnapshotOfRecord(m_record, nullptr);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->calculation.validity, GetParam().validity);
    QStringList ids;
    for (const ResultRow& row : snapshot->calculation.rows)
        ids << row.id;
    EXPECT_EQ(ids, GetParam().rowIds);
}

// A full experiment that fails the validity conditions keeps only the control rows P and N. A P
// placed at layout (0, 5) stops before calculating, and a new experiment has no rows. Test names
// come from the name field.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SnapshotOutcomeTest,
    ::testing::Values(
        OutcomeCase{
            "ConditionsNotMet", [](ExperimentRecord& r) { FillFullExperiment(r); }, Validity::Invalid, {"P", "N"}},
        OutcomeCase{"LayoutError",
                    [](ExperimentRecord& r) {
                        FillSpExample(r);
                        r.SetLayoutCode(0, 5, QStringLiteral("P"));
                    },
                    Validity::NotCalculated,
                    {}},
        OutcomeCase{"NewExperiment", [](ExperimentRecord& r) { r.ResetToNew(); }, Validity::NotCalculated, {}}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// The Template section has no plate layout, and the second section's date "yesterday" cannot be
// read; each reason names its cause. The third section is kept verbatim as section text with CRLF
// endings. One reason string is reused across the calls.
TEST(SnapshotOfSectionTest, RefusesSectionsThatHoldNoExperiment)
{
    IniFile ini;
    ASSERT_TRUE(ini.Parse("[Template]\r\nProductCode=X\r\n"
                          "[20240101000000000]\r\nPlateLayout=-\r\nTestDate=yesterday\r\n"
                          "[20240101000000001]\r\nPlateLayout=-\r\nTestDate=2024-01-01 08:00:00\r\n"));
    QString reason;
    EXPECT_FALSE(SnapshotOfSection(ini, "Template", &reason));
    EXPECT_TRUE(reason.contains("plate layout")) << reason.toStdString();
    EXPECT_FALSE(SnapshotOfSection(ini, "20240101000000000", &reason));
    EXPECT_TRUE(reason.contains("yesterday")) << reason.toStdString();
    const auto good = SnapshotOfSection(ini, "20240101000000001", &reason);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->sectionText, "[20240101000000001]\r\nPlateLayout=-\r\nTestDate=2024-01-01 08:00:00\r\n");
}

} // namespace
