// Sample worklists from a laboratory system or a spreadsheet: which lines become samples, and what is refused.
#include "plateimport/SampleWorklist.h"
#include "experiment/CountText.h"

#include "XlsxBuilder.h"
#include "experiment/ExperimentRecord.h"
#include "files/TextEncoding.h"
#include "lang/Language.h"
#include "plateimport/PlateFile.h"
#include "support/MethodIndexes.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

struct WorklistCase
{
    const char* name;
    QByteArray bytes;
    // "id|repeats|dilution" per sample; empty when the list is refused.
    QStringList samples;
    bool header;
    // A part of the refusal's message.
    const char* error;
};

QStringList Flatten(const SampleWorklist& list)
{
    QStringList samples;
    for (const WorklistSample& sample : list.samples)
        samples << QStringList{sample.id, sample.repeats, sample.dilution}.join(u'|');
    return samples;
}

class Worklist : public ::testing::TestWithParam<WorklistCase>
{
};

TEST_P(Worklist, ReadsTheSamplesOrSaysWhyNot)
{
    const WorklistCase& c = GetParam();
    QString error;
    const std::optional<SampleWorklist> list = ReadSampleWorklist(c.bytes, &error);
    if (c.samples.isEmpty()) {
        EXPECT_FALSE(list);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        return;
    }
    ASSERT_TRUE(list) << error.toStdString();
    EXPECT_EQ(Flatten(*list), c.samples);
    EXPECT_EQ(list->skippedHeader, c.header);
}

QByteArray ManyLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "PIG-" + QByteArray::number(i) + '\n';
    return text;
}

QByteArray Workbook()
{
    XlsxBuilder builder;
    builder.AddSheet(QStringLiteral("Samples"), {{"Animal", "Replicates"}, {"PIG-001", "2"}, {"PIG-002", "1"}});
    builder.AddSheet(QStringLiteral("Other"), {{"ignored"}});
    return builder.Build();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Worklist,
    ::testing::Values(
        WorklistCase{"IdsOnly", "PIG-001\nPIG-002\r\n\nPIG-003\n", {"PIG-001||", "PIG-002||", "PIG-003||"}, false, ""},
        WorklistCase{"CsvWithHeader",
                     "Animal ID,Replicates,Dilution\nPIG-001,2,1:40\n\"PIG,002\",1,\n",
                     {"PIG-001|2|1:40", "PIG,002|1|"},
                     true,
                     ""},
        WorklistCase{"TsvWithoutHeader", "A1\t2\nA2\t3\t1:100\n", {"A1|2|", "A2|3|1:100"}, false, ""},
        WorklistCase{"Semicolons", "耳号;重复\n猪001;2\n", {"猪001|2|"}, true, ""},
        WorklistCase{"Utf16",
                     EncodeText(QStringLiteral("猪001\n猪002\n"), TextEncoding::Utf16LE),
                     {"猪001||", "猪002||"},
                     false,
                     ""},
        WorklistCase{"Workbook", Workbook(), {"PIG-001|2|", "PIG-002|1|"}, true, ""},
        WorklistCase{"BadReplicates", "PIG-001,2\nPIG-002,two\n", {}, false, "Line 2"},
        WorklistCase{"MissingId", "PIG-001,2\n,3\n", {}, false, "Line 2: no sample ID"},
        WorklistCase{"Empty", "\n \n", {}, false, "no sample"},
        WorklistCase{"MoreThanAPlate", ManyLines(97), {}, false, "97 samples"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorklistImport, AFullPlateIsTaken)
{
    const std::optional<SampleWorklist> list = ReadSampleWorklist(ManyLines(SampleWorklist::kMaxSamples), nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->samples.size(), SampleWorklist::kMaxSamples);
    EXPECT_EQ(list->samples.last().id, QStringLiteral("PIG-96"));
}

TEST(WorklistImport, FillsTheSampleTable)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    record.ResetToNew();
    SampleWorklist list;
    list.samples = {{QStringLiteral("PIG-001"), QStringLiteral("2"), QStringLiteral("1:40")},
                    {QStringLiteral("PIG-002"), QString(), QString()}};
    QString error;
    ASSERT_TRUE(ApplySampleWorklist(record, list, &error));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::SampleCount)), QStringLiteral("2"));
    ASSERT_EQ(record.SampleRowCount(), 2);
    EXPECT_EQ(record.SampleTable()[0].id, QStringLiteral("S1"));
    EXPECT_EQ(record.SampleTable()[0].remark, QStringLiteral("PIG-001 (1:40)"));
    EXPECT_EQ(CountText(record.SampleTable()[0].repeats), QStringLiteral("2"));
    EXPECT_EQ(record.SampleTable()[1].remark, QStringLiteral("PIG-002"));
    EXPECT_TRUE(record.IsModified());
}

