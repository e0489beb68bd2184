/*
 * Saves a record's kit and judgment settings under the fixed section "Template" and imports them
 * back from whichever section comes first in a file. Saving reads the target whole first so its
 * other sections survive. It then writes the text keys, the method index and the titer and curve
 * keys before a single Write. Importing reads only the first section, passes each text through one
 * length limit and marks the record changed.
 */
#include "files/TemplateFile.h"

#include "base/UiServices.h"
#include "experiment/JudgmentMethod.h"
#include "files/CurveKeys.h"
#include "files/FileMessages.h"
#include "files/IniFile.h"
#include "files/TextLengthLimit.h"
#include "files/TiterKeys.h"
#include "lang/Language.h"

namespace {

using Field = ExperimentRecord::Field;

} // namespace

bool SaveTemplate(const ExperimentRecord& record, const QString& fileName, UiServices& services)
{
    IniFile ini;
    // Without this read, writing would replace the file with the Template section alone.
    if (!ReadForSaving(ini, fileName, services))
        return false;
    const QString section = QStringLiteral("Template");
    const auto text = [&](const char16_t* key, Field field) {
        // Writing a key that already exists updates its line, so an existing Template section
        // keeps its key order and any extra keys.
        ini.WriteString(section, QString::fromUtf16(key), record.Text(field));
    };
    text(u"ProductCode", ExperimentRecord::ProductCode);
    text(u"KitName", ExperimentRecord::KitName);
    text(u"KitBrand", ExperimentRecord::KitBrand);
    ini.WriteInteger(section, QStringLiteral("JudgmentMethodIdx"), record.Method().Index());
    text(u"NegativeJudgment", ExperimentRecord::NegativeJudgment);
    text(u"PositiveJudgment", ExperimentRecord::PositiveJudgment);
    text(u"ThresholdFormula", ExperimentRecord::ThresholdFormula);
    text(u"AdditionalCondition", ExperimentRecord::AdditionalCondition);
    text(u"Reference1", ExperimentRecord::Reference1);
    text(u"Reference2", ExperimentRecord::Reference2);
    QString error;
    WriteTiterKeys(ini, section, record);
    WriteCurveKeys(ini, section, record);
    if (!ini.Write(fileName, &error)) {
        ShowSaveFailure(services, fileName, error);
        return false;
    }
    services.ShowStatus(Translate(QStringLiteral("模板保存成功")));
    return true;
}

bool ImportTemplate(ExperimentRecord& record, const QString& fileName, UiServices& services)
{
    IniFile ini;
    const std::optional<QString> first = ReadFirstSection(ini, fileName, services);
    if (!first)
        return false;
    const QString& section = *first;
    TextLengthLimit limit;
    const auto text = [&](Field field, const char16_t* key) {
        const QString name = QString::fromUtf16(key);
        record.SetText(field, limit.Apply(name, ini.ReadString(section, name)));
    };
    text(ExperimentRecord::ProductCode, u"ProductCode");
    text(ExperimentRecord::KitName, u"KitName");
    text(ExperimentRecord::KitBrand, u"KitBrand");
    // An index outside the method list leaves the method as it was.
    const JudgmentMethod& method =
        JudgmentMethod::FromIndex(ini.ReadInteger(section, QStringLiteral("JudgmentMethodIdx"), -1));
    if (!method.IsNone())
        record.SetMethod(method);
    text(ExperimentRecord::NegativeJudgment, u"NegativeJudgment");
    text(ExperimentRecord::PositiveJudgment, u"PositiveJudgment");
    text(ExperimentRecord::ThresholdFormula, u"ThresholdFormula");
    text(ExperimentRecord::Reference1, u"Reference1");
    text(ExperimentRecord::Reference2, u"Reference2");
    text(ExperimentRecord::AdditionalCondition, u"AdditionalCondition");
    ReadTiterKeys(ini, section, record, limit);
    ReadCurveKeys(ini, section, record, limit);
    ReadStandardCounts(ini, section, record, limit);
    // The switch follows the imported condition text: on when it is non-empty, off when it is
    // empty.
    record.SetAdditionalConditionSwitch(!record.Text(ExperimentRecord::AdditionalCondition).isEmpty());
    // The record is marked changed rather than saved, unlike loading an experiment, which marks it
    // saved.
    record.MarkChanged();
    // The cut-text warning comes before the success message, after every key has passed through
    // the same limit.
    limit.ShowWarning(services);
    services.ShowMessage(Translate(QStringLiteral("导入成功")));
    return true;
}
