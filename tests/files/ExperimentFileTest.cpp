/*
 * Tests saving and loading of experiment files through SaveToFile, LoadFromIni and
 * WriteExperimentSection, run on an ExperimentRecord that reports to a ScriptedServices whose
 * messages and statuses lists the tests inspect. The fixture sets English and fixes the clock at
 * kNow, so order ids, fallback test dates and message texts are predictable. Each test writes a
 * file, either by saving a record or by writing raw bytes. It then loads the file and compares
 * record fields, the file's lines, or an IniFile reading of it. Two parameterized suites cover
 * files that hold no experiment and values longer than the load limit.
 */
#include "files/ExperimentFile.h"
#include "base/Clock.h"
#include "experiment/CountText.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <functional>

namespace {

// Status shown after each successful load; SetUp switches to English so this text matches.
const QString kLoaded = QStringLiteral("Loaded successfully");
// Message for a file with no section to load; also the last thing shown for a truncated file that
// fails to load.
const QString kNoRecord = QStringLiteral("No record found");
// Message for a file whose control and sample wells together exceed the 96 plate wells, as 2 + 2 +
// 1 + 92 × 1 = 97 does.
const QString kLimit = QStringLiteral("Exceeds 96 wells, invalid input!");
// Fixed clock value; a first save turns it into a 17-digit order id with the milliseconds padded
// to three digits, so 89 becomes 089.
const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7, 89));

// Every key a save writes below the section header, in the required order; 26 keys plus the header
// give a saved file 27 lines.
const QStringList kKeys = {"Account",
                           "ProductCode",
                           "KitName",
                           "KitBrand",
                           "KitLotNo",
                           "TestDate",
                           "TestMethod",
                           "Tester",
                           "Reviewer",
                           "JudgmentMethodIdx",
                           "NegativeJudgment",
                           "PositiveJudgment",
                           "ThresholdFormula",
                           "AdditionalCondition",
                           "Reference1",
                           "Reference2",
                           "PositiveCtrlRepeats",
                           "NegativeCtrlRepeats",
                           "BlankRepeats",
                           "SampleCount",
                           "SampleRepeats",
                           "SampleSettings",
                           "PlateLayout",
                           "AbsorbanceValues",
                           "ReaderModelIdx",
                           "PortNoIdx"};

// Writes raw bytes so a test controls the encoding exactly; a failed ASSERT here returns only from
// this helper, not from the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file reads like an empty
// one.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file this program wrote.
QStringList Lines(const QString& path)
{
    const QByteArray bytes = ReadBytes(path);
    // Saved files begin with the UTF-16 little-endian mark, and the two mark bytes are skipped
    // before decoding.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    QString text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    // Every line, the last included, ends in CRLF; chopping the final one stops split from adding
    // an empty element at the end.
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
}

IniFile ReadIni(const QString& path)
{
    IniFile ini;
    QString error;
    // Reads through IniFile directly rather than LoadFromIni, and fails the test unless the file
    // is reported Loaded.
    EXPECT_EQ(ini.Read(path, &error), IniFile::ReadResult::Loaded);
    return ini;
}

class ExperimentFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English keeps message texts equal to the constants above; the fixed clock makes every
        // first save and every date fallback yield kNow.
        SetEnglish(true);
        Clock::SetFixed(kNow);
        // ResetToNew then MarkSaved starts each test from a new, unmodified record, so IsModified
        // checks see only what the test itself did.
        record.ResetToNew();
        record.MarkSaved();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { Clock::SetFixed(QDateTime()); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // An experiment file in UTF-8 with the given lines below one section header.
    QString WriteFile(const QString& name, const QString& body, const QString& section = "20230503151842123")
    {
        const QString path = Path(name);
        // Lines end in a bare newline and the text is UTF-8 without a mark, so these tests also
        // show the loader accepting files unlike the UTF-16 CRLF ones it writes.
        WriteBytes(path, QString("[%1]\n%2\n").arg(section, body).toUtf8());
        return path;
    }

    // 92 samples x 1 with 2 + 2 control wells: the plate is full.
    void HoldLargeExperiment()
    {
        EnterCount(record, ExperimentRecord::SampleRepeats, "1");
        EnterCount(record, ExperimentRecord::SampleCount, "92");
        // Marking saved and clearing messages lets a test see that a later load replaced a full,
        // unmodified plate and added no warning of its own.
        record.MarkSaved();
        services.messages.clear();
    }

    QTemporaryDir dir;
    ScriptedServices services;
    // Declared after services, and members initialize in declaration order, so services already
    // exists when record is constructed with it.
    ExperimentRecord record{services};
};

