/*
 * Writes one experiment record into an ini section named by its order ID, and reads such a section
 * back into a record. Plain fields take one key each. The sample table, plate layout and
 * absorbances are comma-joined grids whose cells have their commas replaced; they are read back
 * field by field through ForEachField, no further than the record's setup allows. SaveToFile reads
 * the file into an IniFile, writes this record's section into it and writes the file back, while
 * LoadFromIni loads the file's first section. Loading keeps a fixed order: texts and method, titer
 * and curve keys, counts, sample grid, dilutions, plate grids, reader and date, and it marks the
 * record saved last.
 */
#include "files/ExperimentFile.h"

#include "base/Clock.h"
#include "base/UiServices.h"
#include "experiment/CountText.h"
#include "experiment/JudgmentMethod.h"
#include "files/CurveKeys.h"
#include "files/FileMessages.h"
#include "files/IniFile.h"
#include "files/TextLengthLimit.h"
#include "files/TiterKeys.h"
#include "lang/Language.h"

#include <QLocale>

#include <functional>

namespace {

using Field = ExperimentRecord::Field;
using CountField = ExperimentRecord::CountField;

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A comma inside a cell would split it and shift every later field when the grid is read back.
QString Cell(const QString& text)
{
    QString cell = text;
    // Each ASCII comma becomes the fullwidth comma U+FF0C, so "a,b" stays one cell. Reading never
    // turns it back.
    cell.replace(u',', QChar(0xFF0C));
    return cell;
}

QString SampleSettingsValue(const ExperimentRecord& record)
{
    QStringList cells;
    // Each row gives three cells: ID, remark and replicates.
    cells.reserve(record.SampleRowCount() * 3);
    for (const SampleRow& row : record.SampleTable())
        cells << Cell(row.id) << Cell(row.remark) << CountText(row.repeats);
    return cells.join(u',');
}

// Takes a pointer to one of the record's per-well getters, so one function writes both the layout
// codes and the absorbances, row by row, with field index = row * kCols + col.
QString PlateValue(const ExperimentRecord& record, const QString& (ExperimentRecord::*cell)(int, int) const)
{
    QStringList cells;
    cells.reserve(ExperimentRecord::kWells);
    for (int row = 0; row < ExperimentRecord::kRows; ++row) {
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            cells << Cell((record.*cell)(row, col));
    }
    return cells.join(u',');
}

// Hands the first fields of a comma-separated value to use, in order; an empty value has no fields. Fields beyond
// maxFields are never cut out, so a huge value costs no more than the fields used.
void ForEachField(const QString& value, int maxFields, const std::function<void(int, const QString&)>& use)
{
    if (value.isEmpty())
        return;
    qsizetype from = 0;
    for (int index = 0; index < maxFields; ++index) {
        const qsizetype comma = value.indexOf(u',', from);
        // A length of -1 makes mid take the rest of the value for the last field. For example,
        // "a,,b" gives "a", "", "b", while with maxFields 2 the "b" is never cut out.
        use(index, value.mid(from, comma < 0 ? -1 : comma - from));
        if (comma < 0)
            return;
        from = comma + 1;
    }
}

const QString kReaderModelKey = QStringLiteral("ReaderModelIdx");
const QString kPortIndexKey = QStringLiteral("PortNoIdx");
const QString kPortNameKey = QStringLiteral("PortName");

// The reader keys as the file holds them; values this machine does not list are kept for writing back.
ReaderChoice ReadReaderChoice(const IniFile& ini, const QString& section, TextLengthLimit& limit)
{
    ReaderChoice choice;
    // A missing index key reads as -1.
    choice.modelIndex = ini.ReadInteger(section, kReaderModelKey, -1);
    choice.portIndex = ini.ReadInteger(section, kPortIndexKey, -1);
    // A sentinel default separates a missing key from one stored empty, and portNameKey keeps that
    // difference for writing back.
    const QString noKey = QStringLiteral("\x01");
    const QString name = ini.ReadString(section, kPortNameKey, noKey);
    choice.portNameKey = name != noKey;
    if (choice.portNameKey)
        choice.portName = limit.Apply(kPortNameKey, name);
    return choice;
}

void WriteReaderChoice(IniFile& ini, const QString& section, const ReaderChoice& choice)
{
    // Indices are written back as they were read, including -1.
    ini.WriteInteger(section, kReaderModelKey, choice.modelIndex);
    ini.WriteInteger(section, kPortIndexKey, choice.portIndex);
    // Older programs ignore this key. It is written when the experiment's file had it, when there is a name, or
    // to clear the name an older copy of the section holds: an experiment recorded without it stays unchanged.
    if (choice.portNameKey || !choice.portName.isEmpty() || !ini.ReadString(section, kPortNameKey).isEmpty())
        ini.WriteString(section, kPortNameKey, choice.portName);
}

QDateTime ParseTestDate(const QString& text)
{
    const QDateTime date = QLocale::c().toDateTime(text.trimmed(), kDateFormat);
    // A missing or malformed TestDate loads as the current time.
    return date.isValid() ? date : Clock::Now();
}

} // namespace

