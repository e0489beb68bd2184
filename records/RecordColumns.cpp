/*
 * Describes the three stored tables as static column lists. Each column carries its SQL type,
 * constraint, the schema version that added it, its role, and a pair of functions that bind its
 * value from the program's row and read it back. The generic functions build statements by walking
 * those lists in order: CREATE TABLE at a version, ALTER TABLE for one version's columns, and
 * names, values and array types filtered by Pick, so that names and values line up. Reader matches
 * a query's columns to the list by name. The rest maps judgments to keys and texts and gives the
 * SQL that derives values from texts stored before kValuesSchemaVersion.
 */
#include "records/RecordColumns.h"

#include "base/NumberFormat.h"
#include "lang/Language.h"
#include "records/RecordSql.h"

#include <QSqlQuery>

#include <cmath>

using namespace RecordSql;

namespace RecordColumns {

namespace {

// Spliced after the type in CREATE and ALTER statements. The empty one leaves a trailing space
// that those functions trim.
constexpr char kNotNull[] = "NOT NULL";
constexpr char kNullable[] = "";

// The lower-cased text a search matches: kit, product code, lot, people, sample IDs and remarks.
QString SearchText(const ExperimentFacts& facts)
{
    // Sample IDs and remarks are lists appended after the five single fields. Everything is joined
    // by kSearchSeparator and lower-cased once, so a search compares against lower-cased text.
    QStringList parts = {facts.kitName, facts.productCode, facts.kitLot, facts.tester, facts.reviewer};
    parts << facts.sampleIds << facts.remarks;
    return parts.join(QChar(kSearchSeparator)).toLower();
}

// One pairing of a judgment with its stored key. kJudgmentKeys is the single table both directions
// of the mapping read.
struct JudgmentKeyOf
{
    Judgment judgment;
    const char* key;
};

// Judgment::None has no entry, so it maps to an empty key and any unlisted key maps back to None.
constexpr JudgmentKeyOf kJudgmentKeys[] = {{Judgment::Negative, "negative"},
                                           {Judgment::Positive, "positive"},
                                           {Judgment::Suspicious, "suspicious"},
                                           {Judgment::Error, "error"}};

// The condition that a text reads as a number written as the program writes them ("0.35", "-1.2000").
QString IsNumber(const QString& text, RecordLocation::Engine engine)
{
    // SQLite has no regular expressions here, so GLOB checks three things: the text is non-empty,
    // no character falls outside digits, '.', '+' and '-', and at least one digit is present. For
    // example, "0.35" and "-1.2000" pass, while "" and "n/a" fail.
    if (engine == RecordLocation::Engine::Sqlite)
        return QStringLiteral("(%1 <> '' AND %1 NOT GLOB '*[^0-9.+-]*' AND %1 GLOB '*[0-9]*')").arg(text);
    // PostgreSQL takes an optional sign, optional digits, an optional dot, and then at least one
    // digit. For example, "12", ".5" and "-1.2000" match, while "1." does not.
    return QStringLiteral("(%1 ~ '^[-+]?[0-9]*[.]?[0-9]+$')").arg(text);
}

// A number as a row shows it, with so many decimals.
std::optional<double> AsShown(const std::optional<double>& number, int decimals)
{
    // An absent number, infinity or NaN is returned untouched. Only finite numbers go through
    // RoundFixed with the given decimals.
    if (!number || !std::isfinite(*number))
        return number;
    return RoundFixed(*number, decimals);
}

// AddedLater and All keep every column, and Names then filters AddedLater by version. Written
// drops the RowId column, Frozen drops the list flags, and Hashed keeps only Content columns. The
// return after the switch covers a value outside the enum.
template <typename Row> bool Picked(const Column<Row>& column, Pick pick)
{
    switch (pick) {
    case Pick::AddedLater:
        return true;
    case Pick::All:
        return true;
    case Pick::Written:
        return column.type != SqlType::RowId;
    case Pick::Frozen:
        return column.role != Role::ListFlag;
    case Pick::Hashed:
        return column.role == Role::Content;
    }
    return true;
}

// A text column of the experiment's facts.
#define FACT_TEXT(column, field)                                                                                       \
    Column<RevisionRow>                                                                                                \
    {                                                                                                                  \
        column, SqlType::Text, kNotNull, 1, Role::Content,                                                             \
            [](const RevisionRow& row) { return QVariant(row.experiment.facts.field); },                               \
            [](RevisionRow& row, const QVariant& value) { row.experiment.facts.field = value.toString(); }             \
    }

// A control average or the CV of the calculation.
#define CALCULATION_NUMBER(column, field)                                                                              \
    Column<RevisionRow>                                                                                                \
    {                                                                                                                  \
        column, SqlType::Real, kNullable, 1, Role::Content,                                                            \
            [](const RevisionRow& row) { return OptionalDouble(row.experiment.calculation.field); },                   \
            [](RevisionRow& row, const QVariant& value) {                                                              \
                row.experiment.calculation.field = ReadOptionalDouble(value);                                          \
            }                                                                                                          \
    }

// A text column of a result row, or of a trail entry.
#define ROW_TEXT(Row, column, since, field)                                                                            \
    Column<Row>                                                                                                        \
    {                                                                                                                  \
        column, SqlType::Text, kNotNull, since, Role::Content, [](const Row& row) { return QVariant(row.field); },     \
            [](Row& row, const QVariant& value) { row.field = value.toString(); }                                      \
    }

} // namespace

// Linear search over the four entries. A judgment not in the table, such as None, gives an empty
// string.
QString JudgmentKey(Judgment judgment)
{
    for (const JudgmentKeyOf& entry : kJudgmentKeys) {
        if (entry.judgment == judgment)
            return QLatin1String(entry.key);
    }
    return QString();
}

// Exact, case-sensitive comparison. An empty or unknown key gives Judgment::None.
Judgment JudgmentFromKey(const QString& key)
{
    for (const JudgmentKeyOf& entry : kJudgmentKeys) {
        if (key == QLatin1String(entry.key))
            return entry.judgment;
    }
    return Judgment::None;
}

// Positive and Negative are the symbols shown in rows, and the two words go through Translate.
// Because of this, a judgment read back is shown in the current language, not as it was stored.
QString JudgmentText(Judgment judgment)
{
    switch (judgment) {
    case Judgment::Positive:
        return QStringLiteral("+");
    case Judgment::Negative:
        return QStringLiteral("-");
    case Judgment::Suspicious:
        return Translate(u"可疑");
    case Judgment::Error:
        return Translate(u"错误");
    case Judgment::None:
        break;
    }
    return QString();
}

// Pairs each value column with the SQL expression that derives it from the row's stored texts. For
// example, value "12.5%" gives value_number 12.5 and value_unit '%', and "0.83" gives 0.83 with an
// empty unit. A non-numeric value such as "abc" gives a NULL number and judgment_key 'error',
// whatever the judgment text says. The CASE branches without ELSE give NULL when the text is not a
// number.
QVector<std::pair<QString, QString>> ValuesOfShownTexts(RecordLocation::Engine engine)
{
    const QString real = TypeName(SqlType::Real, engine);
    // rtrim strips every trailing '%', so the number test runs on the bare digits.
    const QString value = QStringLiteral("rtrim(value, '%')");
    const QString valueIsNumber = IsNumber(value, engine);
    return {
        {QStringLiteral("average_od_number"), QStringLiteral("CASE WHEN %1 THEN CAST(average_od AS %2) END")
                                                  .arg(IsNumber(QStringLiteral("average_od"), engine), real)},
        {QStringLiteral("value_number"),
         QStringLiteral("CASE WHEN %1 THEN CAST(%2 AS %3) END").arg(valueIsNumber, value, real)},
        {QStringLiteral("value_unit"),
         QStringLiteral("CASE WHEN value LIKE '%!%' ESCAPE '!' AND %1 THEN '%' ELSE '' END").arg(valueIsNumber)},
        {QStringLiteral("judgment_key"),
         QStringLiteral("CASE WHEN value <> '' AND NOT %1 THEN 'error' WHEN judgment = '+' THEN 'positive'"
                        " WHEN judgment = '-' THEN 'negative' WHEN judgment <> '' THEN 'suspicious' ELSE '' END")
             .arg(valueIsNumber)},
    };
}

QStringList FillValuesOfShownTexts(RecordLocation::Engine engine)
{
    QStringList assignments;
    // Each pair becomes "column = expression" for a single UPDATE.
    for (const auto& [column, expression] : ValuesOfShownTexts(engine))
        assignments << column + QStringLiteral(" = ") + expression;
    // content_version IS NULL picks revisions recorded before that column existed, so rows already
    // written with values are left alone.
    const QString fill = QStringLiteral("UPDATE result_rows SET %1 WHERE experiment_id IN"
                                        " (SELECT id FROM experiments WHERE content_version IS NULL)")
                             .arg(assignments.join(QStringLiteral(", ")));
    if (engine == RecordLocation::Engine::Postgres) {
        // The owner, who alone upgrades a database on a server, passes the append-only trigger.
        return {fill};
    }
    // On SQLite the append-only trigger would abort the UPDATE. It is therefore dropped first and
    // recreated afterwards with the same refusal, and the order of the three statements matters.
    const QString refuse = QStringLiteral("SELECT RAISE(ABORT, 'experiment records are append-only');");
    return {
        QStringLiteral("DROP TRIGGER result_rows_no_update"), fill,
        QStringLiteral("CREATE TRIGGER result_rows_no_update BEFORE UPDATE ON result_rows BEGIN %1 END").arg(refuse)};
}

QString ValuesDifferFromShownTexts(RecordLocation::Engine engine)
{
    // Both forms are NULL-safe equality, so a NULL column equal to a NULL expression counts as the
    // same. The result is true as soon as any one of the four columns differs.
    const QString same = engine == RecordLocation::Engine::Sqlite ? QStringLiteral("%1 IS %2")
                                                                  : QStringLiteral("%1 IS NOT DISTINCT FROM %2");
    QStringList conditions;
    for (const auto& [column, expression] : ValuesOfShownTexts(engine))
        conditions << same.arg(column, expression);
    return QStringLiteral("NOT (%1)").arg(conditions.join(QStringLiteral(" AND ")));
}

// The recordedAt text is stored as given. content_version is set to the typed version because new
// revisions are hashed that way.
RevisionRow RevisionRow::ToWrite(const StoredExperiment& experiment, int revision, const QString& recordedAt)
{
    RevisionRow row;
    row.experiment = experiment;
    row.experiment.revision = revision;
    row.recordedAt = recordedAt;
    for (const ResultRow& result : experiment.calculation.rows)
        row.resultSamples += result.IsControl() ? 0 : 1;
    row.searchText = SearchText(experiment.facts);
    row.contentVersion = kTypedContentVersion;
    return row;
}

// recordedAt comes from the experiment's parsed time, while storedTestDate keeps the text exactly
// as the database held it.
ExperimentSummary RevisionRow::Summary() const
{
    ExperimentSummary summary;
    summary.id = id;
    summary.facts = experiment.facts;
    summary.validity = experiment.calculation.validity;
    summary.revision = experiment.revision;
    summary.resultSampleCount = resultSamples;
    summary.recordedAt = experiment.recordedAt;
    summary.storedTestDate = storedTestDate;
    return summary;
}

// The shown texts stay empty because rows written now keep only values.
ResultRowRecord ResultRowRecord::ToWrite(qint64 experimentId, int index, const ResultRow& row)
{
    return {experimentId, index, row, QString(), QString(), QString()};
}

// Built once on first call and returned by reference. Reader keeps pointers into its column
// vector, which stay valid because the table is never changed.
const Table<RevisionRow>& Experiments()
{
    static const Table<RevisionRow> table{
        "experiments",
        {
            {"id", SqlType::RowId, kNullable, 1, Role::RowKey, [](const RevisionRow& row) { return QVariant(row.id); },
             [](RevisionRow& row, const QVariant& value) { row.id = value.toLongLong(); }},
            FACT_TEXT("order_id", orderId),
            {"revision", SqlType::Integer, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.experiment.revision); },
             [](RevisionRow& row, const QVariant& value) { row.experiment.revision = value.toInt(); }},
            {"is_latest", SqlType::Integer, kNotNull, 1, Role::ListFlag,
             [](const RevisionRow& row) { return QVariant(row.latest ? 1 : 0); },
             [](RevisionRow& row, const QVariant& value) { row.latest = value.toInt() == 1; }},
            {"deleted", SqlType::Integer, "NOT NULL DEFAULT 0", 1, Role::ListFlag,
             [](const RevisionRow& row) { return QVariant(row.deleted ? 1 : 0); },
             [](RevisionRow& row, const QVariant& value) { row.deleted = value.toInt() != 0; }},
            // Recording times as ISO 8601 UTC texts, test dates as "yyyy-MM-dd HH:mm:ss" (local, as typed): both
            // sort as they compare on both engines.
            {"recorded_at", SqlType::Text, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.recordedAt); },
             [](RevisionRow& row, const QVariant& value) {
                 // Keeps the stored text as it was and also parses it into the experiment's time.
                 row.recordedAt = value.toString();
                 row.experiment.recordedAt = ReadRecordingTime(value);
             }},
            {"test_date", SqlType::Text, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(DateText(row.experiment.facts.testDate)); },
             [](RevisionRow& row, const QVariant& value) {
                 // The raw text is kept beside the parsed date, so paging can continue from the
                 // exact value stored.
                 row.storedTestDate = value.toString();
                 row.experiment.facts.testDate = ReadDate(value);
             }},
            FACT_TEXT("product_code", productCode),
            FACT_TEXT("kit_name", kitName),
            FACT_TEXT("kit_brand", kitBrand),
            FACT_TEXT("kit_lot", kitLot),
            FACT_TEXT("test_method", testMethod),
            FACT_TEXT("tester", tester),
            FACT_TEXT("reviewer", reviewer),
            {"method_index", SqlType::Integer, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.experiment.facts.methodIndex); },
             [](RevisionRow& row, const QVariant& value) { row.experiment.facts.methodIndex = value.toInt(); }},
            FACT_TEXT("sample_count", sampleCount),
            FACT_TEXT("sample_repeats", sampleRepeats),
            FACT_TEXT("positive_repeats", positiveRepeats),
            FACT_TEXT("negative_repeats", negativeRepeats),
            FACT_TEXT("blank_repeats", blankRepeats),
            {"validity", SqlType::Integer, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(static_cast<int>(row.experiment.calculation.validity)); },
             [](RevisionRow& row, const QVariant& value) {
                 row.experiment.calculation.validity = ToValidity(value.toInt());
             }},
            CALCULATION_NUMBER("blank_od", blank),
            CALCULATION_NUMBER("positive_od", positive),
            CALCULATION_NUMBER("negative_od", negative),
            CALCULATION_NUMBER("cv", cv),
            {"result_samples", SqlType::Integer, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.resultSamples); },
             [](RevisionRow& row, const QVariant& value) { row.resultSamples = value.toInt(); }},
            // The lower-cased text a search matches against; written, never read back.
            {"search_text", SqlType::Text, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.searchText); },
             [](RevisionRow& row, const QVariant& value) { row.searchText = value.toString(); }},
            {"section_text", SqlType::Text, kNotNull, 1, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.experiment.sectionText); },
             [](RevisionRow& row, const QVariant& value) { row.experiment.sectionText = value.toString(); }},
            // How the revision's content is hashed; NULL before kValuesSchemaVersion.
            {"content_version", SqlType::Integer, kNullable, kValuesSchemaVersion, Role::Content,
             [](const RevisionRow& row) { return QVariant(row.contentVersion); },
             [](RevisionRow& row, const QVariant& value) {
                 // NULL marks a revision recorded before content_version existed, and it is read
                 // as the texts version, 1.
                 row.contentVersion = value.isNull() ? kTextsContentVersion : value.toInt();
             }},
        },
        "UNIQUE (order_id, revision)"};
    return table;
}

