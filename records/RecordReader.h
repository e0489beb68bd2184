#pragma once

#include "records/StoredExperiment.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

class RecordConnection;

// The query side of the records store: lists, searches, revisions and the reads behind exports and control trends.
// It never writes. Every read runs to the end of its rows or fails: a damaged database never passes for a shorter
// one. Failing calls return nothing, with the reason in the connection's LastError().
class RecordReader final
{
public:
    explicit RecordReader(RecordConnection& connection) : m_connection(connection) {}

    // Why the last call failed, ready to show.
    QString LastError() const;

    // The latest revision of each experiment that matches, newest test date first (a page of them when the query
    // says where to start or how many).
    std::optional<QVector<ExperimentSummary>> Find(const RecordQuery& query);
    // How many experiments match, their samples and the span of their test dates; the query's page is ignored.
    std::optional<RecordTotals> Totals(const RecordQuery& query);
    // The latest revision of an order ID (deleted or not), or nothing.
    std::optional<StoredExperiment> Latest(const QString& orderId);
    // Every revision of an order ID, oldest first.
    std::optional<QVector<StoredExperiment>> Revisions(const QString& orderId);
    // The result rows of the latest revisions of the order IDs, in the given order, each with its facts.
    std::optional<QVector<StoredExperiment>> LatestWithRows(const QStringList& orderIds);
    // True when some revision of the order ID holds exactly this section text (an import seen before).
    std::optional<bool> ContainsSection(const QString& orderId, const QString& sectionText);

    // Calculated experiments (valid or invalid, latest revisions, not deleted) of a kit and lot in the order of
    // their test date, with their validity and blank-corrected control averages.
    std::optional<QVector<ControlTrendPoint>> ControlTrend(const ControlTrendQuery& query);
    // The kits and lots of the calculated experiments, by product code, kit name and lot.
    std::optional<QVector<RecordedKit>> RecordedKits();

private:
    // A list's rows as one or two disjoint parts (tested in the range; recorded in it but tested outside), each the
    // rows it reads from and a condition, with their values in order.
    struct Branch
    {
        QString where;
        QVariantList values;
        QString from = QStringLiteral("experiments");
    };
    QVector<Branch> Branches(const RecordQuery& query) const;
    std::optional<QVector<ResultRow>> ResultRows(qint64 id);
    std::optional<QVector<StoredExperiment>> ReadRevisions(const QString& where, const QVariantList& values);

    RecordConnection& m_connection;
};
