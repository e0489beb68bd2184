#include "records/RecordSql.h"

#include <QSqlQuery>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A null QString would bind as SQL NULL; the text columns hold empty texts instead.
QVariant Bindable(const QVariant& value)
{
    const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
    return nullText ? QVariant(QString(QLatin1String(""))) : value;
}

} // namespace

namespace RecordSql {

const QString kFactColumns = QStringLiteral(
    "id, order_id, test_date, product_code, kit_name, kit_brand, kit_lot, test_method, tester, reviewer,"
    " method_index, sample_count, sample_repeats, positive_repeats, negative_repeats, blank_repeats, validity,"
    " revision, recorded_at, result_samples");

const QString kListed = QStringLiteral("is_latest = 1 AND deleted = 0");

QString DateText(const QDateTime& date)
{
    return date.toString(kDateFormat);
}

QDateTime ReadDate(const QVariant& value)
{
    return QDateTime::fromString(value.toString(), kDateFormat);
}

QVariant OptionalDouble(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

std::optional<double> ReadOptionalDouble(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

Validity ToValidity(int value)
{
    return value == 1 ? Validity::Valid : value == 2 ? Validity::Invalid : Validity::NotCalculated;
}

void BindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(Bindable(value));
}

void BindAt(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, Bindable(values.at(i)));
}

QString ArrayLiteral(const QVariantList& values)
{
    QString literal(QLatin1Char('{'));
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            literal += u',';
        const QVariant& value = values.at(i);
        if (value.isNull() && value.typeId() != QMetaType::QString) {
            literal += QLatin1String("NULL");
            continue;
        }
        QString text;
        switch (value.typeId()) {
        case QMetaType::Double:
            // Seventeen significant digits give the server the very same double.
            text = QString::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QString:
            text = value.toString();
            text.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
            break;
        default:
            text = value.toString();
        }
        literal += u'"' + text + u'"';
    }
    return literal + u'}';
}

ExperimentSummary ReadSummary(const QSqlQuery& query)
{
    ExperimentSummary summary;
    summary.id = query.value(0).toLongLong();
    ExperimentFacts& facts = summary.facts;
    facts.orderId = query.value(1).toString();
    facts.testDate = ReadDate(query.value(2));
    facts.productCode = query.value(3).toString();
    facts.kitName = query.value(4).toString();
    facts.kitBrand = query.value(5).toString();
    facts.kitLot = query.value(6).toString();
    facts.testMethod = query.value(7).toString();
    facts.tester = query.value(8).toString();
    facts.reviewer = query.value(9).toString();
    facts.methodIndex = query.value(10).toInt();
    facts.sampleCount = query.value(11).toString();
    facts.sampleRepeats = query.value(12).toString();
    facts.positiveRepeats = query.value(13).toString();
    facts.negativeRepeats = query.value(14).toString();
    facts.blankRepeats = query.value(15).toString();
    summary.validity = ToValidity(query.value(16).toInt());
    summary.revision = query.value(17).toInt();
    summary.recordedAt = QDateTime::fromString(query.value(18).toString(), Qt::ISODateWithMs);
    summary.resultSampleCount = query.value(19).toInt();
    summary.storedTestDate = query.value(2).toString();
    return summary;
}

} // namespace RecordSql
