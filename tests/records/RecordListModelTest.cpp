// The records list read a page at a time from a database of 30,000 experiments, on both engines.
#include "StoreFixture.h"

#include "records/RecordListModel.h"

#include "support/GTestQt.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace {

// Three test days, many experiments on each, so pages break inside a run of equal test dates; one experiment in ten
// has the kit "Kit 7", one in three its sample count entered as no number. A month's worth on SQLite; a tenth of it,
// still fifteen pages, on the test server (reading it all costs seconds in a checked build there).
class RecordListModelTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_experiments = GetParam() == RecordLocation::Engine::Sqlite ? 30000 : 3000;
        // One statement that makes every row, so filling takes a moment on either engine.
        const QString fill =
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                " INSERT INTO experiments (order_id, revision, is_latest, deleted, recorded_at, test_date, "
                "product_code,"
                " kit_name, kit_brand, kit_lot, test_method, tester, reviewer, method_index, sample_count, "
                "sample_repeats,"
                " positive_repeats, negative_repeats, blank_repeats, validity, result_samples, search_text, "
                "section_text)"
                " SELECT 'E' || (100000 + i), 1, 1, 0, '2024-05-31T09:00:00.000Z',"
                " CASE i % 3 WHEN 0 THEN '2024-05-01 09:00:00' WHEN 1 THEN '2024-05-02 09:00:00'"
                "  ELSE '2024-05-03 09:00:00' END,"
                " 'PC', 'Kit ' || (i % 10), 'Corvane', 'L1', 'ELISA', 'Li', 'Zhang', 0,"
                " CASE i % 3 WHEN 0 THEN 'x' ELSE '4' END, '1', '2', '2', '0', 1, 4, 'kit ' || (i % 10), '' FROM n")
                .arg(m_experiments - 1);
        SideConnection side(m_location);
        ASSERT_EQ(side.Exec(fill), QString());
    }

    int m_experiments = 0;

    bool Load(RecordListModel& model, const RecordQuery& query = {})
    {
        return model.Load(query, [this] { return &m_store.Reader(); });
    }

    static QStringList OrderIds(const RecordListModel& model)
    {
        QStringList ids;
        for (const ExperimentSummary& summary : model.Experiments())
            ids << summary.facts.orderId;
        return ids;
    }
};

TEST_P(RecordListModelTest, ReadsAPageAtATimeToTheEndOfTheList)
{
    RecordListModel model;
    ASSERT_TRUE(Load(model)) << model.LastError().toStdString();
    EXPECT_EQ(model.rowCount(), RecordListModel::kPageSize + 1) << "the first page and the totals row";
    EXPECT_EQ(model.Totals().experiments, m_experiments);
    EXPECT_EQ(model.Totals().samples, 4 * (m_experiments - m_experiments / 3)) << "a count that is no number adds none";
    EXPECT_EQ(model.Totals().firstTestDay, QDate(2024, 5, 1));
    EXPECT_EQ(model.Totals().lastTestDay, QDate(2024, 5, 3));
    EXPECT_TRUE(model.index(model.rowCount() - 1, 0).data(RecordListModel::TotalRole).toBool());
    ASSERT_TRUE(model.canFetchMore({}));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    ASSERT_EQ(inserted.count(), 1) << model.LastError().toStdString();
    EXPECT_EQ(inserted[0][1].toInt(), RecordListModel::kPageSize) << "inserted before the totals row";
    EXPECT_EQ(model.rowCount(), 2 * RecordListModel::kPageSize + 1);

    ASSERT_TRUE(model.FetchAll()) << model.LastError().toStdString();
    EXPECT_FALSE(model.canFetchMore({}));
    const QVector<ExperimentSummary>& rows = model.Experiments();
    ASSERT_EQ(rows.size(), m_experiments);
    EXPECT_EQ(rows.first().facts.testDate.date(), QDate(2024, 5, 3));
    // Newest test date first, then the order ID going down, each row once: strictly falling across all the pages.
    const auto key = [](const ExperimentSummary& summary) {
        return std::pair(summary.storedTestDate, summary.facts.orderId);
    };
    for (int i = 1; i < rows.size(); ++i)
        ASSERT_LT(key(rows[i]), key(rows[i - 1])) << "row " << i;
}

