#include "experiment/PlateGridModel.h"

#include "experiment/ExperimentRecord.h"

PlateGridModel::PlateGridModel(ExperimentRecord& record, Content content, QObject* parent)
    : QAbstractTableModel(parent), m_record(record), m_content(content)
{
    if (content == LayoutCodes)
        connect(&record, &ExperimentRecord::layoutCodeChanged, this, &PlateGridModel::WellChanged);
    else
        connect(&record, &ExperimentRecord::absorbanceChanged, this, &PlateGridModel::WellChanged);
}

int PlateGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ExperimentRecord::kRows;
}

int PlateGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ExperimentRecord::kCols;
}

QVariant PlateGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_content == LayoutCodes ? m_record.LayoutCode(index.row(), index.column())
                                    : m_record.Absorbance(index.row(), index.column());
}

QVariant PlateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::number(section + 1);
    return QString(QChar(u'A' + section));
}

Qt::ItemFlags PlateGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_content == Absorbances)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PlateGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_content != Absorbances)
        return false;
    m_record.SetAbsorbance(index.row(), index.column(), value.toString());
    return true;
}

void PlateGridModel::WellChanged(int row, int col)
{
    const QModelIndex cell = index(row, col);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}