TEST_F(ExperimentFileTest, RoundTripKeepsTheWholeExperiment)
{
    // Typed text covering outer spaces, both quote kinds, a line break, a comma, a null string and
    // a character outside the basic plane.
    const QStringList typed = {"  两端空格  ", "\"引号\"", "'单引号'",    "第一行\r\n第二行",
                               "a,b",          QString(),  "😀 混合 mixed"};
    // What loading must return: the line break becomes one space and the comma becomes a
    // full-width comma, since commas separate grid fields; outer spaces and quotes survive.
    const QStringList readBack = {"  两端空格  ", "\"引号\"", "'单引号'",    "第一行 第二行",
                                  "a，b",         QString(),  "😀 混合 mixed"};
    ScriptedServices sourceServices;
    ExperimentRecord source(sourceServices);
    source.ResetToNew();
    FillFullExperiment(source, typed);
    source.SetText(ExperimentRecord::KitLotNo, " 'LOT-1' ");
    source.SetText(ExperimentRecord::Tester, "\"张三\"");
    source.SetAbsorbance(0, 0, "1,2345");
    const QString path = Path("export/full.ezz");
    ASSERT_TRUE(SaveToFile(source, path, sourceServices));
    EXPECT_TRUE(sourceServices.messages.isEmpty()) << qPrintable(sourceServices.messages.join('|'));
    // The first save assigned the order id from the fixed clock.
    EXPECT_EQ(source.OrderId(), "20260304050607089");

    ScriptedServices expectedServices;
    ExperimentRecord expected(expectedServices);
    expected.ResetToNew();
    FillFullExperiment(expected, readBack);
    expected.SetText(ExperimentRecord::KitLotNo, " 'LOT-1' ");
    expected.SetText(ExperimentRecord::Tester, "\"张三\"");
    expected.SetAbsorbance(0, 0, "1，2345");
    // expected is never saved, so it takes the source's id to compare equal.
    expected.SetOrderId(source.OrderId());

    // The target holds a full plate, another method and unsaved changes; the load must replace all
    // of them, show no well-limit warning and leave the record unmodified.
    HoldLargeExperiment();
    record.SetMethod(JudgmentMethod::FromIndex(4));
    record.MarkChanged();
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(services.statuses, QStringList{kLoaded});
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(Snapshot(record), Snapshot(expected));
}

TEST_F(ExperimentFileTest, WritesTheKeysInOrderUnderTheOrderId)
{
    FillFullExperiment(record, {"a,b,c"});
    const QString path = Path("one.ezz");
    ASSERT_TRUE(SaveToFile(record, path, services));
    const QStringList lines = Lines(path);
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[0], "[20260304050607089]");
    QStringList keys;
    QHash<QString, QString> values;
    // section splits at the first '=' only, so values containing '=', such as AdditionalCondition,
    // stay whole.
    for (const QString& line : lines.mid(1)) {
        const QString key = line.section('=', 0, 0);
        keys << key;
        values[key] = line.section('=', 1);
    }
    EXPECT_EQ(keys, kKeys);
    EXPECT_EQ(values["Account"], "");
    EXPECT_EQ(values["TestDate"], "2026-03-04 05:06:07");
    EXPECT_EQ(values["JudgmentMethodIdx"], "2");
    EXPECT_EQ(values["AdditionalCondition"], "if N<0.1 then N=0.1");
    EXPECT_EQ(values["SampleCount"], "93");
    // 93 rows of id, remark and repeats make 279 fields, hence 278 commas.
    EXPECT_EQ(values["SampleSettings"].count(','), 93 * 3 - 1);
    EXPECT_TRUE(values["SampleSettings"].startsWith("S1,a，b，c,1,S2,"));
    // 96 plate cells, hence 95 commas, here and in the absorbance grid.
    EXPECT_EQ(values["PlateLayout"].count(','), 95);
    EXPECT_TRUE(values["PlateLayout"].startsWith("P,S6,S14,"));
    EXPECT_EQ(values["AbsorbanceValues"].count(','), 95);
    // A new record has no reader chosen, which is written as -1 for both indexes.
    EXPECT_EQ(values["ReaderModelIdx"], "-1");
    EXPECT_EQ(values["PortNoIdx"], "-1");
}

