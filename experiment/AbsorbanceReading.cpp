/*
 * Classifies the text once, in a fixed order: the saturation mark wins over everything, then blank
 * text, then a decimal parse, so "OVER" never reaches the number parser.
 */
#include "experiment/AbsorbanceReading.h"

#include "base/NumberFormat.h"

QString SaturationMark()
{
    return QStringLiteral("OVER");
}

bool IsSaturationMark(const QString& text)
{
    return QStringView(text).trimmed().compare(SaturationMark(), Qt::CaseInsensitive) == 0;
}

AbsorbanceReading::AbsorbanceReading() : m_text(QStringLiteral("0.0000")) {}

AbsorbanceReading::AbsorbanceReading(const QString& text) : m_text(text)
{
    if (IsSaturationMark(text)) {
        m_state = State::Saturated;
        return;
    }
    if (QStringView(text).trimmed().isEmpty()) {
        m_state = State::Empty;
        return;
    }
    bool ok = false;
    // A failed parse gives NotANumber, and Value() then yields nothing, whatever ParseDecimal
    // returned here.
    m_value = ParseDecimal(text, &ok);
    m_state = ok ? State::Value : State::NotANumber;
}

std::optional<double> AbsorbanceReading::Value() const
{
    if (!HasValue())
        return std::nullopt;
    return m_value;
}
