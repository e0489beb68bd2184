/*
 * Writes the sample rows of stored experiments as CSV or as an .xlsx workbook. Columns fixes the
 * layout, with or without four concentration columns inserted after the calculated value, and
 * turns each row into cells. Both writers pull pages from an ExperimentPages callable until it
 * returns an empty page, and fail when it returns nothing. For a query, ExportFoundSampleRows
 * first pages through summaries to learn the total and whether concentration columns are needed,
 * then starts again from the top and reads full records one page at a time.
 */
#include "records/RecordExport.h"

#include "base/FileWriting.h"
#include "base/NumberFormat.h"
#include "base/SpreadsheetText.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/JudgmentMethod.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "records/RecordStore.h"
#include "report/CsvCells.h"
#include "report/ReportCsv.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <utility>

#include <xlsxwriter.h>

namespace {

// Format of the test date cell.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// Whether the experiment's method adds the concentration columns to its rows.
bool AddsConcentrations(const StoredExperiment& experiment)
{
    return JudgmentMethod::FromIndex(experiment.facts.methodIndex).Columns() ==
           JudgmentMethod::AddedColumns::Concentration;
}

// Calls use(experiment, row) for every sample row, in order.
template <typename Use> void ForEachSampleRow(const QVector<StoredExperiment>& experiments, Use use)
{
    for (const StoredExperiment& experiment : experiments) {
        for (const ResultRow& row : experiment.calculation.rows) {
            // Control rows never reach use; only sample rows are exported.
            if (!row.IsControl())
                use(experiment, row);
        }
    }
}

// The columns of the export; the concentration columns stand after the calculated value when any experiment
// exported is of the standard-curve method.
class Columns
{
public:
    // Used by the paged export, where the first pass over summaries has already decided whether
    // concentration columns appear.
    explicit Columns(bool concentrations) : m_concentrations(concentrations) {}
    explicit Columns(const QVector<StoredExperiment>& experiments)
        : m_concentrations(std::any_of(experiments.cbegin(), experiments.cend(),
                                       [](const StoredExperiment& e) { return AddsConcentrations(e); }))
    {}

    QStringList Heads() const
    {
        static const char16_t* const kHeads[] = {u"实验单号", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                                 u"检测日期", u"编号",     u"孔位置",     u"平均OD",
                                                 u"计算值",   u"判断结果", u"备注"};
        QStringList heads;
        for (const char16_t* head : kHeads)
            heads << Translate(QString::fromUtf16(head));
        if (m_concentrations) {
            // Inserting at at++ keeps the four heads in order at 9 to 12, pushing judgment to 13
            // and remark to 14, 15 heads in all.
            int at = kConcentrationColumn;
            for (const char16_t* head : {u"浓度", u"单位", u"范围标记", u"稀释倍数"})
                heads.insert(at++, Translate(QString::fromUtf16(head)));
        }
        return heads;
    }

    QStringList Cells(const StoredExperiment& experiment, const ResultRow& row) const
    {
        const ExperimentFacts& facts = experiment.facts;
        QStringList cells = {
            facts.orderId, facts.productCode, facts.kitName,       facts.kitLot,    facts.testDate.toString(kDay),
            row.id,        row.wells,         row.AverageOdText(), row.ValueText(), row.judgmentText,
            row.remark};
        if (m_concentrations) {
            // In a mixed export an experiment of another method still gets the four cells: its
            // unit is empty, and its concentration is empty when the row has none.
            const bool curve = AddsConcentrations(experiment);
            const QStringList concentration = {row.concentration ? SignificantText(*row.concentration) : QString(),
                                               curve ? UnitOf(experiment) : QString(),
                                               ConcentrationFlagText(row.concentrationFlag), row.DilutionText()};
            // Cells go to the same indexes as the heads from Heads(), so each cell stays under its
            // head.
            for (int i = 0; i < concentration.size(); ++i)
                cells.insert(kConcentrationColumn + i, concentration.at(i));
        }
        return cells;
    }

    bool IsNumber(int column) const
    {
        // Indexes 7 and 8 are the same in both layouts because the insertion starts at 9.
        if (column == 7 || column == 8)
            return true; // average OD, calculated value
        // With concentrations, index 9 (concentration) and 12 (dilution) are numeric; unit (10)
        // and flag (11) stay text.
        return m_concentrations && (column == kConcentrationColumn || column == kConcentrationColumn + 3);
    }
    // Judgment moves from 9 to 13 when the four concentration columns come before it.
    bool IsJudgment(int column) const { return column == (m_concentrations ? 13 : 9); }
    bool WithConcentrations() const { return m_concentrations; }

private:
    static constexpr int kConcentrationColumn = 9;

