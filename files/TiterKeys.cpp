/*
 * The three titer fields are written and read through one table of key names, so both directions
 * use the same keys in the same order.
 */
#include "files/TiterKeys.h"

#include "experiment/ExperimentRecord.h"
#include "files/IniFile.h"
#include "files/TextLengthLimit.h"

namespace {

const std::pair<const char*, ExperimentRecord::Field> kKeys[] = {
    {"TiterSlope", ExperimentRecord::TiterSlope},
    {"TiterIntercept", ExperimentRecord::TiterIntercept},
    {"TiterGroups", ExperimentRecord::TiterGroups},
};

} // namespace

void WriteTiterKeys(IniFile& ini, const QString& section, const ExperimentRecord& record)
{
    // The keys are written only if some field has text or the section already holds a non-empty
    // value for one of them; writing the empty fields then clears any values left from an earlier
    // save.
    bool needed = false;
    for (const auto& [key, field] : kKeys)
        needed = needed || !record.Text(field).isEmpty() || !ini.ReadString(section, QLatin1String(key)).isEmpty();
    if (!needed)
        return;
    for (const auto& [key, field] : kKeys)
        ini.WriteString(section, QLatin1String(key), record.Text(field));
}

void ReadTiterKeys(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit)
{
    for (const auto& [key, field] : kKeys) {
        const QString name = QLatin1String(key);
        record.SetText(field, limit.Apply(name, ini.ReadString(section, name)));
    }
}
