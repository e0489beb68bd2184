#pragma once

#include "records/AuditEntry.h"
#include "records/RecordLocation.h"
#include "records/StoredExperiment.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

class QSqlQuery;

// The columns of the stored tables, each written once: its name, its SQL type on each engine, the schema version
// that added it, what it is to the audit trail, and how its value is bound from and read into the program's row.
// The tables' statements, the append-only trigger, the inserts, the COPY and the selects are made from these lists,
// and rows are read by column name. A new column is one line here and, for databases made before it, one migration
// that adds the columns of its version (AddColumns).
namespace RecordColumns {

enum class SqlType {
    RowId,     // the table's own key, given by the database
    Reference, // another table's key
    Integer,
    Real,
    Text,
};

// Content columns are hashed by the audit trail and never change; a row key names the row (never changes, not
// hashed: the database gives it); the list flags are kept by triggers (neither hashed nor frozen).
enum class Role { Content, RowKey, ListFlag };

template <typename Row> struct Column
{
    const char* name;
    SqlType type;
    const char* constraint; // what follows the type in the table's statement ("NOT NULL", "NOT NULL DEFAULT 0")
    int since;              // the schema version that added the column
    Role role;
    QVariant (*bind)(const Row& row);
    void (*read)(Row& row, const QVariant& value);
};

template <typename Row> struct Table
{
    const char* name;
    QVector<Column<Row>> columns;
    const char* constraints; // the table's own constraints after its columns, or empty
};

// How a revision's content is hashed (experiments.content_version; none, read as 1, for revisions recorded before
// result rows were kept as values). Version 1 hashes the columns a database had before then, result rows by the
// texts they showed; version 2 every column, result rows by their values; version 3 the same columns, each value
// with its kind and length, so NULL, an empty text and a number are never taken for one another.
constexpr int kTextsContentVersion = 1;
constexpr int kValuesContentVersion = 2;
constexpr int kTypedContentVersion = 3;
// The schema version that keeps result rows as values.
constexpr int kValuesSchemaVersion = 5;

// The key a judgment is stored as ("negative", "positive", "suspicious", "error"; empty for none), and back.
QString JudgmentKey(Judgment judgment);
Judgment JudgmentFromKey(const QString& key);
// The judgment as shown, in the current language: "+", "-", or the word for suspicious or error.
QString JudgmentText(Judgment judgment);

// One row of "experiments": a revision with what the table keeps beside it.
struct RevisionRow
{
    qint64 id = 0;
    bool latest = true;
    bool deleted = false;
    StoredExperiment experiment; // without its result rows, which have a table of their own
    QString recordedAt;          // ISO 8601 UTC with milliseconds, as stored
    QString storedTestDate;      // the test date as stored: where a list's next page goes on
    int resultSamples = 0;       // sample rows of the calculation
    QString searchText;
    int contentVersion = kTextsContentVersion;

    // A new revision of the experiment, recorded at the time given.
    static RevisionRow ToWrite(const StoredExperiment& experiment, int revision, const QString& recordedAt);
    ExperimentSummary Summary() const;
};

// One row of "result_rows". Its numbers and judgment are kept as values; the texts are made when shown.
struct ResultRowRecord
{
    qint64 experimentId = 0;
    int index = 0;
    ResultRow row;
    // Average OD, value and judgment as the row showed them when it was recorded, kept (and hashed) for the rows of
    // revisions recorded before the values were; empty for later ones.
    QString shownAverageOd;
    QString shownValue;
    QString shownJudgment;

    // A row of the calculation as written.
    static ResultRowRecord ToWrite(qint64 experimentId, int index, const ResultRow& row);
};

const Table<RevisionRow>& Experiments();
const Table<ResultRowRecord>& ResultRows();
const Table<AuditEntry>& Trail();

QString TypeName(SqlType type, RecordLocation::Engine engine);
// The PostgreSQL type of an array of the column's values (a statement that takes many rows in one parameter).
QString ArrayTypeName(SqlType type);

// The statements that give result rows recorded before kValuesSchemaVersion their values, read from the texts
// they showed as the program read them then (a value that is neither empty nor a number marks the row in error).
QStringList FillValuesOfShownTexts(RecordLocation::Engine engine);
// The condition on a result row of such a revision that its values are not those its texts give: the values are
// outside the revision's fingerprint, so the check of the trail compares them with the texts.
QString ValuesDifferFromShownTexts(RecordLocation::Engine engine);

// The table's statement with the columns it had at a schema version.
template <typename Row> QString CreateTable(const Table<Row>& table, RecordLocation::Engine engine, int version);
// The statements that add the columns a schema version added.
template <typename Row> QStringList AddColumns(const Table<Row>& table, RecordLocation::Engine engine, int version);

// Which columns a statement names.
enum class Pick {
    All,
    Written,    // all but the row id the database gives
    Frozen,     // all but the list flags: what the append-only trigger guards
    Hashed,     // content only
    AddedLater, // the columns added after the version given to Names
};
template <typename Row>
QStringList Names(const Table<Row>& table, Pick pick, int version = 0); // version 0: the columns known now
// The values of a row for the columns of Names(table, pick), in that order.
template <typename Row> QVariantList Values(const Table<Row>& table, const Row& row, Pick pick);
template <typename Row> QStringList TypeNames(const Table<Row>& table, Pick pick);

// Reads rows of a query by the names of its columns; the table's columns a query does not select are left as
// they are in the row.
template <typename Row> class Reader final
{
public:
    Reader(const Table<Row>& table, const QSqlRecord& record);
    // False when a column that holds numbers gives something else (an empty or other text, which only a change
    // behind the program's back leaves there): the row is damaged, never read as 0. damaged names the column.
    bool Read(const QSqlQuery& query, Row& row, QString* damaged = nullptr) const;

private:
    QVector<std::pair<const Column<Row>*, int>> m_columns;
};

} // namespace RecordColumns