    // The unit is a setting of the experiment, kept in its file section; read once for its rows, which come
    // together.
    const QString& UnitOf(const StoredExperiment& experiment) const
    {
        // Cached by the experiment's address: ForEachSampleRow hands over one experiment's rows
        // one after another, so its section text is parsed once, not once per row.
        if (m_unitOf != &experiment) {
            IniFile ini;
            ini.Parse(experiment.sectionText.toUtf8());
            const QStringList sections = ini.SectionNames();
            // Only the first section is read; text with no section gives an empty unit.
            m_unit = sections.isEmpty()
                         ? QString()
                         : ini.ReadString(sections.first(), QStringLiteral("ConcentrationUnit")).trimmed();
            m_unitOf = &experiment;
        }
        return m_unit;
    }

    bool m_concentrations = false;
    mutable const StoredExperiment* m_unitOf = nullptr;
    mutable QString m_unit;
};

class XlsxWriter final
{
public:
    // At least 2 rows per sheet, so each sheet holds its head and at least one data row; at most
    // kXlsxMaxRows.
    XlsxWriter(const QString& path, const Columns& columns, qint64 rowsPerSheet)
        : m_columns(columns), m_rowsPerSheet(std::clamp<qint64>(rowsPerSheet, 2, kXlsxMaxRows))
    {
        lxw_workbook_options options{};
        // In constant-memory mode the library writes each row out as it goes, so rows must come in
        // order; Row only ever writes at m_row and then advances it.
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        // When the workbook cannot be created, m_workbook stays null, Ok() is false and Error()
        // says so.
        if (m_workbook) {
            m_bold = workbook_add_format(m_workbook);
            format_set_bold(m_bold);
            m_heads = columns.Heads();
            NewSheet();
        }
    }
    ~XlsxWriter()
    {
        // Closes a workbook left open by an early exit; WriteXlsx then removes that partial file.
        if (m_workbook)
            workbook_close(m_workbook);
    }
    Q_DISABLE_COPY(XlsxWriter)

    bool Ok() const { return m_workbook && m_sheet && m_error == LXW_NO_ERROR; }
    QString Error() const
    {
        return m_workbook ? QString::fromUtf8(lxw_strerror(m_error)) : QStringLiteral("cannot create the workbook");
    }

    void Row(const QStringList& cells) { Row(cells, false); }

private:
    // A sheet holds at most a spreadsheet's rows; the rows go on on a further sheet under the same heads.
    void NewSheet()
    {
        // Sheets are named "ELISA", then "ELISA 2", "ELISA 3" and so on.
        ++m_sheets;
        const QByteArray name =
            m_sheets == 1 ? QByteArrayLiteral("ELISA") : QByteArrayLiteral("ELISA ") + QByteArray::number(m_sheets);
        m_sheet = workbook_add_worksheet(m_workbook, name.constData());
        m_row = 0;
        // Each new sheet starts with the heads in bold at row 0.
        if (m_sheet)
            Row(m_heads, true);
    }

    void Row(const QStringList& cells, bool head)
    {
        // With rowsPerSheet 3: the head takes row 0 and data rows 1 and 2; m_row is then 3, so the
        // next data row opens a new sheet. Heads skip this check.
        if (!head && m_row >= m_rowsPerSheet) {
            NewSheet();
            if (!Ok())
                return;
        }
        for (int col = 0; col < cells.size() && Ok(); ++col) {
            bool number = false;
            // A numeric column's text is written as a number only when ParseDecimal accepts it;
            // otherwise it goes in as a string, and an empty cell is not written at all.
            const bool numeric = !head && m_columns.IsNumber(col);
            const double value = numeric ? ParseDecimal(cells.at(col), &number) : 0;
            const auto c = static_cast<lxw_col_t>(col);
            const auto r = static_cast<lxw_row_t>(m_row);
            if (number)
                m_error = worksheet_write_number(m_sheet, r, c, value, nullptr);
            else if (!cells.at(col).isEmpty())
                m_error = worksheet_write_string(m_sheet, r, c, Safe(cells.at(col), col, head).toUtf8().constData(),
                                                 head ? m_bold : nullptr);
        }
        // The row counts even when every cell was empty, so the sheet limit counts spreadsheet
        // rows.
        ++m_row;
    }

public:
    bool Close()
    {
        if (!m_workbook)
            return false;
        // An earlier write error takes precedence over the close's own result in the message.
        const lxw_error closed = workbook_close(m_workbook);
        // Cleared so the destructor does not close the workbook a second time.
        m_workbook = nullptr;
        if (m_error == LXW_NO_ERROR)
            m_error = closed;
        return m_error == LXW_NO_ERROR;
    }
    QString CloseError() const { return QString::fromUtf8(lxw_strerror(m_error)); }

private:
    QString Safe(const QString& text, int col, bool head) const
    {
        // Heads are made safe as plain text; data cells are made safe by column kind, so text that
        // looks like a formula shows as typed.
        if (head)
            return SpreadsheetCellText(text);
        return SpreadsheetCellText(text, m_columns.IsNumber(col)     ? CellKind::Number
                                         : m_columns.IsJudgment(col) ? CellKind::Judgment
                                                                     : CellKind::Text);
    }