TEST_F(ExperimentFileTest, OrderIdIsGivenAtTheFirstSaveOnly)
{
    ASSERT_TRUE(SaveToFile(record, Path("a.ezz"), services));
    // An hour later the record already has an order id, so b.ezz gets the same section name as
    // a.ezz.
    Clock::SetFixed(kNow.addSecs(3600));
    ASSERT_TRUE(SaveToFile(record, Path("b.ezz"), services));
    EXPECT_EQ(ReadIni(Path("a.ezz")).SectionNames(), QStringList{"20260304050607089"});
    EXPECT_EQ(ReadIni(Path("b.ezz")).SectionNames(), QStringList{"20260304050607089"});
}

TEST_F(ExperimentFileTest, SecondExperimentIsAppendedAndTheFirstIsLoaded)
{
    const QString path = Path("shared.ezz");
    record.SetText(ExperimentRecord::KitName, "older");
    ASSERT_TRUE(SaveToFile(record, path, services));

    // A day later the other record gets its own order id, so its save adds a second section
    // instead of replacing the first.
    Clock::SetFixed(kNow.addDays(1));
    ScriptedServices otherServices;
    ExperimentRecord other(otherServices);
    other.ResetToNew();
    other.SetText(ExperimentRecord::KitName, "newer");
    ASSERT_TRUE(SaveToFile(other, path, otherServices));
    EXPECT_EQ(ReadIni(path).SectionNames(), QStringList({"20260304050607089", "20260305050607089"}));

    // With two sections the load takes the first one, so other ends up with the older experiment
    // and its id.
    ASSERT_TRUE(LoadFromIni(other, path, otherServices));
    EXPECT_EQ(other.OrderId(), "20260304050607089");
    EXPECT_EQ(other.Text(ExperimentRecord::KitName), "older");
}

TEST_F(ExperimentFileTest, SavingAgainUpdatesEveryKeyInPlace)
{
    const QString path = Path("same.ezz");
    FillFullExperiment(record);
    ASSERT_TRUE(SaveToFile(record, path, services));
    record.SetText(ExperimentRecord::KitName, "renamed");
    EnterCount(record, ExperimentRecord::SampleCount, "2");
    record.SetLayoutCode(7, 11, "-");
    ASSERT_TRUE(SaveToFile(record, path, services));

    // Still 27 lines, because the second save replaced values under the same section. Line indexes
    // are kKeys positions plus one for the header: KitName 3, SampleCount 20, SampleSettings 22,
    // PlateLayout 23.
    const QStringList lines = Lines(path);
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[3], "KitName=renamed");
    EXPECT_EQ(lines[20], "SampleCount=2");
    // A smaller count keeps the remaining rows with their remarks.
    ASSERT_EQ(record.SampleRowCount(), 2);
    const SampleRow& first = record.SampleTable().at(0);
    const SampleRow& second = record.SampleTable().at(1);
    EXPECT_FALSE(first.remark.isEmpty());
    EXPECT_EQ(lines[22], QStringLiteral("SampleSettings=S1,%1,%2,S2,%3,%4")
                             .arg(first.remark, CountText(first.repeats), second.remark, CountText(second.repeats)));
    // Cell (7, 11) is the last of the 96, so its code ends the PlateLayout line.
    EXPECT_TRUE(lines[23].endsWith(",-"));
}

TEST_F(ExperimentFileTest, ValidFileLoadsOverAFullPlateWithoutTheWellLimit)
{
    HoldLargeExperiment();
    // 2 + 2 + 1 + 91 × 1 = 96 wells fills the plate exactly; the file's counts are checked alone,
    // not added to the 96 wells the record held before.
    const QString path = WriteFile("fits.ezz", "PositiveCtrlRepeats=2\nNegativeCtrlRepeats=2\nBlankRepeats=1\n"
                                               "SampleCount=91\nSampleRepeats=1");
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(services.statuses, QStringList{kLoaded});
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), "1");
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::SampleCount)), "91");
    EXPECT_EQ(record.SampleRowCount(), 91);
}

