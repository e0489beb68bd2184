/*
 * Turns the stored control-trend points into the runs the control trend uses, and fetches them for
 * one kit lot from a RecordStore. RecordedControlRuns builds the query, asks the store and passes
 * a store failure on as nullopt. An empty list therefore means the store answered but has no
 * plates.
 */
#include "app/ControlTrendRecords.h"

#include "records/RecordStore.h"

QVector<ControlRun> ControlRunsOf(const QVector<ControlTrendPoint>& points)
{
    QVector<ControlRun> runs;
    runs.reserve(points.size());
    for (const ControlTrendPoint& point : points) {
        ControlRun run;
        run.date = point.testDate;
        run.orderId = point.orderId;
        run.lot = point.kitLot;
        run.positive = point.positive;
        run.negative = point.negative;
        // Any validity other than Valid counts as an invalid plate.
        run.valid = point.validity == Validity::Valid;
        runs << run;
    }
    return runs;
}

std::optional<QVector<ControlRun>> RecordedControlRuns(RecordStore& store, const QString& productCode,
                                                       const QString& kitName, const QString& kitLot)
{
    ControlTrendQuery query;
    query.productCode = productCode;
    query.kitName = kitName;
    query.kitLot = kitLot;
    const std::optional<QVector<ControlTrendPoint>> points = store.ControlTrend(query);
    if (!points)
        return std::nullopt;
    return ControlRunsOf(*points);
}