    // A reference: the Columns given must outlive the writer, as it does in WriteXlsx.
    const Columns& m_columns;
    const qint64 m_rowsPerSheet;
    QStringList m_heads;
    int m_sheets = 0;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    qint64 m_row = 0;
    lxw_error m_error = LXW_NO_ERROR;
};

// The CSV lines of one page of experiments.
QByteArray CsvRows(const QVector<StoredExperiment>& experiments, const Columns& columns)
{
    QString out;
    // One CSV line per sample row, each cell quoted by its column's kind.
    ForEachSampleRow(experiments, [&out, &columns](const StoredExperiment& experiment, const ResultRow& row) {
        QStringList cells;
        const QStringList texts = columns.Cells(experiment, row);
        for (int col = 0; col < texts.size(); ++col) {
            cells << CsvCell(texts.at(col), columns.IsNumber(col)     ? CsvColumn::Number
                                            : columns.IsJudgment(col) ? CsvColumn::Judgment
                                                                      : CsvColumn::Text);
        }
        out += CsvLine(cells);
    });
    return out.toUtf8();
}

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool WriteCsv(const Columns& columns, const ExperimentPages& pages, const QString& path, QString* error)
{
    FileInParts file(path);
    if (!file.Open(error) || !file.Write(CsvBytes(ResultRowsCsvHeadLine(false, columns.WithConcentrations())), error))
        return false;
    for (;;) {
        const std::optional<QVector<StoredExperiment>> page = pages();
        // A page that cannot be read gives this generic reason; ExportFoundSampleRows replaces it
        // with the store's own error.
        if (!page)
            return Fail(error, QStringLiteral("cannot read the experiment records"));
        if (page->isEmpty())
            break;
        // Each page is written as soon as it is read, so only one page is held in memory.
        if (!file.Write(CsvRows(*page, columns), error))
            return false;
    }
    return file.Commit(error);
}

bool WriteXlsx(const Columns& columns, const ExperimentPages& pages, const QString& path, qint64 rowsPerSheet,
               QString* error)
{
    // The library writes under the name it is given: a partial file is written beside and renamed into place.
    const QString partial = path + QStringLiteral(".part");
    // Becomes true only when Close succeeds; every other way out of the loop leaves it false.
    bool written = false;
    {
        // Scoped so the writer's destructor has closed the workbook before the partial file is
        // removed or renamed.
        XlsxWriter writer(partial, columns, rowsPerSheet);
        if (!writer.Ok())
            return Fail(error, writer.Error());
        for (;;) {
            const std::optional<QVector<StoredExperiment>> page = pages();
            if (!page) {
                // Break, not return, so the partial file is removed below.
                Fail(error, QStringLiteral("cannot read the experiment records"));
                break;
            }
            if (page->isEmpty()) {
                written = writer.Close();
                if (!written)
                    Fail(error, writer.CloseError());
                break;
            }
            ForEachSampleRow(*page, [&writer, &columns](const StoredExperiment& experiment, const ResultRow& row) {
                writer.Row(columns.Cells(experiment, row));
            });
            if (!writer.Ok()) {
                Fail(error, writer.Error());
                break;
            }
        }
    }
    if (!written) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not replace an existing file, so an old file at the path is removed
    // first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return Fail(error, QStringLiteral("cannot move the workbook into place: %1").arg(path));
    }
    return true;
}