// The key is the pair (experiment_id, row_index), so a row's order within its experiment is
// stored, not implied. Deleting an experiment row removes its result rows.
const Table<ResultRowRecord>& ResultRows()
{
    static const Table<ResultRowRecord> table{
        "result_rows",
        {
            {"experiment_id", SqlType::Reference, "NOT NULL REFERENCES experiments(id) ON DELETE CASCADE", 1,
             Role::RowKey, [](const ResultRowRecord& row) { return QVariant(row.experimentId); },
             [](ResultRowRecord& row, const QVariant& value) { row.experimentId = value.toLongLong(); }},
            {"row_index", SqlType::Integer, kNotNull, 1, Role::Content,
             [](const ResultRowRecord& row) { return QVariant(row.index); },
             [](ResultRowRecord& row, const QVariant& value) { row.index = value.toInt(); }},
            ROW_TEXT(ResultRowRecord, "sample_id", 1, row.id),
            ROW_TEXT(ResultRowRecord, "wells", 1, row.wells),
            // The texts the row showed, for revisions recorded before kValuesSchemaVersion (see ResultRowRecord).
            ROW_TEXT(ResultRowRecord, "average_od", 1, shownAverageOd),
            ROW_TEXT(ResultRowRecord, "value", 1, shownValue),
            ROW_TEXT(ResultRowRecord, "judgment", 1, shownJudgment),
            ROW_TEXT(ResultRowRecord, "remark", 1, row.remark),
            // The standard-curve method's samples: the concentration (dilution applied; NULL without one), its range
            // flag ("<LLOQ", ">ULOQ" or empty) and the dilution factor (NULL for the other methods' rows).
            {"concentration", SqlType::Real, kNullable, 3, Role::Content,
             [](const ResultRowRecord& row) { return OptionalDouble(row.row.concentration); },
             [](ResultRowRecord& row, const QVariant& value) { row.row.concentration = ReadOptionalDouble(value); }},
            {"concentration_flag", SqlType::Text, "NOT NULL DEFAULT ''", 3, Role::Content,
             [](const ResultRowRecord& row) { return QVariant(ConcentrationFlagText(row.row.concentrationFlag)); },
             [](ResultRowRecord& row, const QVariant& value) {
                 // The flag travels as text in both directions, so the text and the enum must map
                 // one to one.
                 row.row.concentrationFlag = ConcentrationFlagFromText(value.toString());
             }},
            {"dilution", SqlType::Real, kNullable, 3, Role::Content,
             [](const ResultRowRecord& row) { return OptionalDouble(row.row.dilution); },
             [](ResultRowRecord& row, const QVariant& value) { row.row.dilution = ReadOptionalDouble(value); }},
            // The row's numbers and judgment as values: the blank-corrected average OD, the calculated value with
            // its unit ("%" or empty) and the judgment's key. The numbers are those the row shows (four decimals for
            // the average, two for the value), as the records have always given them back.
            {"average_od_number", SqlType::Real, kNullable, kValuesSchemaVersion, Role::Content,
             [](const ResultRowRecord& row) { return OptionalDouble(AsShown(row.row.averageOd, 4)); },
             [](ResultRowRecord& row, const QVariant& value) { row.row.averageOd = ReadOptionalDouble(value); }},
            {"value_number", SqlType::Real, kNullable, kValuesSchemaVersion, Role::Content,
             [](const ResultRowRecord& row) { return OptionalDouble(AsShown(row.row.value, 2)); },
             [](ResultRowRecord& row, const QVariant& value) { row.row.value = ReadOptionalDouble(value); }},
            {"value_unit", SqlType::Text, "NOT NULL DEFAULT ''", kValuesSchemaVersion, Role::Content,
             [](const ResultRowRecord& row) { return QVariant(row.row.value ? row.row.valueSuffix : QString()); },
             [](ResultRowRecord& row, const QVariant& value) { row.row.valueSuffix = value.toString(); }},
            {"judgment_key", SqlType::Text, "NOT NULL DEFAULT ''", kValuesSchemaVersion, Role::Content,
             [](const ResultRowRecord& row) { return QVariant(JudgmentKey(row.row.judgment)); },
             [](ResultRowRecord& row, const QVariant& value) {
                 // The shown judgment text is rebuilt from the key, not read from a column.
                 row.row.judgment = JudgmentFromKey(value.toString());
                 row.row.judgmentText = JudgmentText(row.row.judgment);
             }},
        },
        "PRIMARY KEY (experiment_id, row_index)"};
    return table;
}

