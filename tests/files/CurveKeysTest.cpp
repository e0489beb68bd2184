// The standard-curve settings and the samples' dilutions in experiment files and templates: written only when set,
// read back whole, cleared by files that do not have them.
#include "base/Clock.h"
#include "experiment/CountText.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/MethodIndexes.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The settings in the order of their keys: the two counts, then the texts.
const ExperimentRecord::CountField kCurveCounts[] = {ExperimentRecord::StandardCount,
                                                     ExperimentRecord::StandardRepeats};
const ExperimentRecord::Field kCurveFields[] = {ExperimentRecord::StandardConcentrations,
                                                ExperimentRecord::ConcentrationUnit, ExperimentRecord::CurveModel,
                                                ExperimentRecord::CurveWeighting, ExperimentRecord::CurveMinR2};
// The seven key names in the order they must sit next to each other in a saved section, counts
// first; the tests compare slices of a file's key list with this list, so its order has to match
// the order the writer emits them.
const QStringList kCurveKeys = {"StandardCount",     "StandardRepeats", "StandardConcentrations",
                                "ConcentrationUnit", "CurveModel",      "CurveWeighting",
                                "CurveMinR2"};

// Each test gets its own temporary directory and its own scripted services, so files and recorded
// messages never carry over between tests.
class CurveKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEnglish(true);
        // A fixed clock keeps any time written into a file the same from one save to the next,
        // which the byte-for-byte comparisons of two saved files rely on.
        Clock::SetFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    }
    // Undoes the fixed time set in SetUp so later tests do not inherit it.
    void TearDown() override { Clock::SetFixed(QDateTime()); }

    // Files land in the fixture's QTemporaryDir, which removes them when the fixture is destroyed.
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // A progesterone kit: six levels in duplicate, three samples, the second and third diluted.
    static void FillCurveExperiment(ExperimentRecord& record)
    {
        // Starting from a new record means nothing from an earlier fill survives; the method
        // preset is applied before any curve setting is entered.
        record.ResetToNew();
        record.SetText(ExperimentRecord::KitName, QStringLiteral("Progesterone ELISA"));
        record.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
        // The first two entries are the counts (six levels, two wells each); the other five go, in
        // order, to the text settings in kCurveFields.
        const char* values[] = {"6", "2", "0;0.5;1;2.5;5;10", "ng/mL", "5PL", "1/y2", "0.99"};
        for (int i = 0; i < 2; ++i)
            EnterCount(record, kCurveCounts[i], QLatin1String(values[i]));
        // The offset maps values[2] to StandardConcentrations through values[6] to CurveMinR2.
        for (int i = 2; i < 7; ++i)
            record.SetText(kCurveFields[i - 2], QLatin1String(values[i]));
        EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("3"));
        // Sample 0 keeps no dilution, so the saved list later reads ";10;2.5" with an empty first
        // entry.
        record.SetSampleCell(1, ExperimentRecord::DilutionColumn, QStringLiteral("10"));
        record.SetSampleCell(2, ExperimentRecord::DilutionColumn, QStringLiteral("2.5"));
    }

    // Gives the seven settings as text in kCurveKeys order; counts go through CountText, and the
    // tests expect every entry to be empty once a load has cleared them.
    static QStringList CurveTexts(const ExperimentRecord& record)
    {
        QStringList texts;
        for (ExperimentRecord::CountField field : kCurveCounts)
            texts << CountText(record.Count(field));
        for (ExperimentRecord::Field field : kCurveFields)
            texts << record.Text(field);
        return texts;
    }

    // One entry per sample row, empty where the row has no dilution.
    static QStringList Dilutions(const ExperimentRecord& record)
    {
        QStringList factors;
        for (const SampleRow& row : record.SampleTable())
            factors << row.dilution.text;
        return factors;
    }

    // Keys of one section in file order: the section text is split on CRLF, and the text before
    // the first '=' is taken from each line that has one.
    static QStringList KeysOf(const QString& path, const QString& section)
    {
        IniFile ini;
        ini.Read(path, nullptr);
        QStringList keys;
        for (const QString& line : ini.SectionText(section).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.contains(QLatin1Char('=')))
                keys << line.section(QLatin1Char('='), 0, 0);
        return keys;
    }

    // Whole file content, used to check that a re-save reproduces a file byte for byte.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QTemporaryDir m_dir;
    // Records the messages and statuses the tests check after each load.
    ScriptedServices m_services;
};