TEST_F(ExperimentFileTest, FileBeyondThePlateShowsTheWellLimitAndStillLoads)
{
    // 2 + 2 + 1 + 92 × 1 = 97 wells, so the limit message is shown and SampleCount is left blank,
    // while the other keys still load.
    const QString path = WriteFile("over.ezz", "KitName=k\nPositiveCtrlRepeats=2\nNegativeCtrlRepeats=2\n"
                                               "BlankRepeats=1\nSampleCount=92\nSampleRepeats=1");
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_EQ(services.messages, QStringList({kLimit}));
    EXPECT_EQ(services.statuses, QStringList{kLoaded});
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::SampleCount)), "");
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), "1");
    EXPECT_EQ(record.Text(ExperimentRecord::KitName), "k");
}

TEST_F(ExperimentFileTest, MethodIndexIsAppliedOnlyInRange)
{
    // Out-of-range, non-numeric and empty indexes keep the method set before. KitName shows the
    // rest of each file still loaded, and "kit " is trimmed to "kit" when the value is empty.
    for (const char* value : {"7", "6", "-1", "x", ""}) {
        record.SetMethod(JudgmentMethod::FromIndex(1));
        const QString path = WriteFile("method.ezz", QString("KitName=kit %1\nJudgmentMethodIdx=%1").arg(value));
        ASSERT_TRUE(LoadFromIni(record, path, services));
        EXPECT_EQ(record.Method().Index(), 1) << value;
        EXPECT_EQ(record.Text(ExperimentRecord::KitName), QString("kit %1").arg(value).trimmed());
    }
    // Indexes 4 and 5 are in range and applied; the template test below applies 0.
    ASSERT_TRUE(LoadFromIni(record, WriteFile("m4.ezz", "JudgmentMethodIdx=4"), services));
    EXPECT_EQ(record.Method().Index(), 4);
    ASSERT_TRUE(LoadFromIni(record, WriteFile("m5.ezz", "JudgmentMethodIdx=5"), services));
    EXPECT_EQ(record.Method().Index(), 5);
}

TEST_F(ExperimentFileTest, ShortGridsFillTheFirstCells)
{
    // Cells set before the load that the short grids do not reach must keep their values.
    record.SetLayoutCode(0, 2, "S9");
    record.SetAbsorbance(0, 1, "0.5000");
    const QString path = WriteFile("short.ezz", "SampleCount=3\nSampleRepeats=2\nSampleSettings=S1,r1,5,X2,r2,6\n"
                                                "PlateLayout=P,N\nAbsorbanceValues=1.0000");
    ASSERT_TRUE(LoadFromIni(record, path, services));
    ASSERT_EQ(record.SampleRowCount(), 3);
    // Rows present in SampleSettings are taken as given, ids included, even an id other than S2.
    EXPECT_EQ(record.SampleTable()[0], (SampleRow{"S1", "r1", 5}));
    EXPECT_EQ(record.SampleTable()[1], (SampleRow{"X2", "r2", 6}));
    // The third row has no fields, so it gets the id S3, an empty remark and SampleRepeats (2) as
    // its repeats.
    EXPECT_EQ(record.SampleTable()[2], (SampleRow{"S3", "", 2}));
    EXPECT_EQ(record.LayoutCode(0, 0), "P");
    EXPECT_EQ(record.LayoutCode(0, 1), "N");
    EXPECT_EQ(record.LayoutCode(0, 2), "S9");
    EXPECT_EQ(record.Absorbance(0, 0), "1.0000");
    EXPECT_EQ(record.Absorbance(0, 1), "0.5000");
    // A cell no one set reads 0.0000 in a new record.
    EXPECT_EQ(record.Absorbance(7, 11), "0.0000");
}

TEST_F(ExperimentFileTest, LongGridsIgnoreFieldsBeyondTheLastCell)
{
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QString::number(i);
    const QString path =
        WriteFile("long.ezz", "SampleCount=1\nSampleSettings=" + many.join(',') + "\nPlateLayout=" + many.join(','));
    ASSERT_TRUE(LoadFromIni(record, path, services));
    ASSERT_EQ(record.SampleRowCount(), 1);
    // With SampleCount=1 only fields 0, 1 and 2 are read, as id, remark and repeats.
    EXPECT_EQ(record.SampleTable()[0], (SampleRow{"0", "1", 2}));
    // Cells fill row by row, 12 to a row, so cell (7, 11) takes field 7 × 12 + 11 = 95; fields 96
    // to 199 are dropped.
    EXPECT_EQ(record.LayoutCode(7, 11), "95");
}

