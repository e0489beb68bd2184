/*
 * Feeds the records list to views. Load resets the model and reads the totals and the first page
 * through the reader the source gives. FetchPage then appends later pages, each continuing after
 * the last row read, so the database's newest-first order is kept. One extra row past the
 * experiments holds the totals: data answers it apart, and RecordSortModel keeps it last in any
 * order. Before any order the database does not give, RecordSortModel reads every page through
 * FetchAll. A failed page marks the list complete, so views stop asking, and the reason goes out
 * through fetchFailed.
 */
#include "records/RecordListModel.h"

#include "lang/Language.h"
#include "records/RecordReader.h"
#include "records/SignOffCommands.h"

#include <QEvent>

namespace {

const char16_t* const kHeads[] = {u"实验单号", u"检测日期", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                  u"检测人",   u"复核人",   u"样本数量", u"样本重复",   u"阳性重复",
                                  u"阴性重复", u"空白重复", u"有效性",   u"状态"};
// The header table must have exactly one entry per column, checked at compile time.
static_assert(sizeof(kHeads) / sizeof(kHeads[0]) == RecordListModel::ColumnCount);

QString ValidityText(Validity validity)
{
    switch (validity) {
    case Validity::Valid:
        return Translate(QStringLiteral("有效"));
    case Validity::Invalid:
        return Translate(QStringLiteral("无效"));
    case Validity::NotCalculated:
        break;
    }
    // NotCalculated, and any value the switch does not name, shows as not calculated.
    return Translate(QStringLiteral("未计算"));
}

// Counts are kept as text. A text that is no whole number sorts as -1, below every real count:
// "12" gives 12 and "" gives -1.
QVariant Count(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? QVariant(value) : QVariant(-1);
}

} // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

bool RecordListModel::Load(const RecordQuery& query, ReaderSource source)
{
    beginResetModel();
    m_query = query;
    // The page fields are the model's own, so a fresh load starts at the top and reads kPageSize
    // rows at a time.
    m_query.after.reset();
    m_query.limit = kPageSize;
    m_source = std::move(source);
    m_experiments.clear();
    m_totals = RecordTotals();
    m_lastError.clear();
    m_complete = false;
    RecordReader* reader = m_source ? m_source() : nullptr;
    std::optional<RecordTotals> totals = reader ? reader->Totals(m_query) : std::nullopt;
    // The first page is read only when the totals were, so a failure in either step leaves the
    // list empty with one reason.
    std::optional<QVector<ExperimentSummary>> page = totals ? reader->Find(m_query) : std::nullopt;
    if (page) {
        m_totals = *totals;
        m_experiments = std::move(*page);
        // A short page is the last one. 150 rows of 200 ends the list, while exactly 200 asks once
        // more, and that next page may come back empty.
        m_complete = m_experiments.size() < kPageSize;
    } else {
        m_complete = true;
        m_lastError = reader ? reader->LastError() : QStringLiteral("the records database is not open");
    }
    endResetModel();
    return page.has_value();
}

bool RecordListModel::FetchPage()
{
    if (m_complete)
        return true;
    RecordReader* reader = m_source ? m_source() : nullptr;
    if (!reader) {
        m_complete = true;
        return true;
    }
    if (!m_experiments.isEmpty()) {
        const ExperimentSummary& last = m_experiments.constLast();
        // The next page continues after the last row by its stored test date and order ID, the key
        // the list is ordered by.
        m_query.after = ListPosition{last.storedTestDate, last.facts.orderId};
    }
    std::optional<QVector<ExperimentSummary>> page = reader->Find(m_query);
    if (!page) {
        // A list that cannot go on stops where it is rather than asking again at every scroll.
        m_complete = true;
        m_lastError = reader->LastError();
        return false;
    }
    m_complete = page->size() < kPageSize;
    if (page->isEmpty())
        return true;
    // The new rows go after the experiments already read, at the totals row's index, so the totals
    // row moves down below them.
    const int first = static_cast<int>(m_experiments.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(page->size()) - 1);
    m_experiments << *page;
    endInsertRows();
    return true;
}

bool RecordListModel::FetchAll()
{
    while (!m_complete) {
        if (!FetchPage())
            return false;
    }
    return true;
}

bool RecordListModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level fetches more, since the table has no child rows.
    return !parent.isValid() && !m_complete;
}

void RecordListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    if (!FetchPage())
        Q_EMIT fetchFailed(m_lastError);
}

QString RecordListModel::OrderIdAt(int row) const
{
    return row >= 0 && row < m_experiments.size() ? m_experiments.at(row).facts.orderId : QString();
}