TEST_F(CurveKeysTest, ExperimentFileKeepsSettingsAndDilutions)
{
    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    ASSERT_TRUE(SaveToFile(record, Path("curve.ezz"), m_services));
    const QStringList keys = KeysOf(Path("curve.ezz"), record.OrderId());
    // If "Reference2" were absent, indexOf gives -1 and the slice would start at the first key, so
    // the comparison would fail rather than pass silently.
    const int at = static_cast<int>(keys.indexOf(QStringLiteral("Reference2")));
    // The seven curve keys must directly follow "Reference2", with none missing and none in
    // between.
    EXPECT_EQ(keys.mid(at + 1, 7), kCurveKeys);
    EXPECT_EQ(keys.at(keys.indexOf(QStringLiteral("SampleSettings")) + 1), QStringLiteral("SampleDilutions"));
    IniFile ini;
    ini.Read(Path("curve.ezz"), nullptr);
    // Three samples joined with ';': empty, 10 and 2.5.
    EXPECT_EQ(ini.ReadString(record.OrderId(), QStringLiteral("SampleDilutions")), QStringLiteral(";10;2.5"));

    ExperimentRecord loaded(m_services);
    ASSERT_TRUE(LoadFromIni(loaded, Path("curve.ezz"), m_services));
    // Snapshot compares the whole loaded record with the one that was saved, not just the curve
    // settings.
    EXPECT_EQ(Snapshot(loaded), Snapshot(record));
    EXPECT_EQ(Dilutions(loaded), (QStringList{"", "10", "2.5"}));
    EXPECT_TRUE(m_services.messages.isEmpty());
    EXPECT_EQ(m_services.statuses, (QStringList{"Loaded successfully"}));
}

TEST_F(CurveKeysTest, FilesWithoutThemGainNoKeysWriteAsBeforeAndClearThem)
{
    ExperimentRecord plain(m_services);
    // The full experiment sets none of the curve settings or dilutions, so none of the eight keys
    // may be written.
    FillFullExperiment(plain);
    ASSERT_TRUE(SaveToFile(plain, Path("plain.ezz"), m_services));
    const QStringList keys = KeysOf(Path("plain.ezz"), plain.OrderId());
    for (const QString& key : kCurveKeys + QStringList{"SampleDilutions"})
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();

    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    // Loading into a record that already holds curve settings checks that keys absent from the
    // file clear them rather than leave them standing.
    ASSERT_TRUE(LoadFromIni(record, Path("plain.ezz"), m_services));
    for (const QString& text : CurveTexts(record))
        EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(SaveToFile(record, Path("again.ezz"), m_services));
    // Identical bytes show that a record cleared this way writes exactly what the file held
    // before.
    EXPECT_EQ(Bytes(Path("again.ezz")), Bytes(Path("plain.ezz")));
}

TEST_F(CurveKeysTest, SettingsWriteBackAsTheFileSpellsThem)
{
    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    // Odd spellings (a space, a trailing zero, 1e1, other letter case) are parsed for use but must
    // be saved back exactly as written.
    const char* texts[] = {"0; 0.50;1;2.5;5;1e1", "ng/mL", "5pl", "1/Y2", "0.990"};
    for (int i = 0; i < 5; ++i)
        record.SetText(kCurveFields[i], QLatin1String(texts[i]));
    ASSERT_TRUE(SaveToFile(record, Path("spelled.ezz"), m_services));

    ExperimentRecord loaded(m_services);
    ASSERT_TRUE(LoadFromIni(loaded, Path("spelled.ezz"), m_services));
    // Entry 1 is " 0.50", read as the number 0.5.
    EXPECT_EQ(loaded.Curve().Concentrations().at(1).value, 0.5);
    ASSERT_TRUE(SaveToFile(loaded, Path("again.ezz"), m_services));
    EXPECT_EQ(Bytes(Path("again.ezz")), Bytes(Path("spelled.ezz")));
}

TEST_F(CurveKeysTest, ClearedSettingsAreEmptiedInPlace)
{
    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    ASSERT_TRUE(SaveToFile(record, Path("again.ezz"), m_services));
    record.SetText(ExperimentRecord::CurveModel, QString());
    record.SetSampleCell(1, ExperimentRecord::DilutionColumn, QString());
    record.SetSampleCell(2, ExperimentRecord::DilutionColumn, QString());
    // The second save overwrites the file that already holds all the keys.
    ASSERT_TRUE(SaveToFile(record, Path("again.ezz"), m_services));

    IniFile ini;
    ini.Read(Path("again.ezz"), nullptr);
    // The "?" default would come back if the key were gone, so an empty result shows the key
    // stayed and was emptied.
    EXPECT_EQ(ini.ReadString(record.OrderId(), QStringLiteral("CurveModel"), QStringLiteral("?")), QString());
    EXPECT_EQ(ini.ReadString(record.OrderId(), QStringLiteral("SampleDilutions"), QStringLiteral("?")), QString());
    // Settings not cleared keep their values.
    EXPECT_EQ(ini.ReadString(record.OrderId(), QStringLiteral("CurveWeighting")), QStringLiteral("1/y2"));
}

