#include "records/RecordSchema.h"

#include "records/AuditSchema.h"
#include "records/RecordColumns.h"

namespace {

// Version 1: the revisions and their result rows, with the columns they had then.
QStringList FirstSchema(RecordLocation::Engine engine)
{
    return {
        RecordColumns::CreateTable(RecordColumns::Experiments(), engine, 1),
        RecordColumns::CreateTable(RecordColumns::ResultRows(), engine, 1),
        // The list and the trend read only latest, undeleted revisions: partial indexes keep them small.
        QStringLiteral("CREATE INDEX experiments_listed ON experiments (test_date, order_id)"
                       " WHERE is_latest = 1 AND deleted = 0"),
        QStringLiteral("CREATE INDEX experiments_kit ON experiments (product_code, kit_name, kit_lot, test_date)"
                       " WHERE is_latest = 1 AND deleted = 0"),
        QStringLiteral("CREATE INDEX experiments_order ON experiments (order_id, revision)"),
    };
}

// Version 5: result rows keep their numbers and judgment as values (the columns come from the tables' lists);
// the rows recorded before get theirs from the texts they showed, which stay for their fingerprints. On SQLite the
// trigger that guards a revision's columns takes in the new one.
QStringList ValueColumns(RecordLocation::Engine engine)
{
    QStringList statements = RecordColumns::FillValuesOfShownTexts(engine);
    if (engine == RecordLocation::Engine::Sqlite)
        statements << QStringLiteral("DROP TRIGGER experiments_no_update")
                   << AuditSchema::FrozenRevisionTrigger(RecordColumns::kValuesSchemaVersion);
    return statements;
}

// Version 4: the list's range also takes the recording day; an index of the listed revisions by it carries the test
// date and order ID, so the rows recorded in a range are told from those tested in it without reading the table. The
// list's totals (count, samples, first and last test day) come from an index of the test date with the sample count,
// without reading a month's rows, which the search text makes wide.
QStringList ListIndexes()
{
    return {
        QStringLiteral("CREATE INDEX experiments_recorded ON experiments (recorded_at, test_date, order_id)"
                       " WHERE is_latest = 1 AND deleted = 0"),
        // The list flags as columns too: SQLite counts an index as holding all a query reads only when they are.
        QStringLiteral("CREATE INDEX experiments_counts ON experiments (test_date, sample_count, is_latest, deleted)"
                       " WHERE is_latest = 1 AND deleted = 0")};
}

} // namespace

namespace RecordSchema {

QVector<QStringList> Migrations(RecordLocation::Engine engine)
{
    // Version 3 only added the concentration columns of the result rows.
    return {FirstSchema(engine),  AuditSchema::Statements(engine), {}, ListIndexes(),
            ValueColumns(engine), AuditSchema::Hardening(engine)};
}

QStringList SearchIndex(RecordLocation::Engine engine)
{
    if (engine == RecordLocation::Engine::Sqlite) {
        // Only which rows hold which trigrams (no positions, no copy of the text): a search takes the rows holding
        // every trigram of its text and then tests the text itself, so the index only has to narrow. The search text
        // is lower-cased already; the tokenizer leaves it as it is. Every revision is indexed as it is inserted
        // (revisions are never changed or removed), the list keeps the latest.
        return {
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(search_text, content='', detail='none',"
                           " tokenize='trigram case_sensitive 1')")
                .arg(QLatin1String(kSearchTable)),
            QStringLiteral("INSERT INTO %1 (rowid, search_text) SELECT id, search_text FROM experiments")
                .arg(QLatin1String(kSearchTable)),
            QStringLiteral("CREATE TRIGGER experiments_search_add AFTER INSERT ON experiments BEGIN"
                           " INSERT INTO %1 (rowid, search_text) VALUES (NEW.id, NEW.search_text); END")
                .arg(QLatin1String(kSearchTable)),
        };
    }
    // pg_trgm is a trusted extension: the database's owner may add it. Its GIN index serves LIKE '%text%'.
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
        QStringLiteral("CREATE INDEX experiments_search ON experiments USING gin (search_text gin_trgm_ops)"
                       " WHERE is_latest = 1 AND deleted = 0"),
    };
}

} // namespace RecordSchema