// The experiments as one page.
ExperimentPages OnePage(const QVector<StoredExperiment>& experiments)
{
    // The flag is shared, so copies of the callable share it. The first call returns the
    // experiments and every later call an empty page, which ends the writer's loop. The
    // experiments are captured by reference and must outlive the callable.
    auto given = std::make_shared<bool>(false);
    return [given, &experiments]() -> std::optional<QVector<StoredExperiment>> {
        if (std::exchange(*given, true))
            return QVector<StoredExperiment>();
        return experiments;
    };
}

} // namespace

bool AddsConcentrationColumns(int methodIndex)
{
    return JudgmentMethod::FromIndex(methodIndex).Columns() == JudgmentMethod::AddedColumns::Concentration;
}

QByteArray SampleRowsCsv(const QVector<StoredExperiment>& experiments)
{
    const Columns columns(experiments);
    return CsvBytes(ResultRowsCsvHeadLine(false, columns.WithConcentrations())) + CsvRows(experiments, columns);
}

bool ExportSampleRowsCsv(const QVector<StoredExperiment>& experiments, const QString& path, QString* error)
{
    return WriteCsv(Columns(experiments), OnePage(experiments), path, error);
}

bool ExportSampleRowsXlsx(const QVector<StoredExperiment>& experiments, const QString& path, QString* error,
                          qint64 rowsPerSheet)
{
    return WriteXlsx(Columns(experiments), OnePage(experiments), path, rowsPerSheet, error);
}

bool ExportSampleRows(SampleRowsFormat format, bool withConcentrations, const ExperimentPages& pages,
                      const QString& path, QString* error)
{
    // A paged workbook export fills each sheet to the spreadsheet's row limit.
    const Columns columns(withConcentrations);
    return format == SampleRowsFormat::Csv ? WriteCsv(columns, pages, path, error)
                                           : WriteXlsx(columns, pages, path, kXlsxMaxRows, error);
}

bool ExportFoundSampleRows(RecordStore& store, RecordQuery query, SampleRowsFormat format, const QString& path,
                           QString* error, const ExportProgress& progress)
{
    // A first pass over the list (its facts only) tells the columns and the total; the rows are then read a page of
    // experiments at a time, so the export holds one page whatever its size.
    constexpr int kPage = 100;
    // The first pass starts at the beginning whatever page the caller asked for, kPage summaries
    // at a time.
    query.limit = kPage;
    query.after.reset();
    bool concentrations = false;
    int total = 0;
    for (;;) {
        const std::optional<QVector<ExperimentSummary>> found = store.Find(query);
        if (!found)
            return Fail(error, store.LastError());
        if (found->isEmpty())
            break;
        total += static_cast<int>(found->size());
        for (const ExperimentSummary& summary : *found)
            concentrations = concentrations || AddsConcentrationColumns(summary.facts.methodIndex);
        // Keyset paging: the next Find continues after the last summary's stored test date and
        // order ID.
        query.after = ListPosition{found->constLast().storedTestDate, found->constLast().facts.orderId};
    }
    // The second pass starts again from the first experiment.
    query.after.reset();
    int done = 0;
    bool readFailed = false;
    // Keeps query, done and readFailed by reference across calls; the writer calls it until it
    // returns an empty page or nothing.
    const ExperimentPages pages = [&]() -> std::optional<QVector<StoredExperiment>> {
        const std::optional<QVector<ExperimentSummary>> found = store.Find(query);
        if (!found) {
            readFailed = true;
            return std::nullopt;
        }
        if (found->isEmpty())
            return QVector<StoredExperiment>();
        // Moved on before the rows are read, so the next call continues after this page even
        // though the full records are read separately.
        query.after = ListPosition{found->constLast().storedTestDate, found->constLast().facts.orderId};
        QStringList orderIds;
        for (const ExperimentSummary& summary : *found)
            orderIds << summary.facts.orderId;
        // Full latest revisions, with their rows, only for this page's order IDs.
        std::optional<QVector<StoredExperiment>> page = store.LatestWithRows(orderIds);
        if (!page) {
            readFailed = true;
            return std::nullopt;
        }
        done += static_cast<int>(orderIds.size());
        if (progress)
            progress(done, total);
        return page;
    };
    const bool written = ExportSampleRows(format, concentrations, pages, path, error);
    // After a read failure the writer's generic reason is replaced with the store's error.
    if (readFailed && error)
        *error = store.LastError();
    return written;
}
