#pragma once

#include <QString>
#include <QVector>

#include <optional>

// A kit's titer settings: log10(titer) = slope · log10(S/P) + intercept, and the upper edges of the titer groups
// (the flock profile). Held by the record as the three texts the user typed; Parse reads them.
struct TiterSettings
{
    enum class Problem {
        None,
        Incomplete, // one of slope and intercept is missing
        BadNumber,  // slope or intercept is not a number
        BadGroups,  // a group edge is not a positive number, or the edges do not rise strictly
    };

    double slope = 0;
    double intercept = 0;
    QVector<double> groupEdges; // strictly ascending, all above 0; may be empty (one open group)

    // Reads the three texts ("." as the decimal point, blanks around values allowed; edges separated by ",").
    // Both equation texts empty: nullopt with Problem::None, titers are off. Any problem also gives nullopt.
    static std::optional<TiterSettings> Parse(const QString& slopeText, const QString& interceptText,
                                              const QString& groupsText, Problem* problem = nullptr);

    // The titer of a calculated value, or nullopt when it has none: a value of 0 or below, not finite, or a
    // titer that overflows.
    std::optional<double> TiterOf(double value) const;
};

// A titer as shown in the report, the CSV and the table: a whole number ("1597"), or two significant digits below
// 1 ("0.064"), so a small titer never reads as 0.
QString TiterText(double titer);