TEST_P(RecordListModelTest, ANewQueryStartsAgainAndAShortListIsWholeAtOnce)
{
    RecordListModel model;
    ASSERT_TRUE(Load(model));
    model.fetchMore({});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    struct Case
    {
        const char* name;
        RecordQuery query;
        int total;
    };
    RecordQuery kit;
    kit.text = QStringLiteral("KIT 7");
    RecordQuery day = kit;
    day.from = day.to = QDate(2024, 5, 2);
    RecordQuery few;
    few.orderIds = QStringList{"E100003", "E100001", "E199999"};
    RecordQuery signedOnly;
    signedOnly.state = ExperimentState::Released;
    // Every experiment was recorded on May 31 (UTC; the days around it take any time zone), after its test day.
    RecordQuery recorded = kit;
    recorded.from = QDate(2024, 5, 30);
    recorded.to = QDate(2024, 6, 1);
    recorded.orRecorded = true;
    RecordQuery testedOrRecorded = recorded;
    testedOrRecorded.from = QDate(2024, 5, 2);
    RecordQuery recordedSigned = recorded;
    recordedSigned.state = ExperimentState::Released;
    const Case cases[] = {
        {"Text", kit, m_experiments / 10},
        {"DayAndText", day, m_experiments / 30},
        {"OrderIds", few, 2},
        {"State", signedOnly, 0},
        {"RecordedInRangeAndText", recorded, m_experiments / 10},
        {"TestedOrRecordedAndText", testedOrRecorded, m_experiments / 10},
        {"RecordedAndState", recordedSigned, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(model, c.query)) << model.LastError().toStdString();
        EXPECT_EQ(model.Totals().experiments, c.total);
        EXPECT_EQ(model.rowCount(), std::min(c.total, int{RecordListModel::kPageSize}) + 1);
        EXPECT_EQ(model.canFetchMore({}), c.total > RecordListModel::kPageSize);
        ASSERT_TRUE(model.FetchAll());
        EXPECT_EQ(model.Experiments().size(), c.total);
        if (!c.query.text.isEmpty()) {
            EXPECT_TRUE(std::all_of(model.Experiments().begin(), model.Experiments().end(),
                                    [](const ExperimentSummary& summary) { return summary.facts.kitName == "Kit 7"; }));
        }
    }
    EXPECT_EQ(reset.count(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(OrderIds(model), QStringList());
}

TEST_P(RecordListModelTest, SortingByAnotherColumnReadsTheWholeList)
{
    RecordListModel model;
    RecordSortModel sorted;
    sorted.setSourceModel(&model);
    RecordQuery kit;
    kit.text = QStringLiteral("kit 7");
    ASSERT_TRUE(Load(model, kit));
    sorted.sort(RecordListModel::TestDateColumn, Qt::DescendingOrder);
    EXPECT_EQ(model.Experiments().size(), RecordListModel::kPageSize) << "the database's own order: one page";
    EXPECT_FALSE(sorted.NeedsEveryRow());

    sorted.sort(RecordListModel::OrderIdColumn, Qt::AscendingOrder);
    EXPECT_TRUE(sorted.NeedsEveryRow());
    const int total = m_experiments / 10;
    ASSERT_EQ(model.Experiments().size(), total);
    EXPECT_EQ(sorted.index(0, RecordListModel::OrderIdColumn).data().toString(), "E100007");
    EXPECT_TRUE(sorted.index(total, 0).data(RecordListModel::TotalRole).toBool()) << "totals stay last";
}

TEST_P(RecordListModelTest, AReaderThatFailsStopsTheList)
{
    RecordListModel model;
    ASSERT_TRUE(Load(model));
    QSignalSpy failed(&model, &RecordListModel::fetchFailed);
    m_store.Close();
    model.fetchMore({});
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed[0][0].toString().isEmpty());
    EXPECT_FALSE(model.canFetchMore({})) << "no second try at every scroll";
    EXPECT_EQ(model.rowCount(), RecordListModel::kPageSize + 1) << "what was read stays";

    EXPECT_FALSE(Load(model));
    EXPECT_EQ(model.rowCount(), 1) << "only the totals row";
    EXPECT_FALSE(model.LastError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordListModelTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
