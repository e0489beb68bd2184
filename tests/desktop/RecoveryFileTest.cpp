/*
 * Exercises crash-recovery copies of an experiment. RecoveryFile writes, summarizes, restores and
 * removes one copy; OfferRecovery turns an existing copy into a start-up yes/no question and acts
 * on the answer; RecoverySlot gives each running program its own numbered copy within a folder.
 * The fixture fixes Clock to one moment, so the written time, the question text and the name of a
 * damaged copy set aside can be compared exactly. ScriptedServices plays the user: queued answers
 * reply to questions, and questions and messages are collected for the checks. Tests needing a
 * read-only disk use ScratchMount and are skipped when none can be made.
 */
#include "desktop/RecoveryFile.h"
#include "desktop/RecoveryOffer.h"
#include "desktop/RecoverySlot.h"

#include "base/Clock.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/ScratchMount.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// The moment Clock reports during each fixture test. Summary's savedAt, the time shown in the
// question and the name given to a damaged copy are all checked against it.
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

// MarkChanged beforehand lets IsModified show that writing the copy does not mark the record
// saved. The snapshot comparison shows that no field is touched either.
TEST_F(RecoveryFileTest, WritingLeavesTheRecordAsItWas)
{
    ExperimentRecord record(m_services);
    FillFullExperiment(record);
    record.MarkChanged();
    const QStringList before = Snapshot(record);

    QString error;
    ASSERT_TRUE(RecoveryFile(PathIn("copy.ezz")).Write(record, &error)) << error.toStdString();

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
    ASSERT_TRUE(file.Write(original, &error));

    ExperimentRecord restored(m_services);
    // Marked saved first, so that IsModified being true afterwards can only come from Restore and
    // not from the record's earlier state.
    restored.MarkSaved();
    ASSERT_TRUE(file.Restore(restored, m_services));

    EXPECT_EQ(Snapshot(restored), Snapshot(original));
    EXPECT_EQ(restored.OrderId(), GetParam());
    EXPECT_TRUE(restored.IsModified());
    // Restoring is quiet: the loader's "loaded" message is not the user's business here.
    EXPECT_TRUE(m_services.messages.isEmpty()) << m_services.messages.join(" | ").toStdString();
}

// Covers both an empty OrderID, which must stay empty after restoring, and a set one, which must
// come back unchanged.
INSTANTIATE_TEST_SUITE_P(OrderIds, RestoreTest, ::testing::Values(QString(), QStringLiteral("20261215093000123")));

// The second write changes a text field and one well. Reading back the new values shows the copy
// was replaced rather than left as the first write.
TEST_F(RecoveryFileTest, EachWriteReplacesTheWholeCopy)
{
    ExperimentRecord record(m_services);
    FillFullExperiment(record);
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(record, &error));
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("NEW-02"));
    record.SetAbsorbance(7, 11, QStringLiteral("2.5000"));
    ASSERT_TRUE(file.Write(record, &error));

    ExperimentRecord restored(m_services);
    ASSERT_TRUE(file.Restore(restored, m_services));
    EXPECT_EQ(restored.Text(ExperimentRecord::ProductCode), QStringLiteral("NEW-02"));
    EXPECT_EQ(restored.Absorbance(7, 11), QStringLiteral("2.5000"));
}

// Expected kit text: code and name joined by one space when both are set, whichever one is set
// alone, and empty when neither is.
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
    ASSERT_TRUE(file.Write(record, &error));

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

// A missing file gives no summary. So does a file holding only an ordinary experiment section,
// since it has no recovery section.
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
    EXPECT_FALSE(RecoveryFile(PathIn("blocker/copy.ezz")).Write(record, &error));
    EXPECT_FALSE(error.isEmpty());

    // A copy that is not text cannot be restored; the user is told and the record keeps its data.
    QFile binary(PathIn("binary.ezz"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length 14 is needed: ten header characters plus four raw bytes. Built from the literal
    // alone, the array would end at the first NUL and the file would be plain text.
    binary.write(QByteArray("[Recovery]\0\0\1\2", 14));
    binary.close();
    // MarkSaved makes the later IsModified check meaningful: a failed Restore must neither change
    // the data nor flag the record as modified.
    record.MarkSaved();
    EXPECT_FALSE(RecoveryFile(PathIn("binary.ezz")).Restore(record, m_services));
    EXPECT_EQ(m_services.messages.size(), 1);
    EXPECT_EQ(record.Text(ExperimentRecord::ProductCode), QStringLiteral("KEEP"));
    EXPECT_FALSE(record.IsModified());
}

TEST_F(RecoveryFileTest, RemoveLeavesNoFile)
{
    ExperimentRecord record(m_services);
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(record, &error));
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(file.Exists());
    // A second Remove on a copy that is already gone still reports success.
    EXPECT_TRUE(file.Remove()); // nothing left to remove is success too
}