// Every column has since 2, so AddColumns at version 2 adds none of them; the table is expected to
// be created whole by CreateTable at version 2 or later. The empty constraints string adds nothing
// to CREATE TABLE.
const Table<AuditEntry>& Trail()
{
    // One row per thing that happened to an experiment. experiment_id and revision name the content revision
    // concerned (for a signature or a deletion, the one that was current). Times are ISO 8601 UTC texts with
    // milliseconds, as the recording times are.
    static const Table<AuditEntry> table{
        "audit_trail",
        {
            {"id", SqlType::RowId, kNullable, 2, Role::RowKey,
             [](const AuditEntry& entry) { return QVariant(entry.id); },
             [](AuditEntry& entry, const QVariant& value) { entry.id = value.toLongLong(); }},
            ROW_TEXT(AuditEntry, "order_id", 2, orderId),
            {"experiment_id", SqlType::Reference, "NOT NULL REFERENCES experiments(id)", 2, Role::Content,
             [](const AuditEntry& entry) { return QVariant(entry.experimentId); },
             [](AuditEntry& entry, const QVariant& value) { entry.experimentId = value.toLongLong(); }},
            {"revision", SqlType::Integer, kNotNull, 2, Role::Content,
             [](const AuditEntry& entry) { return QVariant(entry.revision); },
             [](AuditEntry& entry, const QVariant& value) { entry.revision = value.toInt(); }},
            {"kind", SqlType::Text, kNotNull, 2, Role::Content,
             [](const AuditEntry& entry) { return QVariant(RevisionKindKey(entry.kind)); },
             [](AuditEntry& entry, const QVariant& value) {
                 // A key RevisionKindFromKey does not recognise is read as Created.
                 entry.kind = RevisionKindFromKey(value.toString()).value_or(RevisionKind::Created);
             }},
            ROW_TEXT(AuditEntry, "acting_user", 2, user.login),
            ROW_TEXT(AuditEntry, "user_name", 2, user.fullName),
            ROW_TEXT(AuditEntry, "recorded_at", 2, recordedAt),
            ROW_TEXT(AuditEntry, "reason", 2, reason),
            {"meaning", SqlType::Text, kNotNull, 2, Role::Content,
             [](const AuditEntry& entry) {
                 // A revision without a signature meaning is stored as empty text, since the
                 // column is NOT NULL.
                 return QVariant(entry.meaning ? SignatureMeaningKey(*entry.meaning) : QString());
             },
             [](AuditEntry& entry, const QVariant& value) {
                 entry.meaning = SignatureMeaningFromKey(value.toString());
             }},
            ROW_TEXT(AuditEntry, "identity_check", 2, identityCheck),
            ROW_TEXT(AuditEntry, "content_hash", 2, contentHash),
            ROW_TEXT(AuditEntry, "previous_hash", 2, previousHash),
            ROW_TEXT(AuditEntry, "hash", 2, hash),
            ROW_TEXT(AuditEntry, "store_previous", 2, storePrevious),
            ROW_TEXT(AuditEntry, "chain_hash", 2, chainHash),
        },
        ""};
    return table;
}

