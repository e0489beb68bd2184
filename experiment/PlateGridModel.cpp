/*
 * Shows the record's 96 wells as a Qt table model, with one instance for each content kind. The
 * constructor connects the record's change signal for that content, so each well change becomes a
 * dataChanged for that one cell. data reads the layout code or absorbance straight from the
 * record, and for an absorbance outside the reader range it also supplies warning colours and a
 * hint. setData accepts only absorbances: it converts the typed text with ReadTypedAbsorbance,
 * writes it into the record, and reports refusals and out-of-range values on statusMessage.
 */
#include "experiment/PlateGridModel.h"

#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"

PlateGridModel::PlateGridModel(ExperimentRecord& record, Content content, QObject* parent)
    : QAbstractTableModel(parent), m_record(record), m_content(content)
{
    // Only the signal for this model's content is followed, so changes to the other content never
    // repaint this table.
    if (content == LayoutCodes)
        connect(&record, &ExperimentRecord::layoutCodeChanged, this, &PlateGridModel::WellChanged);
    else
        connect(&record, &ExperimentRecord::absorbanceChanged, this, &PlateGridModel::WellChanged);
}

int PlateGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : ExperimentRecord::kRows;
}

int PlateGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ExperimentRecord::kCols;
}

QVariant PlateGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_content == LayoutCodes ? m_record.LayoutCode(index.row(), index.column())
                                        : m_record.Absorbance(index.row(), index.column());
    // Warning roles apply only to absorbance cells outside the range; every other role and cell
    // gets an empty QVariant, so views use their defaults.
    if (m_content != Absorbances || !IsOutsideReaderRange(m_record.Absorbance(index.row(), index.column())))
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        return WarningText();
    case Qt::BackgroundRole:
        return WarningBackground();
    case Qt::ToolTipRole:
    case Qt::StatusTipRole:
        return OutOfRangeHint();
    default:
        return {};
    }
}

QColor PlateGridModel::WarningText()
{
    return QColor(176, 0, 32);
}

QColor PlateGridModel::WarningBackground()
{
    return QColor(255, 236, 179);
}

QString PlateGridModel::OutOfRangeHint() const
{
    return Translate(QStringLiteral("超出酶标仪的测量范围（%1 至 %2），请核对数值。"))
        .arg(QStringLiteral("-0.5"), QStringLiteral("10"));
}

QVariant PlateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::number(section + 1);
    // Rows are lettered: section 0 is A and section 7 is H.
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
    const int row = index.row();
    const int col = index.column();
    const QString typed = value.toString();
    const std::optional<QString> absorbance = ReadTypedAbsorbance(typed);
    // Text that ReadTypedAbsorbance refuses leaves the well unchanged; the message quotes the
    // typed text, the well's name and its current value.
    if (!absorbance) {
        Q_EMIT statusMessage(Translate(QStringLiteral("“%1”不是数值，%2 仍为 %3。"))
                                 .arg(typed, Well{row, col}.Name(), m_record.Absorbance(row, col)));
        return false;
    }
    m_record.SetAbsorbance(row, col, *absorbance);
    // The value is stored even when it is outside the range; the hint only warns.
    if (IsOutsideReaderRange(*absorbance))
        Q_EMIT statusMessage(Well{row, col}.Name() + QStringLiteral(" ") + *absorbance + QStringLiteral(": ") +
                             OutOfRangeHint());
    return true;
}

void PlateGridModel::WellChanged(int row, int col)
{
    const QModelIndex cell = index(row, col);
    // The range covers a single cell, so one well change refreshes only that cell.
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}
