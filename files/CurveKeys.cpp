/*
 * Moves the standard-curve settings and the samples' dilutions between an ExperimentRecord and an
 * ini section. The five plain settings run through kSettings, whose write and read functions pair
 * each key with a CurveSettings getter and setter, so writing and reading cover the same keys. The
 * two standard counts go through EnterCount in kCounts order. Every write passes WriteIfSet, and
 * every text read passes limit.Apply under its key.
 */
#include "files/CurveKeys.h"

#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "files/IniFile.h"
#include "files/TextLengthLimit.h"

#include <QStringList>

namespace {

// Each setting's key, how the file writes it and how a text read from the file enters the settings.
struct SettingKey
{
    const char* key;
    QString (*write)(const CurveSettings& settings);
    void (*read)(CurveSettings& settings, const QString& text);
};

const SettingKey kSettings[] = {
    {"StandardConcentrations", [](const CurveSettings& s) { return s.ConcentrationsText(); },
     [](CurveSettings& s, const QString& text) { s.SetConcentrations(text); }},
    {"ConcentrationUnit", [](const CurveSettings& s) { return s.Unit(); },
     [](CurveSettings& s, const QString& text) { s.SetUnit(text); }},
    {"CurveModel", [](const CurveSettings& s) { return s.Model().text; },
     [](CurveSettings& s, const QString& text) { s.SetModel(text); }},
    {"CurveWeighting", [](const CurveSettings& s) { return s.Weighting().text; },
     [](CurveSettings& s, const QString& text) { s.SetWeighting(text); }},
    {"CurveMinR2", [](const CurveSettings& s) { return s.MinimumR2().text; },
     [](CurveSettings& s, const QString& text) { s.SetMinimumR2(text); }},
};

// Repeats before the count: the count's well-limit rule then sees the file's own wells per level.
const std::pair<const char*, ExperimentRecord::CountField> kCounts[] = {
    {"StandardRepeats", ExperimentRecord::StandardRepeats},
    {"StandardCount", ExperimentRecord::StandardCount},
};

const QString kDilutionsKey = QStringLiteral("SampleDilutions");

void WriteIfSet(IniFile& ini, const QString& section, const QString& key, const QString& value)
{
    // Writes a non-empty value, or an empty one only where the section already holds a value to
    // clear. An empty value over a missing or empty key writes nothing, so the key never appears.
    if (!value.isEmpty() || !ini.ReadString(section, key).isEmpty())
        ini.WriteString(section, key, value);
}

} // namespace

void WriteCurveKeys(IniFile& ini, const QString& section, const ExperimentRecord& record)
{
    WriteIfSet(ini, section, QStringLiteral("StandardCount"), CountText(record.Count(ExperimentRecord::StandardCount)));
    WriteIfSet(ini, section, QStringLiteral("StandardRepeats"),
               CountText(record.Count(ExperimentRecord::StandardRepeats)));
    for (const SettingKey& setting : kSettings)
        WriteIfSet(ini, section, QLatin1String(setting.key), setting.write(record.Curve()));
}

void ReadCurveKeys(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit)
{
    // Starting from a default CurveSettings means a missing key reads as empty instead of keeping
    // the record's earlier setting. The whole set goes in with one SetCurve.
    CurveSettings settings;
    for (const SettingKey& setting : kSettings) {
        const QString name = QLatin1String(setting.key);
        setting.read(settings, limit.Apply(name, ini.ReadString(section, name)));
    }
    record.SetCurve(settings);
}

void ReadStandardCounts(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit)
{
    for (const auto& [key, field] : kCounts) {
        const QString name = QLatin1String(key);
        // The count is emptied first, so a text EnterCount refuses leaves it empty instead of
        // holding the earlier value.
        record.SetCount(field, std::nullopt);
        EnterCount(record, field, limit.Apply(name, ini.ReadString(section, name)));
    }
}

void WriteSampleDilutions(IniFile& ini, const QString& section, const ExperimentRecord& record)
{
    QStringList factors;
    bool any = false;
    for (const SampleRow& row : record.SampleTable()) {
        // Every row adds a field even when it is empty, so a field's position stays its row index;
        // for example, rows "", "10", "" join to ";10;".
        factors << row.dilution.text;
        any = any || !row.dilution.text.isEmpty();
    }
    WriteIfSet(ini, section, kDilutionsKey, any ? factors.join(QLatin1Char(';')) : QString());
}

void ReadSampleDilutions(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit)
{
    const QString value = ini.ReadString(section, kDilutionsKey);
    // A missing or empty key leaves the table's dilutions as they are.
    if (value.isEmpty())
        return;
    const QStringList factors = value.split(QLatin1Char(';'));
    // Fields beyond the last row are dropped, and rows beyond the last field keep their dilution.
    for (int row = 0; row < record.SampleRowCount() && row < factors.size(); ++row)
        record.SetSampleCell(row, ExperimentRecord::DilutionColumn,
                             limit.Apply(kDilutionsKey, factors.at(row).trimmed()));
}
