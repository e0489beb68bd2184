/*
 * Presents the record's sample table to Qt views and writes edits and pastes back through the
 * record's setters. The model keeps its own row count in m_rows. TableChanged, run on the record's
 * sampleTableChanged, compares that count with the record's to choose between a full reset and a
 * dataChanged over every cell. Typed edits arrive through setData one cell at a time. Paste checks
 * a whole block before writing any cell, then marks the record changed once.
 */
#include "experiment/SampleTableModel.h"

#include "base/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"

#include <QEvent>

QString SampleTableModel::SampleIdNote()
{
    return Translate(u"样本编号由程序自动生成，不能输入；动物或样品管编号请填在“备注”栏。");
}

SampleTableModel::SampleTableModel(ExperimentRecord& record, QObject* parent)
    : QAbstractTableModel(parent), m_record(record), m_rows(record.SampleRowCount())
{
    connect(&record, &ExperimentRecord::sampleTableChanged, this, &SampleTableModel::TableChanged);
}

bool SampleTableModel::event(QEvent* event)
{
    // The headers are translated each time they are requested, so announcing all four columns as
    // changed makes views ask for them again.
    if (event->type() == QEvent::LanguageChange)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    return QAbstractTableModel::event(event);
}

int SampleTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SampleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant SampleTableModel::data(const QModelIndex& index, int role) const
{
    // m_rows can lag behind the record until TableChanged runs; rows the record no longer has give
    // no data.
    if (!index.isValid() || index.row() >= m_record.SampleRowCount())
        return {};
    // The tooltip is answered before the role check, because ToolTipRole is neither the display
    // role nor the edit role.
    if (role == Qt::ToolTipRole && index.column() == ExperimentRecord::SampleIdColumn)
        return SampleIdNote();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const SampleRow& row = m_record.SampleTable()[index.row()];
    switch (index.column()) {
    case ExperimentRecord::SampleIdColumn:
        return row.id;
    case ExperimentRecord::RemarkColumn:
        return row.remark;
    case ExperimentRecord::RepeatsColumn:
        return CountText(row.repeats);
    // The only column left is the dilution, shown as the text it was entered with.
    default:
        return row.dilution.text;
    }
}

QVariant SampleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section == ExperimentRecord::SampleIdColumn)
        return SampleIdNote();
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    static const char16_t* const kHeaders[kColumns] = {u"样本编号", u"备注", u"重复数", u"稀释倍数"};
    if (section < 0 || section >= kColumns)
        return {};
    return Translate(kHeaders[section]);
}

Qt::ItemFlags SampleTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without the editable flag, views open no editor in the ID column.
    if (index.column() != ExperimentRecord::SampleIdColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SampleTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() == ExperimentRecord::SampleIdColumn)
        return false;
    QString text = value.toString();
    if (index.column() == ExperimentRecord::RemarkColumn) {
        // U+FF0C is the full-width comma.
        text.replace(QLatin1Char(','), QChar(0xFF0C));
        m_record.SetSampleCell(index.row(), ExperimentRecord::RemarkColumn, text);
    } else if (index.column() == ExperimentRecord::DilutionColumn) {
        // The record's answer is passed back, so a refused dilution makes setData fail.
        return m_record.SetSampleDilution(index.row(), text.trimmed());
    } else {
        // The replicate count goes to the record as ParseInt reads it; setData reports success
        // whatever the text was.
        m_record.SetSampleReplicates(index.row(), ExperimentRecord::ParseInt(text));
    }
    return true;
}

QString SampleTableModel::PastedCellError(int column, const QString& text)
{
    const QString cell = text.trimmed();
    // An empty replicate cell is accepted. A count that reads 0 or less, or does not read at all
    // (value_or maps that to 0), is refused: "0", "-2" and "abc" fail.
    if (column == ExperimentRecord::RepeatsColumn && !cell.isEmpty() &&
        ExperimentRecord::ParseInt(cell).value_or(0) <= 0)
        return Translate(u"重复数须为大于0的整数：“%1”").arg(cell);
    if (column == ExperimentRecord::DilutionColumn && ExperimentRecord::ReadDilution(cell).IsInvalid())
        return Translate(u"稀释倍数须为大于0的数字或1:N：“%1”").arg(cell);
    return {};
}

bool SampleTableModel::Paste(const QModelIndex& start, const QString& text, const QVector<int>& columns)
{
    const QVector<QStringList> lines = SplitPasteText(text);
    // columns lists the shown columns, and first is the start column's place among them; a start
    // outside that list gives -1 and the paste is refused.
    const qsizetype first = columns.indexOf(start.column());
    if (!start.isValid() || lines.isEmpty() || first < 0)
        return false;
    UiServices& services = m_record.Services();
    if (start.column() == ExperimentRecord::SampleIdColumn) {
        services.ShowMessage(SampleIdNote());
        return false;
    }
    // The widest line decides whether the block fits; shorter lines are allowed.
    qsizetype widest = 0;
    for (const QStringList& line : lines)
        widest = std::max(widest, line.size());
    // Example: 10 rows starting at row 7 give rowsLeft 3; shown columns {1,2,3} starting at column
    // 2 give columnsLeft 2.
    const int rowsLeft = m_record.SampleRowCount() - start.row();
    const qsizetype columnsLeft = columns.size() - first;
    if (lines.size() > rowsLeft || widest > columnsLeft) {
        services.ShowMessage(Translate(u"粘贴的内容为%1行×%2列，自所选单元格起样本表只容得下%3行×%4列，未粘贴。")
                                 .arg(lines.size())
                                 .arg(widest)
                                 .arg(rowsLeft)
                                 .arg(columnsLeft));
        return false;
    }
    // All cells are checked before anything is written, so a refused block leaves the table as it
    // was.
    for (const QStringList& line : lines) {
        for (qsizetype j = 0; j < line.size(); ++j) {
            const QString error = PastedCellError(columns.at(first + j), line.at(j));
            if (!error.isEmpty()) {
                services.ShowMessage(error);
                return false;
            }
        }
    }
    // Each line fills from the start column across the shown columns; cells to the right of a
    // short line keep their contents.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int row = start.row() + static_cast<int>(i);
        for (qsizetype j = 0; j < lines.at(i).size(); ++j) {
            const int column = columns.at(first + j);
            QString cell = lines.at(i).at(j).trimmed();
            if (column == ExperimentRecord::RepeatsColumn) {
                m_record.SetSampleReplicates(row, ExperimentRecord::ParseInt(cell));
            } else {
                if (column == ExperimentRecord::RemarkColumn)
                    cell.replace(QLatin1Char(','), QChar(0xFF0C));
                // Here the comma is replaced in the remark column only; a dilution cell goes to
                // SetSampleCell as trimmed text.
                m_record.SetSampleCell(row, static_cast<ExperimentRecord::SampleColumn>(column), cell);
            }
        }
    }
    // One MarkChanged call for the whole block.
    m_record.MarkChanged();
    return true;
}

void SampleTableModel::TableChanged()
{
    const int rows = m_record.SampleRowCount();
    // A change in row count needs a reset so that views re-read the rows; with the same count,
    // every cell is announced as changed.
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // With no rows there is no valid last index to pass to dataChanged.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, kColumns - 1));
}