TEST_F(ExperimentFileTest, AdditionalConditionSetsTheSwitch)
{
    const QString co = "if N<0.1 then N=0.1";
    ASSERT_TRUE(LoadFromIni(record, WriteFile("co.ezz", "AdditionalCondition=" + co), services));
    // The switch follows whether the loaded condition text is empty.
    EXPECT_TRUE(record.AdditionalConditionSwitch());
    EXPECT_EQ(record.Text(ExperimentRecord::AdditionalCondition), co);
    ASSERT_TRUE(LoadFromIni(record, WriteFile("none.ezz", "AdditionalCondition="), services));
    EXPECT_FALSE(record.AdditionalConditionSwitch());
    EXPECT_EQ(record.Text(ExperimentRecord::AdditionalCondition), "");
}

TEST_F(ExperimentFileTest, TestDateReadsWhateverTheRegionalSettings)
{
    const QLocale before;
    // A non-English default locale, so passing dates shows they are parsed regardless of regional
    // settings.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    struct Case
    {
        QString text;
        QDateTime date;
    };
    const QDateTime given(QDate(2023, 5, 3), QTime(15, 18, 42));
    // Surrounding blanks are trimmed. An empty value, another format or an impossible month falls
    // back to the clock's time, here kNow.
    for (const Case& c : {Case{"2023-05-03 15:18:42", given}, Case{"  2023-05-03 15:18:42 ", given}, Case{"", kNow},
                          Case{"03/05/2023", kNow}, Case{"2023-13-03 15:18:42", kNow}}) {
        // An unrelated starting date, so a fallback shows up as kNow rather than as the previous
        // value.
        record.SetTestDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        ASSERT_TRUE(LoadFromIni(record, WriteFile("date.ezz", "TestDate=" + c.text), services));
        EXPECT_EQ(record.TestDate(), c.date) << qPrintable(c.text);
    }
    // Restores the default locale so later tests are unaffected.
    QLocale::setDefault(before);
}

TEST_F(ExperimentFileTest, TemplateSectionLoadsAsData)
{
    record.SetText(ExperimentRecord::Tester, "someone");
    record.SetText(ExperimentRecord::KitLotNo, "lot");
    EnterCount(record, ExperimentRecord::SampleCount, "3");
    record.SetLayoutCode(1, 1, "S2");
    record.SetAbsorbance(1, 1, "0.7000");
    const QString path =
        WriteFile("kit.etm",
                  "ProductCode=DH01\nKitName=kit\nKitBrand=brand\nJudgmentMethodIdx=0\n"
                  "NegativeJudgment=SP<0.2\nPositiveJudgment=SP>=0.2\nThresholdFormula=SP=(S-N)/(P-N)\n"
                  "AdditionalCondition=\nReference1=N<=0.3\nReference2=P>=0.6",
                  "Template");
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(services.statuses, QStringList{kLoaded});
    // The section name becomes the order id unchanged.
    EXPECT_EQ(record.OrderId(), "Template");
    EXPECT_EQ(record.Text(ExperimentRecord::ProductCode), "DH01");
    EXPECT_EQ(record.Text(ExperimentRecord::ThresholdFormula), "SP=(S-N)/(P-N)");
    EXPECT_EQ(record.Method().Index(), 0);
    // Experiment-specific texts missing from the template are cleared, not kept from the record
    // loaded before.
    for (ExperimentRecord::Field field : {ExperimentRecord::KitLotNo, ExperimentRecord::Tester,
                                          ExperimentRecord::Reviewer, ExperimentRecord::TestMethod})
        EXPECT_EQ(record.Text(field), "") << field;
    for (ExperimentRecord::CountField field :
         {ExperimentRecord::PositiveCtrlRepeats, ExperimentRecord::NegativeCtrlRepeats, ExperimentRecord::BlankRepeats,
          ExperimentRecord::SampleCount, ExperimentRecord::SampleRepeats})
        EXPECT_EQ(CountText(record.Count(field)), "") << field;
    // With a blank sample count the table holds one empty row.
    ASSERT_EQ(record.SampleRowCount(), 1);
    EXPECT_EQ(record.SampleTable()[0].id, "");
    EXPECT_EQ(record.SampleTable()[0].remark, "");
    // Grid cells the template does not mention keep their earlier values.
    EXPECT_EQ(record.LayoutCode(1, 1), "S2");
    EXPECT_EQ(record.Absorbance(1, 1), "0.7000");
}

