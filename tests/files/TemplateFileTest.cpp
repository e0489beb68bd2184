/*
 * Tests saving and importing kit templates through SaveTemplate and ImportTemplate, with messages
 * and status lines captured by ScriptedServices. The fixture switches to English texts and fixes
 * the clock. It then fills a full experiment and marks it saved, so each test starts from an
 * unmodified record. Saved files are checked as raw UTF-16LE lines through Lines. Inputs are
 * written as UTF-8 through WriteUtf8, so import has to detect their encoding.
 */
#include "files/TemplateFile.h"
#include "base/Clock.h"
#include "experiment/CountText.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// These English texts match because SetUp switches the language to English.
const QString kSaved = QStringLiteral("Template saved successfully");
const QString kImported = QStringLiteral("Imported successfully");
const QString kNoRecord = QStringLiteral("No record found");

// When the titer settings are empty, as in this fixture, a template holds exactly these ten keys
// in this order.
const QStringList kTemplateKeys = {"ProductCode",      "KitName",          "KitBrand",         "JudgmentMethodIdx",
                                   "NegativeJudgment", "PositiveJudgment", "ThresholdFormula", "AdditionalCondition",
                                   "Reference1",       "Reference2"};

QStringList Lines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    QString text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    // Dropping the final CRLF keeps split from adding an empty last entry.
    text.chop(2);
    return text.split("\r\n");
}

void WriteUtf8(const QString& path, const QString& text)
{
    // No byte order mark is written.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

class TemplateFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEnglish(true);
        // The clock is fixed before the record is reset and filled. This keeps the record's order
        // id steady, and the expected section name "20260304050607089" depends on it.
        Clock::SetFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
        ASSERT_TRUE(dir.isValid());
        record.ResetToNew();
        FillFullExperiment(record);
        // Clears the modified flag, so each IsModified check measures only the step under test.
        record.MarkSaved();
    }
    // An invalid QDateTime is passed to release the fixed time for later tests.
    void TearDown() override { Clock::SetFixed(QDateTime()); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ScriptedServices services;
    // Members are initialised in declaration order, so services already exists when the record is
    // constructed with it.
    ExperimentRecord record{services};
};

TEST_F(TemplateFileTest, SavesTheTenKeysIntoTemplate)
{
    const QString path = Path("import/kit.etm");
    // Saving into the missing "import" folder still succeeds. Success is reported as a status
    // line, not a message.
    ASSERT_TRUE(SaveTemplate(record, path, services));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(services.statuses, QStringList{kSaved});
    EXPECT_FALSE(record.IsModified());
    const QStringList lines = Lines(path);
    // Eleven lines: the header plus the ten keys.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "[Template]");
    QStringList keys;
    for (const QString& line : lines.mid(1))
        keys << line.section('=', 0, 0);
    EXPECT_EQ(keys, kTemplateKeys);
    EXPECT_EQ(lines[2], "KitName=猪瘟病毒抗体检测试剂盒（阻断ELISA）");
    EXPECT_EQ(lines[4], "JudgmentMethodIdx=2");
    EXPECT_EQ(lines[8], "AdditionalCondition=if N<0.1 then N=0.1");
}

TEST_F(TemplateFileTest, SavingAgainReplacesTheValuesInPlace)
{
    const QString path = Path("kit.etm");
    ASSERT_TRUE(SaveTemplate(record, path, services));
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    record.SetText(ExperimentRecord::KitName, "  second  ");
    ASSERT_TRUE(SaveTemplate(record, path, services));
    const QStringList lines = Lines(path);
    ASSERT_EQ(lines.size(), 11);
    // A value with outer blanks is written quoted, so reading, which trims blanks and strips the
    // quotes, returns it unchanged.
    EXPECT_EQ(lines[2], "KitName=\"  second  \"");
    EXPECT_EQ(lines[4], "JudgmentMethodIdx=0");
    // Preset 0 leaves the additional condition empty, and the rewrite replaces the old condition
    // in place.
    EXPECT_EQ(lines[8], "AdditionalCondition=");
}

