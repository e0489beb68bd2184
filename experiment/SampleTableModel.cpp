#include "experiment/SampleTableModel.h"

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
    if (!index.isValid() || index.row() >= m_record.SampleRowCount())
        return {};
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
        text.replace(QLatin1Char(','), QChar(0xFF0C));
        m_record.SetSampleCell(index.row(), ExperimentRecord::RemarkColumn, text);
    } else if (index.column() == ExperimentRecord::DilutionColumn) {
        return m_record.SetSampleDilution(index.row(), text.trimmed());
    } else {
        m_record.SetSampleReplicates(index.row(), ExperimentRecord::ParseInt(text));
    }
    return true;
}

void SampleTableModel::TableChanged()
{
    const int rows = m_record.SampleRowCount();
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, kColumns - 1));
}
