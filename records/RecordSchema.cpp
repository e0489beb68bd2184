#include "records/RecordSchema.h"

#include "records/AuditSchema.h"

namespace {

// Version 1. Dates are texts "yyyy-MM-dd HH:mm:ss" (test date, local as typed) and ISO 8601 UTC (recording time),
// which sort as they compare on both engines. search_text is the lower-cased text a search matches against.
QStringList FirstSchema(RecordLocation::Engine engine)
{
    const bool sqlite = engine == RecordLocation::Engine::Sqlite;
    const QString id = sqlite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                              : QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    const QString real = sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    const QString key = sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    return {
        QStringLiteral("CREATE TABLE experiments ("
                       " id %1,"
                       " order_id TEXT NOT NULL,"
                       " revision INTEGER NOT NULL,"
                       " is_latest INTEGER NOT NULL,"
                       " deleted INTEGER NOT NULL DEFAULT 0,"
                       " recorded_at TEXT NOT NULL,"
                       " test_date TEXT NOT NULL,"
                       " product_code TEXT NOT NULL,"
                       " kit_name TEXT NOT NULL,"
                       " kit_brand TEXT NOT NULL,"
                       " kit_lot TEXT NOT NULL,"
                       " test_method TEXT NOT NULL,"
                       " tester TEXT NOT NULL,"
                       " reviewer TEXT NOT NULL,"
                       " method_index INTEGER NOT NULL,"
                       " sample_count TEXT NOT NULL,"
                       " sample_repeats TEXT NOT NULL,"
                       " positive_repeats TEXT NOT NULL,"
                       " negative_repeats TEXT NOT NULL,"
                       " blank_repeats TEXT NOT NULL,"
                       " validity INTEGER NOT NULL,"
                       " blank_od %2,"
                       " positive_od %2,"
                       " negative_od %2,"
                       " cv %2,"
                       " result_samples INTEGER NOT NULL,"
                       " search_text TEXT NOT NULL,"
                       " section_text TEXT NOT NULL,"
                       " UNIQUE (order_id, revision))")
            .arg(id, real),
        QStringLiteral("CREATE TABLE result_rows ("
                       " experiment_id %1 NOT NULL REFERENCES experiments(id) ON DELETE CASCADE,"
                       " row_index INTEGER NOT NULL,"
                       " sample_id TEXT NOT NULL,"
                       " wells TEXT NOT NULL,"
                       " average_od TEXT NOT NULL,"
                       " value TEXT NOT NULL,"
                       " judgment TEXT NOT NULL,"
                       " remark TEXT NOT NULL,"
                       " PRIMARY KEY (experiment_id, row_index))")
            .arg(key),
        // The list and the trend read only latest, undeleted revisions: partial indexes keep them small.
        QStringLiteral("CREATE INDEX experiments_listed ON experiments (test_date, order_id)"
                       " WHERE is_latest = 1 AND deleted = 0"),
        QStringLiteral("CREATE INDEX experiments_kit ON experiments (product_code, kit_name, kit_lot, test_date)"
                       " WHERE is_latest = 1 AND deleted = 0"),
        QStringLiteral("CREATE INDEX experiments_order ON experiments (order_id, revision)"),
    };
}

// Version 3: the standard-curve method's sample rows carry their concentration (the dilution applied; NULL without
// one), its range flag ("<LLOQ", ">ULOQ" or empty) and the dilution factor (NULL for the other methods' rows).
QStringList ConcentrationColumns(RecordLocation::Engine engine)
{
    const QString real =
        engine == RecordLocation::Engine::Sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    return {
        QStringLiteral("ALTER TABLE result_rows ADD COLUMN concentration %1").arg(real),
        QStringLiteral("ALTER TABLE result_rows ADD COLUMN concentration_flag TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE result_rows ADD COLUMN dilution %1").arg(real),
    };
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
    return {FirstSchema(engine), AuditSchema::Statements(engine), ConcentrationColumns(engine), ListIndexes()};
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
