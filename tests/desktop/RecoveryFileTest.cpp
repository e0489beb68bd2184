#include "desktop/RecoveryFile.h"
#include "desktop/RecoveryOffer.h"
#include "desktop/RecoverySlot.h"

#include "base/Clock.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QDateTime kWrittenAt(QDate(2026, 12, 15), QTime(9, 41, 7));

class RecoveryFileTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::SetFixed(kWrittenAt); }
    void TearDown() override { Clock::SetFixed(QDateTime()); }

    QString PathIn(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ScriptedServices m_services;
};

TEST_F(RecoveryFileTest, WritingLeavesTheRecordAsItWas)
{
    ExperimentRecord record(m_services);
    FillFullExperiment(record);
    record.MarkChanged();
    const QStringList before = Snapshot(record);

    QString error;
    ASSERT_TRUE(RecoveryFile(PathIn("copy.ezz")).Write(record, nullptr, &error)) << error.toStdString();

    // No OrderID is handed out: the user's first real save still gives it.
    EXPECT_TRUE(record.OrderId().isEmpty());
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(Snapshot(record), before);
}

class RestoreTest : public RecoveryFileTest, public ::testing::WithParamInterface<QString>
{
};

TEST_P(RestoreTest, GivesBackTheWholeExperimentUnsavedWithItsOwnOrderId)
{
    ExperimentRecord original(m_services);
    FillFullExperiment(original);
    original.SetOrderId(GetParam());
    QString error;
    const RecoveryFile file(PathIn("copy.ezz"));
    ASSERT_TRUE(file.Write(original, nullptr, &error));

    ExperimentRecord restored(m_services);
    restored.MarkSaved();
    ASSERT_TRUE(file.Restore(restored, m_services, nullptr));

    EXPECT_EQ(Snapshot(restored), Snapshot(original));
    EXPECT_EQ(restored.OrderId(), GetParam());
    EXPECT_TRUE(restored.IsModified());
    // Restoring is quiet: the loader's "loaded" message is not the user's business here.
    EXPECT_TRUE(m_services.messages.isEmpty()) << m_services.messages.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(OrderIds, RestoreTest, ::testing::Values(QString(), QStringLiteral("20261215093000123")));

TEST_F(RecoveryFileTest, EachWriteReplacesTheWholeCopy)
{
    ExperimentRecord record(m_services);
    FillFullExperiment(record);
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(record, nullptr, &error));
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("NEW-02"));
    record.SetAbsorbance(7, 11, QStringLiteral("2.5000"));
    ASSERT_TRUE(file.Write(record, nullptr, &error));

    ExperimentRecord restored(m_services);
    ASSERT_TRUE(file.Restore(restored, m_services, nullptr));
    EXPECT_EQ(restored.Text(ExperimentRecord::ProductCode), QStringLiteral("NEW-02"));
    EXPECT_EQ(restored.Absorbance(7, 11), QStringLiteral("2.5000"));
}

struct SummaryCase
{
    const char* name;
    QString productCode;
    QString kitName;
    QString kit;
};

class SummaryTest : public RecoveryFileTest, public ::testing::WithParamInterface<SummaryCase>
{
};

TEST_P(SummaryTest, ShowsTheKitAndWhenTheCopyWasWritten)
{
    ExperimentRecord record(m_services);
    record.SetText(ExperimentRecord::ProductCode, GetParam().productCode);
    record.SetText(ExperimentRecord::KitName, GetParam().kitName);
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(record, nullptr, &error));

    const std::optional<RecoverySummary> summary = file.Summary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->kit, GetParam().kit);
    EXPECT_EQ(summary->savedAt, kWrittenAt);
}