TEST_F(TemplateFileTest, TemplateInAnExperimentFileIsAppendedAndTheExperimentIsImported)
{
    const QString path = Path("data.ezz");
    ASSERT_TRUE(SaveToFile(record, path, services));
    // A separate services object keeps the messages from the first save out of this record's
    // checks.
    ScriptedServices otherServices;
    ExperimentRecord other(otherServices);
    other.ResetToNew();
    other.SetText(ExperimentRecord::ProductCode, "OTHER");
    ASSERT_TRUE(SaveTemplate(other, path, otherServices));
    IniFile ini;
    QString error;
    ASSERT_EQ(ini.Read(path, &error), IniFile::ReadResult::Loaded);
    EXPECT_EQ(ini.SectionNames(), QStringList({"20260304050607089", "Template"}));

    otherServices.messages.clear();
    ASSERT_TRUE(ImportTemplate(other, path, otherServices));
    EXPECT_EQ(otherServices.messages, QStringList{kImported});
    // The import gives the experiment's product code rather than "OTHER". So it reads the
    // experiment section that comes first, not the Template section appended after it.
    EXPECT_EQ(other.Text(ExperimentRecord::ProductCode), "DH-CSF-01");
}

TEST_F(TemplateFileTest, ImportTakesKitAndJudgmentAndLeavesTheRest)
{
    const QString path = Path("data.ezz");
    ASSERT_TRUE(SaveToFile(record, path, services));

    ScriptedServices otherServices;
    ExperimentRecord other(otherServices);
    other.ResetToNew();
    other.SetText(ExperimentRecord::KitLotNo, "mine");
    other.SetText(ExperimentRecord::Tester, "me");
    EnterCount(other, ExperimentRecord::SampleCount, "5");
    other.SetSampleCell(0, ExperimentRecord::RemarkColumn, "kept");
    other.SetLayoutCode(0, 0, "B");
    other.SetAbsorbance(0, 0, "0.1234");
    other.MarkSaved();
    const QStringList before = Snapshot(other);

    // Import takes the kit texts, the judgment texts, the method index and the condition switch.
    // Lot, tester, counts, samples, layout and absorbances stay as they were, and the record
    // becomes modified.
    ASSERT_TRUE(ImportTemplate(other, path, otherServices));
    EXPECT_EQ(otherServices.messages, QStringList{kImported});
    EXPECT_TRUE(other.IsModified());
    EXPECT_EQ(other.Method().Index(), 2);
    EXPECT_TRUE(other.AdditionalConditionSwitch());
    QStringList expected = before;
    for (ExperimentRecord::Field field :
         {ExperimentRecord::ProductCode, ExperimentRecord::KitName, ExperimentRecord::KitBrand,
          ExperimentRecord::ThresholdFormula, ExperimentRecord::NegativeJudgment, ExperimentRecord::PositiveJudgment,
          ExperimentRecord::Reference1, ExperimentRecord::Reference2, ExperimentRecord::AdditionalCondition})
        expected[field] = record.Text(field);
    QStringList after = Snapshot(other);
    // The method index and the switch do change, and they were checked on their own above, so
    // their old positions are restored before the whole-list comparison.
    after[ExperimentRecord::FieldCount + 1] = before[ExperimentRecord::FieldCount + 1]; // method index, checked above
    after[ExperimentRecord::FieldCount + 2] = before[ExperimentRecord::FieldCount + 2]; // switch, checked above
    EXPECT_EQ(after, expected);
}