TEST_F(ExperimentFileTest, ValuesLoseOuterBlanksAndOnePairOfQuotes)
{
    // A blank before '=' still matches the key; ProductCode holds only blanks.
    const QString path = WriteFile("trim.ezz", "KitName =   padded   \nTester=\"  spaced  \"\nReviewer='x'\n"
                                               "KitLotNo=\"\"inner\"\"\nProductCode=  ");
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_EQ(record.Text(ExperimentRecord::KitName), "padded");
    // Outer blanks are trimmed first and one quote pair is removed after, so blanks inside the
    // quotes stay; KitLotNo loses only its outer pair.
    EXPECT_EQ(record.Text(ExperimentRecord::Tester), "  spaced  ");
    EXPECT_EQ(record.Text(ExperimentRecord::Reviewer), "x");
    EXPECT_EQ(record.Text(ExperimentRecord::KitLotNo), "\"inner\"");
    EXPECT_EQ(record.Text(ExperimentRecord::ProductCode), "");
}

TEST_F(ExperimentFileTest, LegacyChineseFileLoadsAndKeepsItsEncoding)
{
    const QString path = Path("legacy.ezz");
    const QString text = "[20230503151842000]\r\nProductCode=DH01\r\nKitName=猪瘟病毒抗体检测试剂盒\r\n"
                         "KitBrand=岱禾\r\nTester=张三\r\nTestDate=2023-05-03 15:18:42\r\nSampleCount=2\r\n"
                         "SampleSettings=S1,一号栏,1,S2,二号栏,1\r\n";
    // GB18030 bytes with CRLF line ends and no byte-order mark.
    WriteBytes(path, QStringEncoder("GB18030")(text));
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_EQ(record.Text(ExperimentRecord::KitName), "猪瘟病毒抗体检测试剂盒");
    EXPECT_EQ(record.Text(ExperimentRecord::Tester), "张三");
    EXPECT_EQ(record.SampleTable()[1].remark, "二号栏");

    record.SetText(ExperimentRecord::Reviewer, "王五");
    // Saving over a GB18030 file keeps that encoding and its section rather than switching to
    // UTF-16.
    ASSERT_TRUE(SaveToFile(record, path, services));
    const QByteArray bytes = ReadBytes(path);
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    const IniFile ini = ReadIni(path);
    EXPECT_EQ(ini.Encoding(), IniEncoding::Gb18030);
    EXPECT_EQ(ini.SectionNames(), QStringList{"20230503151842000"});
    EXPECT_EQ(ini.ReadString("20230503151842000", "Reviewer"), "王五");
    EXPECT_EQ(ini.ReadString("20230503151842000", "KitName"), "猪瘟病毒抗体检测试剂盒");
}

