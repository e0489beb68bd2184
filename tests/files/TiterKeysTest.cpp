/*
 * Tests the three titer settings (slope, intercept and groups) through experiment files and
 * templates. SetTiters writes the settings into a record, and Titers reads them back. KeysOf lists
 * a saved file's keys in order, taking the text before the first '=' on each line after decoding
 * by any byte order mark, with UTF-8 as the fallback. The tests check where the keys sit, that
 * empty settings add no keys, and that loading or importing a file without them clears them.
 */
#include "base/Clock.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "files/TemplateFile.h"
#include "support/ScriptedServices.h"
#include "tests/files/FullExperiment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

class TiterKeysTest : public ::testing::Test
{
protected:
    // The clock has no milliseconds here, unlike the template tests.
    void SetUp() override { Clock::SetFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))); }
    void TearDown() override { Clock::SetFixed(QDateTime()); }

    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    static void SetTiters(ExperimentRecord& record, const char* slope, const char* intercept, const char* groups)
    {
        record.SetText(ExperimentRecord::TiterSlope, QLatin1String(slope));
        record.SetText(ExperimentRecord::TiterIntercept, QLatin1String(intercept));
        record.SetText(ExperimentRecord::TiterGroups, QLatin1String(groups));
    }

    static QStringList Titers(const ExperimentRecord& record)
    {
        return {record.Text(ExperimentRecord::TiterSlope), record.Text(ExperimentRecord::TiterIntercept),
                record.Text(ExperimentRecord::TiterGroups)};
    }

    static QStringList KeysOf(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        QStringDecoder decode(QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8));
        const QString text = decode(data);
        QStringList keys;
        // Splitting only at '\n' leaves a '\r' at the end of values, but keys come before the '='
        // and stay clean.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1Char('=')))
                keys << line.section(QLatin1Char('='), 0, 0);
        }
        return keys;
    }

    QTemporaryDir m_dir;
    ScriptedServices m_services;
};

TEST_F(TiterKeysTest, ExperimentFileKeepsTheSettingsBesideTheJudgment)
{
    ExperimentRecord record(m_services);
    FillFullExperiment(record);
    SetTiters(record, "1.464", "3.197", "396,1000,3000");
    ASSERT_TRUE(SaveToFile(record, Path("titer.ezz"), m_services));
    const QStringList keys = KeysOf(Path("titer.ezz"));
    // If Reference2 were absent, at would be -1 and mid would start at the first key, so the check
    // would fail rather than pass by accident.
    const int at = static_cast<int>(keys.indexOf(QStringLiteral("Reference2")));
    EXPECT_EQ(keys.mid(at + 1, 3), (QStringList{"TiterSlope", "TiterIntercept", "TiterGroups"}));

    ExperimentRecord loaded(m_services);
    ASSERT_TRUE(LoadFromIni(loaded, Path("titer.ezz"), m_services));
    // Apart from the titers, the whole snapshot must survive the save and load.
    EXPECT_EQ(Snapshot(loaded), Snapshot(record));
    EXPECT_EQ(Titers(loaded), (QStringList{"1.464", "3.197", "396,1000,3000"}));
}

TEST_F(TiterKeysTest, FilesWithoutSettingsGainNoKeysAndClearThemOnLoading)
{
    ExperimentRecord plain(m_services);
    FillFullExperiment(plain);
    ASSERT_TRUE(SaveToFile(plain, Path("plain.ezz"), m_services));
    EXPECT_FALSE(KeysOf(Path("plain.ezz")).join(',').contains(QStringLiteral("Titer")));

    ExperimentRecord record(m_services);
    SetTiters(record, "1.464", "3.197", "396");
    // The record starts with titer values that the file lacks, so loading must empty all three.
    ASSERT_TRUE(LoadFromIni(record, Path("plain.ezz"), m_services));
    EXPECT_EQ(Titers(record), (QStringList{"", "", ""}));
}

TEST_F(TiterKeysTest, ClearedSettingsDoNotLingerInTheFile)
{
    ExperimentRecord record(m_services);
    FillFullExperiment(record);
    SetTiters(record, "1.464", "3.197", "396");
    ASSERT_TRUE(SaveToFile(record, Path("again.ezz"), m_services));
    SetTiters(record, "", "", "");
    ASSERT_TRUE(SaveToFile(record, Path("again.ezz"), m_services));

    IniFile ini;
    ASSERT_EQ(ini.Read(Path("again.ezz"), nullptr), IniFile::ReadResult::Loaded);
    // The slope must read back empty under the record's section, which also rules out the "?"
    // default and the earlier "1.464".
    EXPECT_EQ(ini.ReadString(record.OrderId(), QStringLiteral("TiterSlope"), QStringLiteral("?")), QString());
    ExperimentRecord loaded(m_services);
    ASSERT_TRUE(LoadFromIni(loaded, Path("again.ezz"), m_services));
    EXPECT_EQ(Titers(loaded), (QStringList{"", "", ""}));
}

TEST_F(TiterKeysTest, TemplateCarriesTheSettingsAndOldTemplatesRemoveThem)
{
    ExperimentRecord record(m_services);
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    SetTiters(record, "-1.09", "3.36", "");
    ASSERT_TRUE(SaveTemplate(record, Path("kit.etm"), m_services));
    // The titer keys follow the ten template keys. The groups key is written even though its value
    // is empty.
    EXPECT_EQ(KeysOf(Path("kit.etm")).mid(10), (QStringList{"TiterSlope", "TiterIntercept", "TiterGroups"}));

    ExperimentRecord imported(m_services);
    ASSERT_TRUE(ImportTemplate(imported, Path("kit.etm"), m_services));
    EXPECT_EQ(Titers(imported), (QStringList{"-1.09", "3.36", ""}));

    QFile old(Path("old.etm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Template]\r\nProductCode=X1\r\nKitName=Old kit\r\n");
    old.close();
    // The record already holds titers from the previous import, and a template without the keys
    // must empty all three.
    ASSERT_TRUE(ImportTemplate(imported, Path("old.etm"), m_services));
    EXPECT_EQ(Titers(imported), (QStringList{"", "", ""}));
}

} // namespace