TEST_F(TemplateFileTest, ConditionSetsTheSwitchAndMissingKeysEmptyTheTexts)
{
    struct Case
    {
        QString body;
        bool switchOn;
        int method;
    };
    // A non-empty condition turns the switch on, and an empty one turns it off. The out-of-range
    // index 9 leaves method 3 in place. The third file has neither key, yet it still imports
    // without error.
    for (const Case& c : {Case{"[Template]\nJudgmentMethodIdx=2\nAdditionalCondition=if N<0.1 then N=0.1", true, 2},
                          Case{"[Template]\nJudgmentMethodIdx=9\nAdditionalCondition=", false, 3},
                          Case{"[anything]\nProductCode=x", false, 3}}) {
        record.SetMethod(JudgmentMethod::FromIndex(3));
        // The switch is set to the opposite of the expected value, so the check proves that import
        // set it.
        record.SetAdditionalConditionSwitch(!c.switchOn);
        const QString path = Path("case.etm");
        WriteUtf8(path, c.body);
        services.messages.clear();
        ASSERT_TRUE(ImportTemplate(record, path, services));
        EXPECT_EQ(services.messages, QStringList{kImported});
        EXPECT_EQ(record.AdditionalConditionSwitch(), c.switchOn) << qPrintable(c.body);
        EXPECT_EQ(record.Method().Index(), c.method) << qPrintable(c.body);
        // Reference1 is missing from every case body, and a missing key empties its text.
        EXPECT_EQ(record.Text(ExperimentRecord::Reference1), "") << qPrintable(c.body);
        // The control repeat count stays at the fixture's 2, because import does not touch counts.
        EXPECT_EQ(CountText(record.Count(ExperimentRecord::PositiveCtrlRepeats)), "2") << qPrintable(c.body);
    }
}

TEST_F(TemplateFileTest, NothingToImportLeavesTheRecord)
{
    const QStringList before = Snapshot(record);
    const QString empty = Path("empty.etm");
    WriteUtf8(empty, "");
    const QString binary = Path("binary.etm");
    {
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Template]\0\x01", 12));
    }
    // A missing file and an empty file both give "No record found". The binary file fails to
    // parse, and its message names the path with native separators.
    for (const QString& path : {Path("missing.etm"), empty, binary}) {
        services.messages.clear();
        EXPECT_FALSE(ImportTemplate(record, path, services));
        ASSERT_EQ(services.messages.size(), 1);
        if (path == binary)
            EXPECT_TRUE(services.messages[0].contains(QDir::toNativeSeparators(path)));
        else
            EXPECT_EQ(services.messages[0], kNoRecord);
        EXPECT_EQ(Snapshot(record), before);
        EXPECT_FALSE(record.IsModified());
    }
}

TEST_F(TemplateFileTest, FailedSaveShowsNoSuccess)
{
    const QString blocker = Path("file");
    WriteUtf8(blocker, "x");
    // The path leads through a regular file, so the folder for the template cannot be created.
    const QString path = blocker + "/kit.etm";
    EXPECT_FALSE(SaveTemplate(record, path, services));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].startsWith("Cannot save the file"));
    EXPECT_TRUE(services.messages[0].contains(QDir::toNativeSeparators(path)));
}

TEST_F(TemplateFileTest, ImportCutsLongValuesWithOneWarning)
{
    const QString path = Path("long.etm");
    // The threshold value contains '=', and only the first '=' on the line separates the key from
    // its value.
    WriteUtf8(path, "[Template]\r\nKitName=" + QString(1500, u'x') + "\r\nThresholdFormula=SP=(S-N)/(P-N)\r\n");
    ASSERT_TRUE(ImportTemplate(record, path, services));
    EXPECT_EQ(record.Text(ExperimentRecord::KitName), QString(1000, u'x'));
    EXPECT_EQ(record.Text(ExperimentRecord::ThresholdFormula), QStringLiteral("SP=(S-N)/(P-N)"));
    // The long values are reported in one warning listing their keys, and it comes before the
    // success message.
    EXPECT_EQ(services.messages,
              (QStringList{"These values were longer than 1000 characters; only their first 1000 characters were "
                           "read: KitName",
                           kImported}));
}

} // namespace