void WriteExperimentSection(IniFile& ini, const QString& section, const ExperimentRecord& record)
{
    const auto text = [&](const QString& key, Field field) { ini.WriteString(section, key, record.Text(field)); };
    const auto count = [&](const QString& key, CountField field) {
        ini.WriteString(section, key, CountText(record.Count(field)));
    };
    // Account is written empty for every record.
    ini.WriteString(section, QStringLiteral("Account"), QString());
    text(QStringLiteral("ProductCode"), ExperimentRecord::ProductCode);
    text(QStringLiteral("KitName"), ExperimentRecord::KitName);
    text(QStringLiteral("KitBrand"), ExperimentRecord::KitBrand);
    text(QStringLiteral("KitLotNo"), ExperimentRecord::KitLotNo);
    // The C locale keeps the text in the fixed format whatever the system language, matching what
    // ParseTestDate reads.
    ini.WriteString(section, QStringLiteral("TestDate"), QLocale::c().toString(record.TestDate(), kDateFormat));
    text(QStringLiteral("TestMethod"), ExperimentRecord::TestMethod);
    text(QStringLiteral("Tester"), ExperimentRecord::Tester);
    text(QStringLiteral("Reviewer"), ExperimentRecord::Reviewer);
    // The method is stored by its index, which loading maps back through
    // JudgmentMethod::FromIndex.
    ini.WriteInteger(section, QStringLiteral("JudgmentMethodIdx"), record.Method().Index());
    text(QStringLiteral("NegativeJudgment"), ExperimentRecord::NegativeJudgment);
    text(QStringLiteral("PositiveJudgment"), ExperimentRecord::PositiveJudgment);
    text(QStringLiteral("ThresholdFormula"), ExperimentRecord::ThresholdFormula);
    text(QStringLiteral("AdditionalCondition"), ExperimentRecord::AdditionalCondition);
    text(QStringLiteral("Reference1"), ExperimentRecord::Reference1);
    text(QStringLiteral("Reference2"), ExperimentRecord::Reference2);
    WriteTiterKeys(ini, section, record);
    // Through WriteIfSet, curve keys stay out of a section that never held them.
    WriteCurveKeys(ini, section, record);
    count(QStringLiteral("PositiveCtrlRepeats"), ExperimentRecord::PositiveCtrlRepeats);
    count(QStringLiteral("NegativeCtrlRepeats"), ExperimentRecord::NegativeCtrlRepeats);
    count(QStringLiteral("BlankRepeats"), ExperimentRecord::BlankRepeats);
    count(QStringLiteral("SampleCount"), ExperimentRecord::SampleCount);
    count(QStringLiteral("SampleRepeats"), ExperimentRecord::SampleRepeats);
    ini.WriteString(section, QStringLiteral("SampleSettings"), SampleSettingsValue(record));
    // Dilutions sit under a key of their own beside SampleSettings, whose three cells per row
    // carry none.
    WriteSampleDilutions(ini, section, record);
    ini.WriteString(section, QStringLiteral("PlateLayout"), PlateValue(record, &ExperimentRecord::LayoutCode));
    ini.WriteString(section, QStringLiteral("AbsorbanceValues"), PlateValue(record, &ExperimentRecord::Absorbance));
    WriteReaderChoice(ini, section, record.Reader());
}

bool SaveToFile(ExperimentRecord& record, const QString& fileName, UiServices& services, QString* sectionText)
{
    // The order ID names the section, so one is assigned before anything is written.
    record.AssignOrderIdIfEmpty();
    IniFile ini;
    if (!ReadForSaving(ini, fileName, services))
        return false;

    WriteExperimentSection(ini, record.OrderId(), record);

    QString error;
    // On a failed write the error goes to ShowSaveFailure and sectionText is left untouched.
    if (!ini.Write(fileName, &error)) {
        ShowSaveFailure(services, fileName, error);
        return false;
    }
    // When given, sectionText receives the text of the section just written.
    if (sectionText)
        *sectionText = ini.SectionText(record.OrderId());
    return true;
}