TEST_F(RecoveryFileTest, StartUpQuestionNamesKitAndTimeAndYesRestoresUnsaved)
{
    ExperimentRecord lost(m_services);
    lost.SetText(ExperimentRecord::ProductCode, QStringLiteral("DH-CSF-01"));
    lost.SetAbsorbance(0, 0, QStringLiteral("1.2340"));
    // The reader choice is part of what the copy must carry; the check at the end compares it
    // whole with the lost record's.
    lost.SetReader(ReaderChoice{2, -1, QStringLiteral("/dev/ttyUSB0"), true});
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(lost, &error));

    ExperimentRecord record(m_services);
    record.MarkSaved();
    // The queued yes answers the one question OfferRecovery asks. The true result and the restored
    // well show that the answer was acted on.
    m_services.yesNoAnswers.enqueue(true);
    EXPECT_TRUE(OfferRecovery(file, record, m_services));

    ASSERT_EQ(m_services.questions.size(), 1);
    EXPECT_TRUE(m_services.questions.first().contains(QStringLiteral("DH-CSF-01")));
    // The time in the question is the fixed clock, shown as year-month-day and hour:minute:second.
    EXPECT_TRUE(m_services.questions.first().contains(QStringLiteral("2026-12-15 09:41:07")));
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("1.2340"));
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(record.Reader(), lost.Reader());
    // Kept until the user saves or discards: a second crash must not lose the work again.
    EXPECT_TRUE(file.Exists());
}

TEST_F(RecoveryFileTest, NoThrowsTheCopyAwayAndLeavesTheNewExperiment)
{
    ExperimentRecord lost(m_services);
    lost.SetAbsorbance(0, 0, QStringLiteral("1.2340"));
    const RecoveryFile file(PathIn("copy.ezz"));
    QString error;
    ASSERT_TRUE(file.Write(lost, &error));

    ExperimentRecord record(m_services);
    record.MarkSaved();
    m_services.yesNoAnswers.enqueue(false);
    EXPECT_FALSE(OfferRecovery(file, record, m_services));
    EXPECT_FALSE(file.Exists());
    // A freshly built record does not hold the lost value. Seeing it unchanged, and still
    // unmodified, shows that answering no restores nothing.
    EXPECT_NE(record.Absorbance(0, 0), QStringLiteral("1.2340"));
    EXPECT_FALSE(record.IsModified());
}

TEST_F(RecoveryFileTest, NothingToOfferAsksNothing)
{
    ExperimentRecord record(m_services);
    // Without a file, OfferRecovery returns false and neither asks nor tells, so no answer needs
    // to be queued.
    EXPECT_FALSE(OfferRecovery(RecoveryFile(PathIn("none.ezz")), record, m_services));
    EXPECT_TRUE(m_services.questions.isEmpty());
    EXPECT_TRUE(m_services.messages.isEmpty());
}

// A copy as a power cut, a full disk or another program leaves it. None is ever deleted: it is kept aside, and one
// message says why and where.
struct DamagedCopy
{
    // Names the case for the test's name suffix.
    const char* what;
    // Turns the bytes of a valid copy into the damaged bytes to store.
    std::function<QByteArray(const QByteArray& valid)> damage;
};

class DamagedCopyTest : public RecoveryFileTest, public ::testing::WithParamInterface<DamagedCopy>
{
protected:
    // The slot's copy, damaged; returns its bytes.
    QByteArray WriteDamagedCopy()
    {
        ExperimentRecord lost(m_services);
        FillFullExperiment(lost);
        QString error;
        EXPECT_TRUE(m_file.Write(lost, &error)) << error.toStdString();
        // resize(0) before writing is what makes shorter damage work. Without it, the cut and
        // empty cases would keep the old tail past the new bytes.
        QFile file(m_file.FileName());
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray damaged = GetParam().damage(file.readAll());
        file.resize(0);
        file.write(damaged);
        return damaged;
    }

    // Every file of the folder but the slot's own.
    QStringList OtherFiles() const
    {
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        // The slot's own name is removed, so whatever remains was made by OfferRecovery when it
        // set the copy aside.
        files.removeAll(QStringLiteral("experiment-0.ezz"));
        return files;
    }

    // Named like slot 0's copy, because the aside name is built from this stem.
    const RecoveryFile m_file{PathIn("experiment-0.ezz")};
};

