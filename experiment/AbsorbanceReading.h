#pragma once

#include <QString>

#include <optional>

// The text a well holds instead of an OD when the reader could not measure it (saturated, beyond its range): "OVER".
// It is never read as 0: the calculation refuses a plate whose assigned wells hold it.
QString SaturationMark();
// True for the saturation mark in any letter case, with or without blanks around it.
bool IsSaturationMark(const QString& text);

// One well's absorbance, read once when its text arrives (typed, pasted, from the reader, a plate file or an
// experiment file). The text is kept exactly as it came, so files write back what they read.
class AbsorbanceReading final
{
public:
    enum class State {
        Empty,      // no text, or blanks only
        Value,      // a finite decimal number written with "."
        Saturated,  // the saturation mark
        NotANumber, // anything else: letters, "NaN", "INF", a number beyond the range of a double
    };

    // "0.0000", the value of a well nobody has written.
    AbsorbanceReading();
    explicit AbsorbanceReading(const QString& text);

    const QString& Text() const { return m_text; }
    State GetState() const { return m_state; }
    bool HasValue() const { return m_state == State::Value; }
    // The OD; nothing unless the state is Value.
    std::optional<double> Value() const;
    // The OD, or fallback when the well holds none.
    double ValueOr(double fallback) const { return HasValue() ? m_value : fallback; }

private:
    QString m_text;
    State m_state = State::Value;
    double m_value = 0;
};