#undef FACT_TEXT
#undef CALCULATION_NUMBER
#undef ROW_TEXT

// Integer is the same on both engines. Text falls through to the return after the switch, which
// also covers values outside the enum.
QString TypeName(SqlType type, RecordLocation::Engine engine)
{
    const bool sqlite = engine == RecordLocation::Engine::Sqlite;
    switch (type) {
    case SqlType::RowId:
        return sqlite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                      : QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    case SqlType::Reference:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case SqlType::Integer:
        return QStringLiteral("INTEGER");
    case SqlType::Real:
        return sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    case SqlType::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

// Array element types are plain PostgreSQL types, so RowId becomes BIGINT with no identity clause,
// like Reference.
QString ArrayTypeName(SqlType type)
{
    switch (type) {
    case SqlType::RowId:
    case SqlType::Reference:
        return QStringLiteral("BIGINT");
    case SqlType::Integer:
        return QStringLiteral("INTEGER");
    case SqlType::Real:
        return QStringLiteral("DOUBLE PRECISION");
    case SqlType::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

// Includes the columns with since <= version. For example, result_rows at version 3 gets
// concentration, concentration_flag and dilution, but none of the version-5 value columns.
// trimmed() drops the trailing space left by an empty constraint.
template <typename Row> QString CreateTable(const Table<Row>& table, RecordLocation::Engine engine, int version)
{
    QStringList parts;
    for (const Column<Row>& column : table.columns) {
        if (column.since <= version)
            parts << QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(column.name), TypeName(column.type, engine),
                              QLatin1String(column.constraint))
                         .trimmed();
    }
    // Tests only the first character, so an empty constraints string adds nothing.
    if (*table.constraints)
        parts << QLatin1String(table.constraints);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table.name), parts.join(QStringLiteral(", ")));
}

// Only columns with since equal to version are included. For example, version 5 gives four ALTERs
// on result_rows and one, content_version, on experiments. Each version's migration runs this once
// per table.
template <typename Row> QStringList AddColumns(const Table<Row>& table, RecordLocation::Engine engine, int version)
{
    QStringList statements;
    for (const Column<Row>& column : table.columns) {
        if (column.since == version)
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 %4")
                              .arg(QLatin1String(table.name), QLatin1String(column.name), TypeName(column.type, engine),
                                   QLatin1String(column.constraint))
                              .trimmed();
    }
    return statements;
}

template <typename Row> QStringList Names(const Table<Row>& table, Pick pick, int version)
{
    QStringList names;
    for (const Column<Row>& column : table.columns) {
        // With AddedLater, a column is kept when since > version. Otherwise version 0 keeps every
        // column and any other version keeps since <= version. For example, Names(ResultRows(),
        // Pick::AddedLater, 3) gives the four columns added at version 5.
        const bool known = pick == Pick::AddedLater ? column.since > version : version == 0 || column.since <= version;
        if (Picked(column, pick) && known)
            names << QLatin1String(column.name);
    }
    return names;
}

// Version is not filtered here, so the values line up with Names(table, pick) only at the default
// version 0.
template <typename Row> QVariantList Values(const Table<Row>& table, const Row& row, Pick pick)
{
    QVariantList values;
    for (const Column<Row>& column : table.columns) {
        if (Picked(column, pick))
            values << column.bind(row);
    }
    return values;
}

// Same filter and order as Values, giving the array types for a statement that takes a whole
// column of rows in one parameter.
template <typename Row> QStringList TypeNames(const Table<Row>& table, Pick pick)
{
    QStringList types;
    for (const Column<Row>& column : table.columns) {
        if (Picked(column, pick))
            types << ArrayTypeName(column.type);
    }
    return types;
}

// Looks each column up by name in the query's record. Columns the query does not select are
// skipped, and Read leaves those fields of the row unchanged.
template <typename Row> Reader<Row>::Reader(const Table<Row>& table, const QSqlRecord& record)
{
    for (const Column<Row>& column : table.columns) {
        const int position = record.indexOf(QLatin1String(column.name));
        if (position >= 0)
            m_columns.append({&column, position});
    }
}

// Whether a value read from a column of numbers is one (or NULL).
bool HoldsNumber(SqlType type, const QVariant& value)
{
    if (type == SqlType::Text || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool number = false;
        value.toString().toDouble(&number);
        return number;
    }
    default:
        return true;
    }
}

