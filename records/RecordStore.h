#pragma once

#include "records/AuditEntry.h"
#include "records/AuditTrail.h"
#include "records/RecordConnection.h"
#include "records/RecordLocation.h"
#include "records/RecordReader.h"
#include "records/RecordWriter.h"
#include "records/StoredExperiment.h"

#include <QString>
#include <QVector>

#include <optional>

// The database of experiment records: one schema on SQLite or PostgreSQL, brought up to date when opened for
// writing. It owns one connection, the writer that records into it and the query side that reads it; callers that
// only read may keep just Reader().
//
// Every recording of an order ID adds a revision; lists and searches show the latest revision of each experiment
// that is not marked deleted, older revisions stay readable. Writes are short transactions (SQLite in WAL mode with
// a busy timeout), so several program instances or PCs recording at once lose nothing. Every outside text reaches
// SQL as a bound parameter.
//
// Failing calls return false or nothing and leave the reason, ready to show, in LastError(). A store belongs to
// the thread that opened it.
class RecordStore final
{
    Q_DISABLE_COPY(RecordStore)

public:
    static constexpr int kBusyTimeoutMs = RecordConnection::kBusyTimeoutMs;
    void SetBusyTimeout(int milliseconds) { m_connection.SetBusyTimeout(milliseconds); }

    RecordStore();
    ~RecordStore();

    bool Open(const RecordLocation& location, RecordAccess access = RecordAccess::Write)
    {
        return m_connection.Open(location, access);
    }
    bool IsOpen() const { return m_connection.IsOpen(); }
    void Close() { m_connection.Close(); }
    const RecordLocation& Location() const { return m_connection.Location(); }
    QString LastError() const { return m_connection.LastError(); }
    int SchemaVersion() { return m_connection.SchemaVersion(); }

    RecordConnection& Connection() { return m_connection; }
    // The audit trail of the open store: its reads, signatures and the check of every hash.
    AuditTrail Trail() { return m_connection.Trail(); }
    RecordWriter& Writer() { return m_writer; }
    RecordReader& Reader() { return m_reader; }

    // --- writing (see RecordWriter) ---
    std::optional<qint64> AddRevision(const StoredExperiment& experiment, const RevisionNote& note = {})
    {
        return m_writer.AddRevision(experiment, note);
    }
    bool MarkDeleted(const QStringList& orderIds) { return m_writer.MarkDeleted(orderIds); }
    std::optional<int> PurgeDeleted() { return m_writer.PurgeDeleted(); }

    // --- reading (see RecordReader) ---
    std::optional<QVector<ExperimentSummary>> Find(const RecordQuery& query) { return m_reader.Find(query); }
    std::optional<RecordTotals> Totals(const RecordQuery& query) { return m_reader.Totals(query); }
    std::optional<StoredExperiment> Latest(const QString& orderId) { return m_reader.Latest(orderId); }
    std::optional<QVector<StoredExperiment>> Revisions(const QString& orderId) { return m_reader.Revisions(orderId); }
    std::optional<QVector<StoredExperiment>> LatestWithRows(const QStringList& orderIds)
    {
        return m_reader.LatestWithRows(orderIds);
    }
    std::optional<bool> ContainsSection(const QString& orderId, const QString& sectionText)
    {
        return m_reader.ContainsSection(orderId, sectionText);
    }
    std::optional<QVector<ControlTrendPoint>> ControlTrend(const ControlTrendQuery& query)
    {
        return m_reader.ControlTrend(query);
    }
    std::optional<QVector<RecordedKit>> RecordedKits() { return m_reader.RecordedKits(); }

private:
    RecordConnection m_connection;
    RecordWriter m_writer{m_connection};
    RecordReader m_reader{m_connection};
};