TEST_F(CurveKeysTest, TheFilesOwnStandardsFitBesideItsSamples)
{
    // 16 standard wells and 80 samples fill the plate; the experiment held before must not push the file's setup
    // over the limit while it loads.
    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    // 8 levels in duplicate make 16 standard wells, which with 80 samples gives 96.
    EnterCount(record, ExperimentRecord::StandardCount, QStringLiteral("8"));
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("80"));
    ASSERT_TRUE(SaveToFile(record, Path("full.ezz"), m_services));

    ExperimentRecord other(m_services);
    other.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
    EnterCount(other, ExperimentRecord::StandardRepeats, QStringLiteral("3"));
    EnterCount(other, ExperimentRecord::StandardCount, QStringLiteral("10"));
    // The held record has 10 levels in triplicate, 30 wells; with the file's 80 samples that would
    // be 110, so the load must not combine the old standards with the new samples.
    EnterCount(other, ExperimentRecord::SampleCount, QStringLiteral("60"));
    // Clears messages gathered so far so only the load's messages are checked.
    m_services.TakeMessages();
    ASSERT_TRUE(LoadFromIni(other, Path("full.ezz"), m_services));
    EXPECT_TRUE(m_services.messages.isEmpty());
    EXPECT_EQ(m_services.statuses.constLast(), "Loaded successfully");
    EXPECT_EQ(Snapshot(other), Snapshot(record));
}

TEST_F(CurveKeysTest, ACountThatIsNoWholeNumberIsRefusedAndLeftEmpty)
{
    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    ASSERT_TRUE(SaveToFile(record, Path("half.ezz"), m_services));
    IniFile ini;
    ini.Read(Path("half.ezz"), nullptr);
    // The bad count is written straight into the file, past the record's own checks.
    ini.WriteString(record.OrderId(), QStringLiteral("StandardRepeats"), QStringLiteral("1.5"));
    ASSERT_TRUE(ini.Write(Path("half.ezz"), nullptr));

    // The experiment held before has three wells per level; neither that nor a rounded 2 may stand for the file's.
    EnterCount(record, ExperimentRecord::StandardRepeats, QStringLiteral("3"));
    m_services.TakeMessages();
    ASSERT_TRUE(LoadFromIni(record, Path("half.ezz"), m_services));
    // The count must be unset: neither the held 3 nor a rounded 2.
    EXPECT_EQ(record.Count(ExperimentRecord::StandardRepeats), std::nullopt);
    EXPECT_EQ(m_services.messages,
              QStringList{"Wells per standard level: '1.5' is not a whole number and was not taken."});
    // A refused count is reported but does not make the load fail.
    EXPECT_EQ(m_services.statuses, QStringList{"Loaded successfully"});
}

TEST_F(CurveKeysTest, TemplateCarriesTheSettingsButNoDilutions)
{
    ExperimentRecord record(m_services);
    FillCurveExperiment(record);
    ASSERT_TRUE(SaveTemplate(record, Path("kit.etm"), m_services));
    // The first ten keys of the template section are skipped; the seven curve keys follow them,
    // and no SampleDilutions key comes after.
    EXPECT_EQ(KeysOf(Path("kit.etm"), QStringLiteral("Template")).mid(10), kCurveKeys);

    ExperimentRecord imported(m_services);
    ASSERT_TRUE(ImportTemplate(imported, Path("kit.etm"), m_services));
    // Importing the template also selects the standard-curve method.
    EXPECT_EQ(imported.Method().Index(), kStandardCurveIndex);
    EXPECT_EQ(CurveTexts(imported), CurveTexts(record));

    QFile old(Path("old.etm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An older template with no curve keys, imported into a record that already carries them, must
    // clear every setting.
    old.write("[Template]\r\nProductCode=X1\r\nKitName=Old kit\r\n");
    old.close();
    ASSERT_TRUE(ImportTemplate(imported, Path("old.etm"), m_services));
    for (const QString& text : CurveTexts(imported))
        EXPECT_TRUE(text.isEmpty());
}

} // namespace
