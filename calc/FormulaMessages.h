#pragma once

#include "experiment/ExperimentRecord.h"

#include <QPair>
#include <QString>
#include <QVector>

// A formula text as the calculation hands it to the parser: the experiment's numbers put in for their names. Keeps,
// for every character of the parser's text, the character of the user's text it came from, so that a complaint
// about the parser's text can point into what the user typed.
struct PreparedFormula
{
    QString text;
    QVector<int> origin; // 1-based positions in the typed text, one per character of text

    // The typed position of a 1-based position in text; past the end, the position after the typed part; 0 for 0.
    int TypedPosition(int position) const;
};

// Reads typed[from, to) and puts each quantity's number (plain decimal) in for its name, trying the names in the
// given order at every character (so a longer name listed first wins over a letter of it); every '%' is dropped
// when dropPercent is set.
PreparedFormula PrepareFormula(const QString& typed, int from, int to,
                               const QVector<QPair<QString, double>>& quantities, bool dropPercent);

// "<field label> <reason> (near character <n> of "<typed>")" in the current language, naming the field as the
// editor labels it; the part in brackets only when the position is known (> 0).
QString FormulaFailureMessage(ExperimentRecord::Field field, const QString& typed, int typedPosition,
                              const QString& reason);