// Under a standard curve the dilution multiplies the concentration: it fills the Dilution column as a factor, and a
// dilution that is no factor changes nothing rather than leaving 1 to stand in for it.
TEST(WorklistImport, StandardCurveDilutionsFillTheirColumn)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    record.ResetToNew();
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
    SampleWorklist list;
    list.samples = {{QStringLiteral("COW-1"), QString(), QStringLiteral("1:40")},
                    {QStringLiteral("COW-2"), QString(), QStringLiteral("2.5")},
                    {QStringLiteral("COW-3"), QString(), QStringLiteral("1/10")},
                    {QStringLiteral("COW-4"), QString(), QString()}};
    QString error;
    ASSERT_TRUE(ApplySampleWorklist(record, list, &error)) << error.toStdString();
    ASSERT_EQ(record.SampleRowCount(), 4);
    const QStringList expected{QStringLiteral("40"), QStringLiteral("2.5"), QStringLiteral("10"), QString()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record.SampleTable()[i].remark, list.samples[i].id);
        EXPECT_EQ(record.SampleTable()[i].dilution.text, expected[i]) << i;
    }

    for (const char* bad : {"1:0", "abc", "1:-5", "x40"}) {
        ExperimentRecord other(services);
        other.ResetToNew();
        other.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
        const QString countBefore = CountText(other.Count(ExperimentRecord::SampleCount));
        SampleWorklist wrong;
        wrong.samples = {{QStringLiteral("COW-1"), QString(), QStringLiteral("2")},
                         {QStringLiteral("COW-9"), QString(), QString::fromLatin1(bad)}};
        error.clear();
        EXPECT_FALSE(ApplySampleWorklist(other, wrong, &error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("COW-9")) && error.contains(QString::fromLatin1(bad)))
            << error.toStdString();
        EXPECT_EQ(CountText(other.Count(ExperimentRecord::SampleCount)), countBefore) << bad;
    }
}

// "Import sample list…" once read /dev/zero until memory ran out and froze on a FIFO: it reads regular files only,
// no larger than a reader's export may be.
struct UnreadableCase
{
    const char* name;
    const char* message; // a part of the one message shown
};

class UnreadableWorklist : public ::testing::TestWithParam<UnreadableCase>
{
};

TEST_P(UnreadableWorklist, IsRefusedBeforeItIsRead)
{
    const UnreadableCase& c = GetParam();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("list.csv"));
    const std::string name = c.name;
    if (name == "Fifo") {
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (name == "Device") {
        path = QStringLiteral("/dev/zero");
    } else if (name == "Folder") {
        path = dir.path();
    } else {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(kMaxPlateFileSize + 1));
    }
    SetEnglish(true);
    ScriptedServices services;
    ExperimentRecord record(services);
    record.ResetToNew();
    record.MarkSaved();
    services.openAnswers.enqueue(path);
    ImportSampleList(record, services);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages.constFirst().contains(QLatin1String(c.message)))
        << services.messages.constFirst().toStdString();
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_FALSE(record.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableWorklist,
                         ::testing::Values(UnreadableCase{"Fifo", "is not a regular file"},
                                           UnreadableCase{"Device", "is not a regular file"},
                                           UnreadableCase{"Folder", "is not a regular file"},
                                           UnreadableCase{"Huge", "too large to import (over 16 MB)"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
