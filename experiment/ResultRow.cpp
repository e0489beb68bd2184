/*
 * Turns a result row's numbers into the texts that are shown and stored, and reads a row back from
 * those texts. FromTexts fills only the id, wells, average, value, suffix, judgment and remark;
 * every other field keeps its default.
 */
#include "experiment/ResultRow.h"

#include "base/NumberFormat.h"
#include "qc/TiterEquation.h"

bool ResultRow::IsControl() const
{
    // Controls are known by their exact ID alone.
    return id == QLatin1String("B") || id == QLatin1String("P") || id == QLatin1String("N");
}

QString ResultRow::AverageOdText() const
{
    return averageOd ? FormatFixed(*averageOd, 4) : QString();
}

QString ResultRow::ValueText() const
{
    // A value is only ever written with its suffix, which FromTexts keeps only when the rest of
    // the text parsed.
    if (value)
        return FormatFixed(*value, 2) + valueSuffix;
    // A row in error shows the word in its value cell as in its judgment.
    return judgment == Judgment::Error ? judgmentText : QString();
}

QString ResultRow::ConcentrationText() const
{
    const QString flag = ConcentrationFlagText(concentrationFlag);
    // Beyond the curve there is a bound instead of a concentration. The sign follows the flag:
    // AboveUloq gives '>', and any other flag gives '<'. " <LOD" is added only in this branch.
    if (!concentration && concentrationBound) {
        const QChar side = concentrationFlag == ConcentrationFlag::AboveUloq ? QLatin1Char('>') : QLatin1Char('<');
        const QString text = side + SignificantText(*concentrationBound) + QLatin1Char(' ') + flag;
        return belowLod ? text + QLatin1String(" <LOD") : text;
    }
    // No concentration and no bound: the flag text alone, which may be empty.
    if (!concentration)
        return flag;
    const QString number = SignificantText(*concentration);
    return flag.isEmpty() ? number : number + QLatin1Char(' ') + flag;
}

QString ResultRow::DilutionText() const
{
    return dilution ? PlainNumberText(*dilution) : QString();
}

QString ResultRow::TiterText(bool kitHasTiters) const
{
    if (!kitHasTiters || IsControl())
        return QString();
    // The qualified call reaches the free function from TiterEquation, not this member.
    return titer ? ::TiterText(*titer) : QStringLiteral("-");
}

ResultRow ResultRow::FromTexts(const QString& id, const QString& wells, const QString& averageOd, const QString& value,
                               const QString& judgment, const QString& remark)
{
    ResultRow row;
    row.id = id;
    row.wells = wells;
    bool ok = false;
    // An average that does not parse leaves averageOd empty and does not mark the row in error.
    const double od = ParseDecimal(averageOd, &ok);
    if (ok)
        row.averageOd = od;
    row.remark = remark;
    row.judgmentText = judgment;

    QString number = value;
    // A trailing "%" is taken off before parsing. If the rest is not a number, the suffix is
    // cleared again, so "abc%" keeps neither a value nor a suffix.
    if (number.endsWith(QLatin1Char('%'))) {
        number.chop(1);
        row.valueSuffix = QStringLiteral("%");
    }
    const double parsed = ParseDecimal(number, &ok);
    if (ok)
        row.value = parsed;
    else
        row.valueSuffix.clear();

    // A non-empty value that fails to parse decides first, whatever the judgment text is. After
    // that, "+" and "-" map to their judgments, any other non-empty text becomes Suspicious, and
    // empty text stays None.
    if (!value.isEmpty() && !ok)
        row.judgment = Judgment::Error;
    else if (judgment == QLatin1String("+"))
        row.judgment = Judgment::Positive;
    else if (judgment == QLatin1String("-"))
        row.judgment = Judgment::Negative;
    else if (!judgment.isEmpty())
        row.judgment = Judgment::Suspicious;
    return row;
}

bool ResultRow::operator==(const ResultRow& other) const
{
    return id == other.id && wells == other.wells && averageOd == other.averageOd && value == other.value &&
           valueSuffix == other.valueSuffix && judgment == other.judgment && judgmentText == other.judgmentText &&
           remark == other.remark && titer == other.titer && concentration == other.concentration &&
           concentrationFlag == other.concentrationFlag && dilution == other.dilution;
}