void LoadExperimentSection(ExperimentRecord& record, const IniFile& ini, const QString& section, UiServices* services)
{
    TextLengthLimit limit;
    // Every plain key's text passes limit.Apply under that key, and any warning is shown once,
    // after the whole section is read.
    const auto read = [&](const QString& key) { return limit.Apply(key, ini.ReadString(section, key)); };
    const auto text = [&](Field field, const QString& key) { record.SetText(field, read(key)); };
    // A count the file gets wrong is refused with a message and left empty, never kept from the experiment before.
    const auto count = [&](CountField field, const QString& key) {
        record.SetCount(field, std::nullopt);
        EnterCount(record, field, read(key));
    };
    // The grid values are long by nature; each of their cells is held to the limit instead.
    const auto readGrid = [&](const QString& key) { return ini.ReadString(section, key); };
    // The section name itself becomes the order ID.
    record.SetOrderId(limit.Apply(QStringLiteral("OrderID"), section));

    text(ExperimentRecord::ProductCode, QStringLiteral("ProductCode"));
    text(ExperimentRecord::KitName, QStringLiteral("KitName"));
    text(ExperimentRecord::KitBrand, QStringLiteral("KitBrand"));
    text(ExperimentRecord::KitLotNo, QStringLiteral("KitLotNo"));
    text(ExperimentRecord::TestMethod, QStringLiteral("TestMethod"));
    text(ExperimentRecord::Tester, QStringLiteral("Tester"));
    text(ExperimentRecord::Reviewer, QStringLiteral("Reviewer"));

    // An index outside the method list leaves the method as it was.
    const JudgmentMethod& method =
        JudgmentMethod::FromIndex(ini.ReadInteger(section, QStringLiteral("JudgmentMethodIdx"), -1));
    if (!method.IsNone())
        record.SetMethod(method);

    text(ExperimentRecord::NegativeJudgment, QStringLiteral("NegativeJudgment"));
    text(ExperimentRecord::PositiveJudgment, QStringLiteral("PositiveJudgment"));
    text(ExperimentRecord::ThresholdFormula, QStringLiteral("ThresholdFormula"));
    text(ExperimentRecord::AdditionalCondition, QStringLiteral("AdditionalCondition"));
    // The additional-condition switch follows whether the file holds a condition text; it has no
    // key of its own.
    record.SetAdditionalConditionSwitch(!record.Text(ExperimentRecord::AdditionalCondition).isEmpty());
    text(ExperimentRecord::Reference1, QStringLiteral("Reference1"));
    text(ExperimentRecord::Reference2, QStringLiteral("Reference2"));
    ReadTiterKeys(ini, section, record, limit);
    ReadCurveKeys(ini, section, record, limit);

    // The sample and standard counts go first so that the counts of the experiment held before cannot push the
    // file's own setup over the well limit; the limit then fires only when the file's setup itself exceeds the plate.
    record.SetCount(ExperimentRecord::SampleCount, std::nullopt);
    record.SetCount(ExperimentRecord::StandardCount, std::nullopt);
    // Repeats come before SampleCount, so the count's well check sees this file's replicates.
    count(ExperimentRecord::PositiveCtrlRepeats, QStringLiteral("PositiveCtrlRepeats"));
    count(ExperimentRecord::NegativeCtrlRepeats, QStringLiteral("NegativeCtrlRepeats"));
    count(ExperimentRecord::BlankRepeats, QStringLiteral("BlankRepeats"));
    count(ExperimentRecord::SampleRepeats, QStringLiteral("SampleRepeats"));
    count(ExperimentRecord::SampleCount, QStringLiteral("SampleCount"));
    // Standard counts come last, after the sample setup they are checked against.
    ReadStandardCounts(ini, section, record, limit);

    // The sample grid is read only as far as the rows the loaded counts give, three fields per
    // row. For example, field 7 goes to row 7 / 3 = 2 and column index 7 % 3 = 1.
    const int rows = record.SampleRowCount();
    const QString samples = QStringLiteral("SampleSettings");
    ForEachField(readGrid(samples), rows * 3, [&](int index, const QString& field) {
        const auto column = static_cast<ExperimentRecord::SampleColumn>(index % 3);
        const QString cell = limit.Apply(samples, field);
        // The replicates cell is parsed to a number, while the other two cells are set as text.
        if (column == ExperimentRecord::RepeatsColumn)
            record.SetSampleReplicates(index / 3, ExperimentRecord::ParseInt(cell));
        else
            record.SetSampleCell(index / 3, column, cell);
    });
    // Dilutions are read after the sample grid, onto the rows the table now has.
    ReadSampleDilutions(ini, section, record, limit);
    constexpr int cols = ExperimentRecord::kCols;
    const QString layout = QStringLiteral("PlateLayout");
    // Plate grids are read row-major, as PlateValue writes them; with 12 columns, field 13 goes to
    // row 1, column 1.
    ForEachField(readGrid(layout), ExperimentRecord::kWells, [&](int index, const QString& field) {
        record.SetLayoutCode(index / cols, index % cols, limit.Apply(layout, field));
    });
    const QString absorbances = QStringLiteral("AbsorbanceValues");
    ForEachField(readGrid(absorbances), ExperimentRecord::kWells, [&](int index, const QString& field) {
        record.SetAbsorbance(index / cols, index % cols, limit.Apply(absorbances, field));
    });

    // Reader indices and the port name are kept as read, even ones this machine does not list.
    record.SetReader(ReadReaderChoice(ini, section, limit));

    record.SetTestDate(ParseTestDate(read(QStringLiteral("TestDate"))));

    // services may be null, and the section then loads without showing any warning.
    if (services)
        limit.ShowWarning(*services);
    // The record is marked saved after every setter above, so the loaded record starts out as
    // saved.
    record.MarkSaved();
}

bool LoadFromIni(ExperimentRecord& record, const QString& fileName, UiServices& services)
{
    IniFile ini;
    // Only the file's first section is loaded, and a failed read returns false before the record
    // is touched.
    const std::optional<QString> first = ReadFirstSection(ini, fileName, services);
    if (!first)
        return false;
    LoadExperimentSection(record, ini, *first, &services);
    // The status line appears only after a successful load.
    services.ShowStatus(Translate(QStringLiteral("加载成功")));
    return true;
}