INSTANTIATE_TEST_SUITE_P(Kits, SummaryTest,
                         ::testing::Values(SummaryCase{"both", "DH-CSF-01", QStringLiteral("猪瘟抗体"),
                                                       QStringLiteral("DH-CSF-01 猪瘟抗体")},
                                           SummaryCase{"codeOnly", "DH-CSF-01", "", "DH-CSF-01"},
                                           SummaryCase{"nameOnly", "", QStringLiteral("猪瘟抗体"),
                                                       QStringLiteral("猪瘟抗体")},
                                           SummaryCase{"neither", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryFileTest, NoSummaryWithoutACopy)
{
    EXPECT_FALSE(RecoveryFile(PathIn("none.ezz")).Summary());

    // An ordinary experiment file put there by hand is not a recovery copy.
    QFile foreign(PathIn("foreign.ezz"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[20260101000000000]\r\nProductCode=X\r\n");
    foreign.close();
    EXPECT_FALSE(RecoveryFile(PathIn("foreign.ezz")).Summary());
}

TEST_F(RecoveryFileTest, FailuresAreReportedAndLeaveTheRecordAlone)
{
    ExperimentRecord record(m_services);
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("KEEP"));

    // A folder that cannot be made, because a plain file stands where it should be.
    QFile blocker(PathIn("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(RecoveryFile(PathIn("blocker/copy.ezz")).Write(record, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());

    // A copy that is not text cannot be restored; the user is told and the record keeps its data.
    QFile binary(PathIn("binary.ezz"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.write(QByteArray("[Recovery]\0\0\1\2", 14));
    binary.close();
    record.MarkSaved();
    EXPECT_FALSE(RecoveryFile(PathIn("binary.ezz")).Restore(record, m_services, nullptr));
    EXPECT_EQ(m_services.messages.size(), 1);
    EXPECT_EQ(record.Text(ExperimentRecord::ProductCode), QStringLiteral("KEEP"));
    EXPECT_FALSE(record.IsModified());
}

TEST_F(RecoveryFileTest, RemoveLeavesNoFile)
{
    ExperimentRecord record(m_services);
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(record, nullptr, &error));
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(file.Exists());
    EXPECT_TRUE(file.Remove()); // nothing left to remove is success too
}

TEST_F(RecoveryFileTest, StartUpQuestionNamesKitAndTimeAndYesRestoresUnsaved)
{
    ExperimentRecord lost(m_services);
    lost.SetText(ExperimentRecord::ProductCode, QStringLiteral("DH-CSF-01"));
    lost.SetAbsorbance(0, 0, QStringLiteral("1.2340"));
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(lost, nullptr, &error));

    ExperimentRecord record(m_services);
    record.MarkSaved();
    m_services.yesNoAnswers.enqueue(true);
    int readerAsked = 0;
    EXPECT_TRUE(OfferRecovery(file, record, m_services, [&readerAsked]() -> ReaderSettings* {
        ++readerAsked;
        return nullptr;
    }));

    ASSERT_EQ(m_services.questions.size(), 1);
    EXPECT_TRUE(m_services.questions.first().contains(QStringLiteral("DH-CSF-01")));
    EXPECT_TRUE(m_services.questions.first().contains(QStringLiteral("2026-12-15 09:41:07")));
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("1.2340"));
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(readerAsked, 1);
    // Kept until the user saves or discards: a second crash must not lose the work again.
    EXPECT_TRUE(file.Exists());
}

TEST_F(RecoveryFileTest, NoThrowsTheCopyAwayAndLeavesTheNewExperiment)
{
    ExperimentRecord lost(m_services);
    lost.SetAbsorbance(0, 0, QStringLiteral("1.2340"));
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(lost, nullptr, &error));

    ExperimentRecord record(m_services);
    record.MarkSaved();
    m_services.yesNoAnswers.enqueue(false);
    EXPECT_FALSE(OfferRecovery(file, record, m_services));
    EXPECT_FALSE(file.Exists());
    EXPECT_NE(record.Absorbance(0, 0), QStringLiteral("1.2340"));
    EXPECT_FALSE(record.IsModified());
}

TEST_F(RecoveryFileTest, NothingToOfferAsksNothing)
{
    ExperimentRecord record(m_services);
    EXPECT_FALSE(OfferRecovery(RecoveryFile(PathIn("none.ezz")), record, m_services));

    // A file in the slot that is no recovery copy is cleared away without a question.
    QFile foreign(PathIn("foreign.ezz"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[20260101000000000]\r\nProductCode=X\r\n");
    foreign.close();
    EXPECT_FALSE(OfferRecovery(RecoveryFile(PathIn("foreign.ezz")), record, m_services));
    EXPECT_FALSE(QFile::exists(PathIn("foreign.ezz")));
    EXPECT_TRUE(m_services.questions.isEmpty());
}

TEST(RecoveryQuestionTest, InBothLanguagesAndWithoutAKit)
{
    const RecoverySummary summary{QString(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))};
    SetEnglish(true);
    EXPECT_EQ(RecoveryQuestion(summary),
              QStringLiteral("Unsaved experiment data from last time was found (kit: not entered, saved at "
                             "2026-01-02 03:04:05).\nRestore it?"));
    SetEnglish(false);
    EXPECT_EQ(RecoveryQuestion(summary),
              QStringLiteral("发现上次未保存的实验数据（试剂盒：未填写，保存于 2026-01-02 03:04:05）。\n是否恢复？"));
    SetEnglish(true);
}

TEST(RecoverySlotTest, RunningProgramsGetSlotsOfTheirOwnAndAFreedSlotIsReused)
{
    QTemporaryDir dir;
    std::unique_ptr<RecoverySlot> first = RecoverySlot::Claim(dir.path());
    std::unique_ptr<RecoverySlot> second = RecoverySlot::Claim(dir.path());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Index(), 0);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_NE(first->File().FileName(), second->File().FileName());
    EXPECT_TRUE(first->File().FileName().startsWith(dir.path()));

    first.reset();
    std::unique_ptr<RecoverySlot> third = RecoverySlot::Claim(dir.path());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Index(), 0);
}

TEST(RecoverySlotTest, AllSlotsTakenGivesNone)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<RecoverySlot>> claimed;
    for (int i = 0; i < RecoverySlot::kMaxSlots; ++i)
        claimed.push_back(RecoverySlot::Claim(dir.path()));
    EXPECT_TRUE(claimed.back());
    EXPECT_FALSE(RecoverySlot::Claim(dir.path()));
}

} // namespace