bool RecordListModel::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
        // The validity, state and totals texts depend on the language, so every row is refreshed.
        // rowCount is at least 1, so the range is never empty.
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
    return QAbstractTableModel::event(event);
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // One row more than the experiments read: the last row is the totals.
    return parent.isValid() ? 0 : static_cast<int>(m_experiments.size()) + 1;
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The totals row is the one just past the experiments.
    const bool total = index.row() == m_experiments.size();
    if (role == TotalRole)
        return total;
    // The totals row answers only the display and sort roles, with the same text for both.
    if (total)
        return role == Qt::DisplayRole || role == SortRole ? TotalText(index.column()) : QVariant();
    const ExperimentSummary& summary = m_experiments.at(index.row());
    if (role == Qt::DisplayRole)
        return Text(summary, index.column());
    // The count columns and the date sort by value; every other column sorts by its shown text.
    if (role == SortRole) {
        const ExperimentFacts& facts = summary.facts;
        switch (index.column()) {
        case TestDateColumn:
            return facts.testDate;
        case SampleCountColumn:
            return Count(facts.sampleCount);
        case SampleRepeatsColumn:
            return Count(facts.sampleRepeats);
        case PositiveRepeatsColumn:
            return Count(facts.positiveRepeats);
        case NegativeRepeatsColumn:
            return Count(facts.negativeRepeats);
        case BlankRepeatsColumn:
            return Count(facts.blankRepeats);
        default:
            return Text(summary, index.column());
        }
    }
    // The counts from sample count through blank repeats are right-aligned; validity and state are
    // not.
    if (role == Qt::TextAlignmentRole && index.column() >= SampleCountColumn && index.column() < ValidityColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant RecordListModel::Text(const ExperimentSummary& summary, int column) const
{
    const ExperimentFacts& facts = summary.facts;
    switch (column) {
    case OrderIdColumn:
        return facts.orderId;
    case TestDateColumn:
        return facts.testDate.toString(QStringLiteral("yyyy-MM-dd"));
    case ProductCodeColumn:
        return facts.productCode;
    case KitNameColumn:
        return facts.kitName;
    case KitLotColumn:
        return facts.kitLot;
    case TesterColumn:
        return facts.tester;
    case ReviewerColumn:
        return facts.reviewer;
    case SampleCountColumn:
        return facts.sampleCount;
    case SampleRepeatsColumn:
        return facts.sampleRepeats;
    case PositiveRepeatsColumn:
        return facts.positiveRepeats;
    case NegativeRepeatsColumn:
        return facts.negativeRepeats;
    case BlankRepeatsColumn:
        return facts.blankRepeats;
    case ValidityColumn:
        return ValidityText(summary.validity);
    case StateColumn:
        return ExperimentStateText(StateOf(facts.orderId));
    default:
        return QVariant();
    }
}

QVariant RecordListModel::TotalText(int column) const
{
    if (column == OrderIdColumn)
        return QStringLiteral("%1 %2").arg(Translate(QStringLiteral("合计"))).arg(m_totals.experiments);
    if (column == SampleCountColumn)
        return QString::number(m_totals.samples);
    return QVariant();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The header is looked up on each call, so a language change shows at once.
    return Translate(QString::fromUtf16(kHeads[section]));
}

RecordSortModel::RecordSortModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses the model's sort values instead of the shown text.
    setSortRole(RecordListModel::SortRole);
}

bool RecordSortModel::NeedsEveryRow() const
{
    const int column = sortColumn();
    // A column of -1 means unsorted, and test date newest first is the database's own order; every
    // other order needs every row.
    return column >= 0 && !(column == RecordListModel::TestDateColumn && sortOrder() == Qt::DescendingOrder);
}

void RecordSortModel::sort(int column, Qt::SortOrder order)
{
    const bool listOrder = column < 0 || (column == RecordListModel::TestDateColumn && order == Qt::DescendingOrder);
    // The rest of the list is read before sorting, so the proxy orders all rows. A failed read is
    // reported, and the rows read so far are still sorted.
    if (auto* list = qobject_cast<RecordListModel*>(sourceModel()); list && !listOrder && !list->FetchAll())
        Q_EMIT list->fetchFailed(list->LastError());
    QSortFilterProxyModel::sort(column, order);
}

bool RecordSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftTotal = left.data(RecordListModel::TotalRole).toBool();
    const bool rightTotal = right.data(RecordListModel::TotalRole).toBool();
    if (leftTotal || rightTotal) {
        // The totals row is "greatest" going up and "least" going down, so it ends last either way.
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        // Going up, a totals row on the left gives false and one on the right gives true, so the
        // totals sort greatest. Going down the test is reversed, so the totals come out last
        // either way.
        return ascending ? rightTotal && !leftTotal : leftTotal && !rightTotal;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}
