#include "records/RecordExport.h"

#include "base/FileWriting.h"
#include "base/NumberFormat.h"
#include "lang/Language.h"
#include "report/CsvCells.h"
#include "report/ReportCsv.h"

#include <QFile>

#include <xlsxwriter.h>

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

// Calls use(experiment, row) for every sample row, in order.
template <typename Use> void ForEachSampleRow(const QVector<StoredExperiment>& experiments, Use use)
{
    for (const StoredExperiment& experiment : experiments) {
        for (const ResultRow& row : experiment.calculation.rows) {
            if (!row.IsControl())
                use(experiment, row);
        }
    }
}

QStringList Heads()
{
    static const char16_t* const kHeads[] = {u"实验单号", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                             u"检测日期", u"编号",     u"孔位置",     u"平均OD",
                                             u"计算值",   u"判断结果", u"备注"};
    QStringList heads;
    for (const char16_t* head : kHeads)
        heads << Translate(QString::fromUtf16(head));
    return heads;
}

QStringList Cells(const StoredExperiment& experiment, const ResultRow& row)
{
    const ExperimentFacts& facts = experiment.facts;
    return {facts.orderId, facts.productCode, facts.kitName,       facts.kitLot,    facts.testDate.toString(kDay),
            row.id,        row.wells,         row.AverageOdText(), row.ValueText(), row.judgmentText,
            row.remark};
}

constexpr int kNumberColumns[] = {7, 8}; // average OD, calculated value
constexpr int kJudgmentColumn = 9;

class XlsxWriter final
{
public:
    explicit XlsxWriter(const QString& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (m_workbook) {
            m_sheet = workbook_add_worksheet(m_workbook, "ELISA");
            m_bold = workbook_add_format(m_workbook);
            format_set_bold(m_bold);
        }
    }
    ~XlsxWriter()
    {
        if (m_workbook)
            workbook_close(m_workbook);
    }
    Q_DISABLE_COPY(XlsxWriter)

    bool Ok() const { return m_workbook && m_sheet && m_error == LXW_NO_ERROR; }
    QString Error() const
    {
        return m_workbook ? QString::fromUtf8(lxw_strerror(m_error)) : QStringLiteral("cannot create the workbook");
    }

    void Row(const QStringList& cells, bool head)
    {
        for (int col = 0; col < cells.size() && Ok(); ++col) {
            bool number = false;
            const bool numeric = !head && std::find(std::begin(kNumberColumns), std::end(kNumberColumns), col) !=
                                              std::end(kNumberColumns);
            const double value = numeric ? ParseDecimal(cells.at(col), &number) : 0;
            const auto c = static_cast<lxw_col_t>(col);
            if (number)
                m_error = worksheet_write_number(m_sheet, m_row, c, value, nullptr);
            else if (!cells.at(col).isEmpty())
                m_error = worksheet_write_string(m_sheet, m_row, c, cells.at(col).toUtf8().constData(),
                                                 head ? m_bold : nullptr);
        }
        ++m_row;
    }

    bool Close()
    {
        if (!m_workbook)
            return false;
        const lxw_error closed = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (m_error == LXW_NO_ERROR)
            m_error = closed;
        return m_error == LXW_NO_ERROR;
    }
    QString CloseError() const { return QString::fromUtf8(lxw_strerror(m_error)); }

private:
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_row_t m_row = 0;
    lxw_error m_error = LXW_NO_ERROR;
};

} // namespace

QByteArray SampleRowsCsv(const QVector<StoredExperiment>& experiments)
{
    QString out = ResultRowsCsvHeadLine();
    ForEachSampleRow(experiments, [&out](const StoredExperiment& experiment, const ResultRow& row) {
        QStringList cells;
        const QStringList texts = Cells(experiment, row);
        for (int col = 0; col < texts.size(); ++col) {
            const bool number = col == kNumberColumns[0] || col == kNumberColumns[1];
            cells << CsvCell(texts.at(col), number                   ? CsvColumn::Number
                                            : col == kJudgmentColumn ? CsvColumn::Judgment
                                                                     : CsvColumn::Text);
        }
        out += CsvLine(cells);
    });
    return CsvBytes(out);
}

bool ExportSampleRowsCsv(const QVector<StoredExperiment>& experiments, const QString& path, QString* error)
{
    return WriteWholeFile(path, SampleRowsCsv(experiments), error);
}

bool ExportSampleRowsXlsx(const QVector<StoredExperiment>& experiments, const QString& path, QString* error)
{
    // The library writes under the name it is given: a partial file is written beside and renamed into place.
    const QString partial = path + QStringLiteral(".part");
    XlsxWriter writer(partial);
    if (!writer.Ok()) {
        if (error)
            *error = writer.Error();
        return false;
    }
    writer.Row(Heads(), true);
    ForEachSampleRow(experiments, [&writer](const StoredExperiment& experiment, const ResultRow& row) {
        writer.Row(Cells(experiment, row), false);
    });
    if (!writer.Close()) {
        if (error)
            *error = writer.CloseError();
        QFile::remove(partial);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        if (error)
            *error = QStringLiteral("cannot move the workbook into place: %1").arg(path);
        QFile::remove(partial);
        return false;
    }
    return true;
}
