/*
 * Keeps each curve setting as the text it was entered with alongside its parsed value, so files
 * write back exactly what they read while the calculation sees only a valid number or nothing.
 */
#include "experiment/CurveSettings.h"

#include "base/NumberFormat.h"

#include <QStringList>

QString CurveSettings::ConcentrationsText() const
{
    QStringList parts;
    for (const EnteredValue<double>& concentration : m_concentrations)
        parts << concentration.text;
    // Joining the kept texts with ";" reverses SetConcentrations(text): "1;;4" splits into three
    // parts and joins back to "1;;4".
    return parts.join(QLatin1Char(';'));
}

void CurveSettings::SetConcentrations(const QString& text)
{
    m_concentrations.clear();
    // An empty text is no level at all; a text of blanks is one unreadable level, so that it writes back as it was.
    if (text.isEmpty())
        return;
    for (const QString& part : text.split(QLatin1Char(';')))
        m_concentrations.append(ReadConcentration(part));
}

void CurveSettings::SetConcentrations(const QVector<EnteredValue<double>>& concentrations)
{
    m_concentrations = concentrations;
    // A list whose texts join to nothing, such as a single empty entry, is stored as no levels,
    // matching what an empty text gives.
    if (ConcentrationsText().isEmpty())
        m_concentrations.clear();
}

EnteredValue<double> CurveSettings::ReadConcentration(const QString& text)
{
    return {text, ParseDecimal(text)};
}

void CurveSettings::SetModel(const QString& text)
{
    m_model = {text, CurveModelFromKey(text)};
}

void CurveSettings::SetWeighting(const QString& text)
{
    m_weighting = {text, CurveWeightingFromKey(text)};
}

void CurveSettings::SetMinimumR2(const QString& text)
{
    std::optional<double> value = ParseDecimal(text);
    // R^2 lies in [0, 1]; a number outside it, like 1.2, keeps its text but gets no value, as an
    // unparsable text would.
    if (value && (*value < 0 || *value > 1))
        value.reset();
    m_minimumR2 = {text, value};
}

bool CurveSettings::operator==(const CurveSettings& other) const
{
    return m_concentrations == other.m_concentrations && m_unit == other.m_unit && m_model == other.m_model &&
           m_weighting == other.m_weighting && m_minimumR2 == other.m_minimumR2;
}