template <typename Row> bool Reader<Row>::Read(const QSqlQuery& query, Row& row, QString* damaged) const
{
    bool whole = true;
    // A damaged column is skipped, but the other columns are still read into the row.
    for (const auto& [column, position] : m_columns) {
        const QVariant value = query.value(position);
        if (!HoldsNumber(column->type, value)) {
            // The check on whole keeps the first damaged column's name and ignores any later ones.
            if (whole && damaged)
                *damaged = QLatin1String(column->name);
            whole = false;
            continue;
        }
        column->read(row, value);
    }
    return whole;
}

// The templates are defined in this file, so explicit instantiation for the three row types is
// what lets other files call them.
#define INSTANTIATE(Row)                                                                                               \
    template QString CreateTable(const Table<Row>&, RecordLocation::Engine, int);                                      \
    template QStringList AddColumns(const Table<Row>&, RecordLocation::Engine, int);                                   \
    template QStringList Names(const Table<Row>&, Pick, int);                                                          \
    template QVariantList Values(const Table<Row>&, const Row&, Pick);                                                 \
    template QStringList TypeNames(const Table<Row>&, Pick);                                                           \
    template class Reader<Row>;

INSTANTIATE(RevisionRow)
INSTANTIATE(ResultRowRecord)
INSTANTIATE(AuditEntry)

#undef INSTANTIATE

} // namespace RecordColumns