TEST_F(ExperimentFileTest, ReaderSelectionsTravelInTheFile)
{
    // ReaderChoice is compared whole; in the cases below its last member is true only when the
    // file has a PortName key.
    record.SetReader(ReaderChoice{3, 1, QString(), false});
    const QString path = Path("reader.ezz");
    ASSERT_TRUE(SaveToFile(record, path, services));
    EXPECT_EQ(ReadIni(path).ReadInteger(record.OrderId(), "ReaderModelIdx", -9), 3);
    EXPECT_EQ(ReadIni(path).ReadInteger(record.OrderId(), "PortNoIdx", -9), 1);

    // Each file's own keys, read as they stand (also values this machine does not list), and written back alike;
    // nothing is left over from the experiment held before.
    const struct
    {
        const char* body;
        ReaderChoice read;
    } cases[] = {
        {"ReaderModelIdx=1\nPortNoIdx=2", {1, 2, QString(), false}},
        {"ReaderModelIdx=57\nPortNoIdx=40", {57, 40, QString(), false}},
        {"ReaderModelIdx=-1\nPortNoIdx=-1\nPortName=", {-1, -1, QString(), true}},
        {"ReaderModelIdx=0\nPortNoIdx=-1\nPortName=/dev/ttyUSB1", {0, -1, "/dev/ttyUSB1", true}},
        {"KitName=x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A different choice before each load shows that every member comes from the file.
        record.SetReader(ReaderChoice{2, 2, "/dev/ttyACM0", true});
        ASSERT_TRUE(LoadFromIni(record, WriteFile("r.ezz", c.body), services));
        EXPECT_EQ(record.Reader(), c.read);

        IniFile ini;
        WriteExperimentSection(ini, "s", record);
        QStringList written;
        for (const char* key : {"ReaderModelIdx", "PortNoIdx", "PortName"}) {
            const QString value = ini.ReadString("s", key, "<none>");
            if (value != "<none>")
                written << QString("%1=%2").arg(key, value);
        }
        QString expected = c.body;
        // A file without reader keys is written back with both indexes at -1 and no PortName.
        if (expected.startsWith("KitName"))
            expected = "ReaderModelIdx=-1\nPortNoIdx=-1";
        EXPECT_EQ(written.join('\n'), expected);
    }
}

// One file holding no loadable experiment, paired with the message the failed load must show.
struct NothingCase
{
    const char* name;
    QByteArray bytes;  // null: no file at all
    bool namesTheFile; // a read failure message instead of "no record"
};

class LoadNothingTest : public ExperimentFileTest, public ::testing::WithParamInterface<NothingCase>
{
};

TEST_P(LoadNothingTest, LeavesTheRecordAsItWas)
{
    // A full, modified record with a known id, so the test can show the failed load changed
    // nothing, not even the modified flag.
    FillFullExperiment(record);
    record.SetOrderId("20200101000000000");
    record.MarkChanged();
    services.messages.clear();
    const QStringList before = Snapshot(record);
    const QString path = Path("nothing.ezz");
    if (!GetParam().bytes.isNull())
        WriteBytes(path, GetParam().bytes);

    // Each case fails with exactly one message: the no-record text, or for unreadable bytes a read
    // error naming the path in native separators.
    EXPECT_FALSE(LoadFromIni(record, path, services));
    ASSERT_EQ(services.messages.size(), 1);
    if (GetParam().namesTheFile)
        EXPECT_TRUE(services.messages[0].contains(QDir::toNativeSeparators(path))) << qPrintable(services.messages[0]);
    else
        EXPECT_EQ(services.messages[0], kNoRecord);
    EXPECT_EQ(Snapshot(record), before);
    EXPECT_TRUE(record.IsModified());
}

// Covers a missing file, an empty file, keys with no real section header, a lone UTF-16 mark, and
// binary bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadNothingTest,
    ::testing::Values(NothingCase{"missing", QByteArray(), false}, NothingCase{"empty", QByteArray(""), false},
                      NothingCase{"only_keys", QByteArray("KitName=x\r\n; [no]\r\n"), false},
                      NothingCase{"utf16_mark_only", QByteArray("\xFF\xFE"), false},
                      NothingCase{"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\r[IHDR]\n", 19), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExperimentFileTest, TruncatedFilesNeverCrash)
{
    FillFullExperiment(record);
    const QString full = Path("full.ezz");
    ASSERT_TRUE(SaveToFile(record, full, services));
    const QByteArray bytes = ReadBytes(full);
    const QString cut = Path("cut.ezz");
    // Loads prefixes of a saved file at 331-byte steps. Whether or not a prefix loads, the last
    // thing shown must be the loaded status or the no-record message.
    for (qsizetype length = 0; length < bytes.size(); length += 331) {
        WriteBytes(cut, bytes.left(length));
        services.messages.clear();
        ScriptedServices loadServices;
        // A new record for each prefix, so no result depends on an earlier load.
        ExperimentRecord target(loadServices);
        const bool loaded = LoadFromIni(target, cut, loadServices);
        const QStringList shown = loadServices.messages + loadServices.statuses;
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), loaded ? kLoaded : kNoRecord) << length;
    }
    // Cut inside the absorbances: everything before them is intact.
    WriteBytes(cut, bytes.left(bytes.size() - 200));
    ExperimentRecord target(services);
    ASSERT_TRUE(LoadFromIni(target, cut, services));
    EXPECT_EQ(target.SampleTable(), record.SampleTable());
    EXPECT_EQ(target.LayoutCode(7, 11), record.LayoutCode(7, 11));
}

// A value longer than anyone types (a damaged or hostile file) is cut on loading, with one warning naming the keys;
// grid values are cut cell by cell, since the grids themselves are long by nature.
struct LongValueCase
{
    const char* name;
    const char* line; // "Key=%1": %1 becomes the long text
    int length;
    const char* cutKeys;
    std::function<QString(const ExperimentRecord&)> loaded;
};

