/*
 * Computes replicate statistics and report texts for the standard curve, and reads a sample
 * against it. Read asks the fitted curve for the concentration at a response, flags it against
 * lloq and uloq, and then fills in either the diluted value or the diluted bound, plus any
 * extrapolated concentration.
 */
#include "experiment/StandardCurve.h"

#include "base/NumberFormat.h"

#include <algorithm>
#include <cmath>

std::optional<double> CvPercent(const QVector<double>& values)
{
    if (values.size() < 2)
        return std::nullopt;
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= values.size();
    if (mean == 0)
        return std::nullopt;
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    // This is the sample standard deviation (n − 1 in the divisor) over the mean's magnitude, so a
    // negative mean still gives a positive CV. For example, 9 and 11 give mean 10 and squares 2,
    // so sqrt(2)/10*100 ≈ 14.1.
    return std::sqrt(squares / (values.size() - 1)) / std::abs(mean) * 100;
}

QString ConcentrationFlagText(ConcentrationFlag flag)
{
    switch (flag) {
    case ConcentrationFlag::None:
        break;
    case ConcentrationFlag::BelowLloq:
        return QStringLiteral("<LLOQ");
    case ConcentrationFlag::AboveUloq:
        return QStringLiteral(">ULOQ");
    }
    return QString();
}

ConcentrationFlag ConcentrationFlagFromText(const QString& text)
{
    for (ConcentrationFlag flag : {ConcentrationFlag::BelowLloq, ConcentrationFlag::AboveUloq}) {
        if (text == ConcentrationFlagText(flag))
            return flag;
    }
    return ConcentrationFlag::None;
}

QString SignificantText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return FormatFixed(value, 0);
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    // The decimals shrink as the magnitude grows. For 12.345 the magnitude is 1, giving 2 decimals
    // and "12.35". For 0.001235 it is −3, giving 6 decimals. For 12345 it is 4, so 3 − 4 clamps to
    // 0.
    return FormatFixed(value, std::clamp(3 - magnitude, 0, 9));
}

SampleConcentration StandardCurve::Read(double response, double dilution) const
{
    const FittedCurve::Reading reading = curve.ConcentrationAt(response);
    ConcentrationFlag flag = ConcentrationFlag::None;
    // With no concentration the response lies beyond the curve's reach, and the side it lies on
    // picks the flag.
    if (!reading.concentration)
        flag = reading.side == FittedCurve::Side::Above ? ConcentrationFlag::AboveUloq : ConcentrationFlag::BelowLloq;
    else if (*reading.concentration < lloq)
        flag = ConcentrationFlag::BelowLloq;
    else if (*reading.concentration > uloq)
        flag = ConcentrationFlag::AboveUloq;

    SampleConcentration result;
    result.flag = flag;
    if (flag == ConcentrationFlag::None) {
        result.value = *reading.concentration * dilution;
        return result;
    }
    result.bound = (flag == ConcentrationFlag::BelowLloq ? lloq : uloq) * dilution;
    if (reading.concentration)
        result.extrapolated = *reading.concentration * dilution;
    return result;
}
