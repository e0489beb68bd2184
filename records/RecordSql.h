#pragma once

#include "records/StoredExperiment.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

class QSqlQuery;

// The column forms both sides of the records store share: how dates, optional numbers and validity are kept, and
// how values are bound. Every outside text reaches SQL as a bound parameter.
namespace RecordSql {

// Test dates as "yyyy-MM-dd HH:mm:ss", which sort as they compare on both engines.
QString DateText(const QDateTime& date);
QDateTime ReadDate(const QVariant& value);
// Recording times as ISO 8601 UTC texts with milliseconds.
QDateTime ReadRecordingTime(const QVariant& value);

QVariant OptionalDouble(const std::optional<double>& value);
std::optional<double> ReadOptionalDouble(const QVariant& value);

Validity ToValidity(int value);

// Binds in order, or by position (so a prepared statement can run again with new values). A null text binds as an
// empty one: the text columns never hold SQL NULL.
void BindAll(QSqlQuery& query, const QVariantList& values);
void BindAt(QSqlQuery& query, const QVariantList& values);

// A PostgreSQL array literal ('{"a","b"}') of the values, for a statement that takes any number of rows in one
// parameter per column (unnest). Null values (QVariant null, or a null optional number) become NULL elements; a null
// text becomes an empty one, as BindAll binds it.
QString ArrayLiteral(const QVariantList& values);

// Joins the parts of an experiment's search text: a character no one types, so a search never matches across two
// parts.
constexpr char16_t kSearchSeparator = 0x1F;

// The condition of the experiments lists and trends show: latest revisions that are not deleted.
extern const QString kListed;

} // namespace RecordSql
