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

// The number written by count digits at a position; -1 when they are not all digits.
int Digits(const QString& text, int at, int count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" at the start; nothing when the text does not start so or the day does not exist.
std::optional<QDate> FixedDate(const QString& text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    const QDate date(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// "HH:mm:ss" at a position.
std::optional<QTime> FixedTime(const QString& text, int at)
{
    if (text.size() < at + 8 || text.at(at + 2) != u':' || text.at(at + 5) != u':')
        return std::nullopt;
    const QTime time(Digits(text, at, 2), Digits(text, at + 3, 2), Digits(text, at + 6, 2));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

} // namespace

namespace RecordSql {

const QString kListed = QStringLiteral("is_latest = 1 AND deleted = 0");

QString DateText(const QDateTime& date)
{
    return date.toString(kDateFormat);
}

QDateTime ReadDate(const QVariant& value)
{
    const QString text = value.toString();
    // The form every recording writes, read directly: a list reads thousands, and the general parser costs more than
    // the rest of a row.
    if (const auto date = FixedDate(text); date && text.size() == 19 && text.at(10) == u' ') {
        if (const auto time = FixedTime(text, 11); time)
            return QDateTime(*date, *time);
    }
    return QDateTime::fromString(text, kDateFormat);
}

QDateTime ReadRecordingTime(const QVariant& value)
{
    const QString text = value.toString();
    // "yyyy-MM-ddTHH:mm:ss.zzzZ", as recordings write it.
    if (const auto date = FixedDate(text);
        date && text.size() == 24 && text.at(10) == u'T' && text.at(19) == u'.' && text.at(23) == u'Z') {
        const auto time = FixedTime(text, 11);
        const int ms = Digits(text, 20, 3);
        if (time && ms >= 0)
            return QDateTime(*date, time->addMSecs(ms), Qt::UTC);
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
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

} // namespace RecordSql