TEST_P(DamagedCopyTest, IsKeptAsideWithAMessageNotDeleted)
{
    const QByteArray damaged = WriteDamagedCopy();
    ExperimentRecord record(m_services);
    record.MarkSaved();
    // A yes is queued, so a question can be answered; still nothing is restored and the result is
    // false.
    m_services.yesNoAnswers.enqueue(true);
    EXPECT_FALSE(OfferRecovery(m_file, record, m_services));

    EXPECT_FALSE(m_file.Exists()) << "the slot is free for the next copy";
    const QStringList aside = OtherFiles();
    // The aside name keeps the stem and extension and inserts "damaged" and the fixed clock's date
    // and time to the second. Exactly one such file shows that nothing else was written or
    // deleted.
    ASSERT_EQ(aside, QStringList{QStringLiteral("experiment-0.damaged-20261215-094107.ezz")});
    QFile kept(PathIn(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The kept file holds exactly the damaged bytes, so nothing was repaired or cut down on the
    // way.
    EXPECT_EQ(kept.readAll(), damaged);
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_TRUE(m_services.messages.first().contains(QDir::toNativeSeparators(kept.fileName())))
        << m_services.messages.first().toStdString();
    EXPECT_FALSE(record.IsModified()) << "the new experiment stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedCopyTest,
    ::testing::Values(
        DamagedCopy{
            "NulByteInTheMiddle",
            [](const QByteArray& valid) { return valid.left(valid.size() / 2) + '\0' + valid.mid(valid.size() / 2); }},
        DamagedCopy{"CutInTheMiddle", [](const QByteArray& valid) { return valid.left(valid.size() / 2); }},
        DamagedCopy{"Empty", [](const QByteArray&) { return QByteArray(); }},
        DamagedCopy{"FlippedHeader",
                    [](const QByteArray& valid) {
                        // XOR with 0x20 on bytes 2 to 11 swaps the case of ASCII letters, so the
                        // section header no longer reads as written. The size bound keeps short
                        // inputs in range.
                        QByteArray bytes = valid;
                        // The first characters after the byte-order mark: the section's header.
                        for (int i = 2; i < 12 && i < bytes.size(); ++i)
                            bytes[i] = static_cast<char>(bytes[i] ^ 0x20);
                        return bytes;
                    }},
        DamagedCopy{"ForeignExperimentFile",
                    [](const QByteArray&) { return QByteArray("[20260101000000000]\r\nProductCode=X\r\n"); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RecoveryFileTest, ACopyThatCannotBeMovedAsideStaysWhereItIs)
{
    // Its folder cannot be written to (a read-only mount), so the copy can neither be renamed nor deleted.
    QString why;
    const std::unique_ptr<ScratchMount> disk = ScratchMount::Mount(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    const RecoveryFile file(disk->FilePath("experiment-0.ezz"));
    QFile copy(file.FileName());
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("not an experiment");
    copy.close();
    // Made read-only only after the copy is written, so the copy exists but can be neither renamed
    // nor deleted.
    ASSERT_TRUE(disk->MakeReadOnly());

    ExperimentRecord record(m_services);
    EXPECT_FALSE(OfferRecovery(file, record, m_services));
    // Since the copy cannot be moved, it must still be there, and the one message names its path
    // in native form.
    EXPECT_TRUE(file.Exists());
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_TRUE(m_services.messages.first().contains(QDir::toNativeSeparators(file.FileName())))
        << m_services.messages.first().toStdString();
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
    // Leaves the language set to English, so tests run after this one see English text.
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

    // Destroying the first slot frees index 0, and the next Claim takes that lowest free index
    // rather than 2.
    first.reset();
    std::unique_ptr<RecoverySlot> third = RecoverySlot::Claim(dir.path());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Index(), 0);
}

TEST(RecoverySlotTest, AllSlotsTakenGivesNoneAndSaysWhy)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<RecoverySlot>> claimed;
    // Only the last of the kMaxSlots claims is checked, so the next Claim is known to fail with
    // every slot taken.
    for (int i = 0; i < RecoverySlot::kMaxSlots; ++i)
        claimed.push_back(RecoverySlot::Claim(dir.path()));
    EXPECT_TRUE(claimed.back());
    QString why;
    EXPECT_FALSE(RecoverySlot::Claim(dir.path(), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("other running programs"))) << why.toStdString();
}

TEST(RecoverySlotTest, AFolderThatCannotBeWrittenGivesNoneAndSaysWhy)
{
    QString why;
    const std::unique_ptr<ScratchMount> disk = ScratchMount::Mount(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(disk->FilePath("recovery")));
    ASSERT_TRUE(disk->MakeReadOnly());
    // The reason must both describe the problem and name the folder's path.
    EXPECT_FALSE(RecoverySlot::Claim(disk->FilePath("recovery"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be written"))) << why.toStdString();
    EXPECT_TRUE(why.contains(disk->FilePath("recovery"))) << why.toStdString();
}

} // namespace
