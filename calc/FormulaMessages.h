#pragma once

#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "formula/FormulaParser.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class UiServices;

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

// The numbers the last few values read back as once written into a formula's text (FifteenDigitNumber), kept
// because one sample's numbers go into several formulas.
class TextRoundTripCache
{
public:
    std::optional<double> Of(double value);

private:
    struct Entry
    {
        quint64 bits = 0;
        std::optional<double> number;
        bool used = false;
    };
    void Remember(double value, std::optional<double> number);
    Entry m_entries[4];
    int m_next = 0;
};

// A formula step that failed after its message (if any) was shown or deliberately withheld.
struct FormulaFailure
{
    QString message;       // empty when the failure's message was shown already
    int typedPosition = 0; // where in the typed text, when one place is to blame
    QString reason = {};   // the message without its place, for messages that name the formula's field
};

// One typed formula evaluated for many sets of numbers (one per sample of a plate). Gives exactly what putting the
// numbers' plain texts into the typed text (PrepareFormula) and parsing that gives, odd cases included (a digit
// typed next to a name joins the number's digits, the 15 significant digits of the text, a name inside a word), but
// parses the text once: the names become slots of a compiled tree wherever the text around them cannot change how
// the numbers' texts would be read. Everything else, and every failure, goes through the text.
class SubstitutedFormula
{
public:
    // names[i] stands for values[i] of Evaluate; at most FormulaScanner::MaxSlots names.
    SubstitutedFormula(UiServices& services, const QString& typed, int from, int to, const QStringList& names,
                       bool dropPercent, TextRoundTripCache* roundTrips = nullptr);
    SubstitutedFormula(const SubstitutedFormula&) = delete;
    SubstitutedFormula& operator=(const SubstitutedFormula&) = delete;

    // Scan errors, compile and evaluation errors throw FormulaFailure with the place in the typed text.
    FormulaValue Evaluate(const double* values);
    // The same, always through the text.
    FormulaValue EvaluateText(const double* values);
    // Whether Evaluate may use the compiled tree at all.
    bool IsCompiled() const { return m_compiled; }
    // The typed text with the numbers put in, as the parser reads it.
    PreparedFormula Prepare(const double* values) const;

private:
    FormulaValue EvaluateText(const double* values, UiServices& services);
    void NoteNegatedSlots(const SyntaxNode* node);

    UiServices& m_services;
    QuietUiServices m_muted;
    TextRoundTripCache m_ownRoundTrips;
    TextRoundTripCache& m_roundTrips;
    QString m_typed;
    int m_from = 0;
    int m_to = 0;
    QStringList m_names;
    bool m_dropPercent = false;
    FormulaParser m_parser;
    bool m_compiled = false;
    unsigned m_usedSlots = 0;    // bit i: names[i] occurs
    unsigned m_negatedSlots = 0; // bit i: names[i] occurs as a literal signed by a '-' before it
    double m_slots[FormulaScanner::MaxSlots] = {};
};
