/*
 * Turns an experiment into a StoredExperiment made of facts taken from the record, the text of its
 * file section, and a summary of its calculation. The experiment can come from an ExperimentRecord
 * or from one section of an experiment file. Snapshots taken from a record first write the record
 * into a fresh IniFile and then take the section path, so both sources produce the same text and
 * pass the same checks. A section is loaded into a record under quiet UI services and calculated
 * again. LoadStoredExperiment goes the other way, parsing the stored text back into a record.
 */
#include "records/ExperimentSnapshot.h"

#include "base/NumberFormat.h"
#include "base/QuietUiServices.h"
#include "calc/ResultCalculation.h"
#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "lang/Language.h"

#include <QLocale>

namespace {

// The date is parsed with QLocale::c(), so the user's locale cannot change how the fields read.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Sample IDs and remarks keep only the non-empty ones, in table order. Either list can therefore
// be shorter than the table, and its positions need not line up with the table's rows.
ExperimentFacts FactsOf(const ExperimentRecord& record)
{
    ExperimentFacts facts;
    facts.orderId = record.OrderId();
    facts.testDate = record.TestDate();
    facts.productCode = record.Text(ExperimentRecord::ProductCode);
    facts.kitName = record.Text(ExperimentRecord::KitName);
    facts.kitBrand = record.Text(ExperimentRecord::KitBrand);
    facts.kitLot = record.Text(ExperimentRecord::KitLotNo);
    facts.testMethod = record.Text(ExperimentRecord::TestMethod);
    facts.tester = record.Text(ExperimentRecord::Tester);
    facts.reviewer = record.Text(ExperimentRecord::Reviewer);
    facts.methodIndex = record.Method().Index();
    facts.sampleCount = CountText(record.Count(ExperimentRecord::SampleCount));
    facts.sampleRepeats = CountText(record.Count(ExperimentRecord::SampleRepeats));
    facts.positiveRepeats = CountText(record.Count(ExperimentRecord::PositiveCtrlRepeats));
    facts.negativeRepeats = CountText(record.Count(ExperimentRecord::NegativeCtrlRepeats));
    facts.blankRepeats = CountText(record.Count(ExperimentRecord::BlankRepeats));
    for (const SampleRow& row : record.SampleTable()) {
        if (!row.id.isEmpty())
            facts.sampleIds << row.id;
        if (!row.remark.isEmpty())
            facts.remarks << row.remark;
    }
    return facts;
}

// The message goes through Translate, so it comes out in the current language. The record overload
// passes an empty date because it has no text to show.
QString RefusedDate(const QString& section, const QString& date)
{
    return Translate(QStringLiteral("第[%1]节的检测日期“%2”无法读取")).arg(section, date);
}

} // namespace

// The order ID names the section, so it is assigned before writing, and the text is read back
// under that same ID.
QString ExperimentSectionText(ExperimentRecord& record)
{
    record.AssignOrderIdIfEmpty();
    IniFile ini;
    WriteExperimentSection(ini, record.OrderId(), record);
    return ini.SectionText(record.OrderId());
}

std::optional<StoredExperiment> SnapshotOfSection(const IniFile& ini, const QString& section, QString* reason)
{
    // The reason is written only when the caller passed somewhere to put it.
    const auto refuse = [reason](const QString& why) -> std::optional<StoredExperiment> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // A default that a stored value is not expected to equal. A PlateLayout key that is present
    // but empty passes, and only an absent key refuses.
    const QString noKey = QStringLiteral("\x01");
    if (ini.ReadString(section, QStringLiteral("PlateLayout"), noKey) == noKey)
        return refuse(Translate(QStringLiteral("第[%1]节没有布板数据")).arg(section));
    const QString date = ini.ReadString(section, QStringLiteral("TestDate"));
    // The value is trimmed only for parsing, so the refusal quotes the date exactly as the file
    // holds it.
    if (!QLocale::c().toDateTime(date.trimmed(), kDateFormat).isValid())
        return refuse(RefusedDate(section, date));

    // Loading and calculating through these services raise no messages, so a bad section cannot
    // interrupt the caller.
    QuietUiServices quiet;
    ExperimentRecord record(quiet);
    LoadExperimentSection(record, ini, section);
    StoredExperiment experiment;
    experiment.facts = FactsOf(record);
    experiment.sectionText = ini.SectionText(section);
    experiment.calculation = StoredCalculationOf(CalculateResults(record, quiet));
    return experiment;
}

std::optional<StoredExperiment> SnapshotOfRecord(ExperimentRecord& record, QString* reason)
{
    // The record may gain an order ID here, and it keeps that ID after the call.
    record.AssignOrderIdIfEmpty();
    IniFile ini;
    WriteExperimentSection(ini, record.OrderId(), record);
    return SnapshotOfSection(ini, record.OrderId(), reason);
}

std::optional<StoredExperiment> SnapshotOfRecord(const ExperimentRecord& record, const QString& sectionText,
                                                 const StoredCalculation& calculation, QString* reason)
{
    // This overload takes the caller's section text and calculation as given and checks only the
    // test date. The section name in the message is the order ID.
    if (!record.TestDate().isValid()) {
        if (reason)
            *reason = RefusedDate(record.OrderId(), QString());
        return std::nullopt;
    }
    StoredExperiment experiment;
    experiment.facts = FactsOf(record);
    experiment.sectionText = sectionText;
    experiment.calculation = calculation;
    return experiment;
}

StoredCalculation StoredCalculationOf(const CalculationResult& result)
{
    StoredCalculation calc;
    // Stopped before the results (layout, saturated well, a value out of range): nothing was calculated. A valid
    // experiment whose formula failed for some samples is valid; those rows carry the word for error.
    if (!result.ReplacedResults())
        return calc;
    // Whether the run reached the report decides between Valid and Invalid. If the run stopped
    // earlier, validity stays at its default.
    calc.validity = result.ReachedReport() ? Validity::Valid : Validity::Invalid;
    calc.rows = result.rows;
    for (const ResultRow& row : result.rows) {
        // Only control rows with an average count. Sample rows and controls that have no value
        // leave the matching field empty.
        if (!row.IsControl() || !row.averageOd)
            continue;
        // B goes to blank and P to positive, and any other control ID goes to negative. When a
        // later row has the same ID, it overwrites the earlier value.
        std::optional<double>& control = row.id == QLatin1String("B")   ? calc.blank
                                         : row.id == QLatin1String("P") ? calc.positive
                                                                        : calc.negative;
        // The control averages as the rows show them.
        control = RoundFixed(*row.averageOd, 4);
    }
    calc.cv = result.cv;
    return calc;
}

bool LoadStoredExperiment(ExperimentRecord& record, const StoredExperiment& experiment)
{
    IniFile ini;
    // Only the first section is loaded, and any further sections in the text are ignored.
    ini.Parse(experiment.sectionText.toUtf8());
    const QStringList sections = ini.SectionNames();
    if (sections.isEmpty())
        return false;
    LoadExperimentSection(record, ini, sections.first());
    return true;
}