class LongValues : public ExperimentFileTest, public ::testing::WithParamInterface<LongValueCase>
{
};

TEST_P(LongValues, AreCutWithOneWarning)
{
    const LongValueCase& c = GetParam();
    // This character takes three bytes in UTF-8, so the written value is three times its length in
    // bytes.
    const QString long_ = QString(c.length, u'猪');
    const QString path = WriteFile("long.ezz", QStringLiteral("SampleCount=2\nSampleRepeats=1\n") +
                                                   QString::fromUtf8(c.line).arg(long_));
    ASSERT_TRUE(LoadFromIni(record, path, services));
    const QString expected = c.cutKeys
                                 ? QStringLiteral("These values were longer than 1000 characters; only their first "
                                                  "1000 characters were read: ") +
                                       QString::fromUtf8(c.cutKeys)
                                 : QString();
    // One message lists every key that was cut; no message at all when nothing exceeds 1000
    // characters.
    EXPECT_EQ(services.messages, (c.cutKeys ? QStringList{expected} : QStringList()));
    EXPECT_EQ(services.statuses, QStringList{kLoaded});
    // Each checked value keeps exactly its first 1000 characters, or all of them when it is no
    // longer.
    EXPECT_EQ(c.loaded(record), long_.left(1000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongValues,
    ::testing::Values(
        // three bytes a character: a value of over 10 MB
        LongValueCase{"KitNameOfTenMegabytes", "KitName=%1", 3'500'000, "KitName",
                      [](const ExperimentRecord& r) { return r.Text(ExperimentRecord::KitName); }},
        LongValueCase{"FormulaJustAtTheLimit", "ThresholdFormula=%1", 1000, nullptr,
                      [](const ExperimentRecord& r) { return r.Text(ExperimentRecord::ThresholdFormula); }},
        LongValueCase{"Remark", "SampleSettings=S1,%1,1,S2,,1", 5000, "SampleSettings",
                      [](const ExperimentRecord& r) { return r.SampleTable().at(0).remark; }},
        LongValueCase{"AbsorbanceCell", "AbsorbanceValues=0.1,%1", 3000, "AbsorbanceValues",
                      [](const ExperimentRecord& r) { return r.Absorbance(0, 1); }},
        LongValueCase{"TwoKeys", "Tester=%1\nReviewer=%1", 2000, "Tester, Reviewer",
                      [](const ExperimentRecord& r) { return r.Text(ExperimentRecord::Reviewer); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExperimentFileTest, CutNeverSplitsACharacterOutsideTheBasicPlane)
{
    // 999 letters, then characters of two UTF-16 units each: the 1000th unit would be half of one.
    const QString path = WriteFile("pair.ezz", "KitName=" + QString(999, u'a') + QString("😀").repeated(5));
    ASSERT_TRUE(LoadFromIni(record, path, services));
    // The cut stops at 999 units rather than keep half of a surrogate pair.
    EXPECT_EQ(record.Text(ExperimentRecord::KitName), QString(999, u'a'));
}

TEST_F(ExperimentFileTest, FailedSaveNamesTheFileAndKeepsTheOldOne)
{
    // Three targets where saving must fail: a path below a plain file, an existing binary file,
    // and a folder named like an experiment file.
    const QString blocker = Path("plain-file");
    WriteBytes(blocker, "not a folder");
    const QString binary = Path("picture.ezz");
    const QByteArray picture("\x89PNG\r\n\x1A\n\0\0\0\r[IHDR]\n", 19);
    WriteBytes(binary, picture);
    QDir(dir.path()).mkdir("folder.ezz");

    for (const QString& path : {blocker + "/inside.ezz", binary, Path("folder.ezz")}) {
        record.MarkChanged();
        services.messages.clear();
        EXPECT_FALSE(SaveToFile(record, path, services));
        ASSERT_EQ(services.messages.size(), 1) << qPrintable(path);
        EXPECT_TRUE(services.messages[0].startsWith("Cannot save the file"));
        EXPECT_TRUE(services.messages[0].contains(QDir::toNativeSeparators(path))) << qPrintable(services.messages[0]);
        // A failed save leaves the record modified.
        EXPECT_TRUE(record.IsModified());
    }
    // Neither the plain file nor the binary file is altered by the failed saves.
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
    EXPECT_EQ(ReadBytes(binary), picture);
}

} // namespace
