/*
 * Builds the parser's text from a typed formula with named quantities and evaluates it, keeping
 * every failure's place in the typed text. PrepareFormula writes each quantity's plain number
 * where its name stands and records, for each produced character, the typed position it came from.
 * SubstitutedFormula compiles the formula once, with names turned into slot characters, and fills
 * the slots on each evaluation with values passed through a TextRoundTripCache. When the compile
 * failed, a value does not round-trip or execution fails, it evaluates the substituted text
 * instead. Both ways walk the typed text with the same Substitute, so names match alike.
 */
#include "calc/FormulaMessages.h"

#include "base/NumberFormat.h"
#include "base/SilentAbort.h"
#include "lang/Language.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// Maps a parser position back through origin. Example: typed "S*2" with S = 0.5 gives text "0.5*2"
// and origin {1,1,1,2,3}. Position 4 (the '*') gives 2, position 2 (inside the number) gives 1,
// where the name starts, and position 6, past the end, gives 3 + 1 = 4.
int PreparedFormula::TypedPosition(int position) const
{
    if (position <= 0)
        return 0;
    if (position <= origin.size())
        return origin.at(position - 1);
    return origin.isEmpty() ? 1 : origin.constLast() + 1;
}

namespace {

// Walks typed[from, to) as the substitution reads it: at every character the names are tried in order, the first
// that stands there is handed to onName(index, position), any other character to onChar(character, position);
// '%' is skipped when dropPercent is set. Positions are 1-based.
template <typename OnName, typename OnChar>
void Substitute(const QString& typed, int from, int to, const QStringList& names, bool dropPercent, OnName onName,
                OnChar onChar)
{
    to = std::min<int>(to, static_cast<int>(typed.size()));
    for (int i = std::max(from, 0); i < to;) {
        if (dropPercent && typed.at(i) == QLatin1Char('%')) {
            ++i;
            continue;
        }
        bool replaced = false;
        // Names are tried in list order and the first match wins. Names {"AB", "A"} over "AB" give
        // one call for name 0; {"A", "AB"} give name 0 for 'A' and then 'B' as a plain character.
        for (int k = 0; k < names.size(); ++k) {
            const QString& name = names.at(k);
            // An empty name is skipped: it would match with length 0 and leave i where it is,
            // looping forever. A name must also end by `to`, so one that straddles the range's end
            // is read character by character.
            if (name.isEmpty() || i + name.size() > to || QStringView(typed).mid(i, name.size()) != name)
                continue;
            onName(k, i + 1);
            i += static_cast<int>(name.size());
            replaced = true;
            break;
        }
        if (!replaced) {
            onChar(typed.at(i), i + 1);
            ++i;
        }
    }
}

bool IsDigitOrPoint(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

bool IsSlot(QChar c)
{
    return c >= FormulaScanner::SlotChar(0) && c < FormulaScanner::SlotChar(FormulaScanner::MaxSlots);
}

// A number's text stays one token of its own between these neighbours: nothing before it that continues a literal
// or a word, nothing after it that continues its digits.
bool StandsAlone(const QString& text, int index)
{
    // A character before the slot that would join the number's text blocks it. For example, "2S"
    // with S = 0.5 reads "20.5", a single number the slot could not reproduce. An ASCII letter or
    // '_' would make the number part of a word.
    if (index > 0) {
        const QChar before = text.at(index - 1);
        if (IsDigitOrPoint(before) || IsSlot(before) || before == QLatin1Char('_') ||
            (before.unicode() < 128 && before.isLetter()))
            return false;
    }
    if (index + 1 < text.size()) {
        const QChar after = text.at(index + 1);
        if (IsDigitOrPoint(after) || IsSlot(after))
            return false;
    }
    return true;
}

} // namespace

PreparedFormula PrepareFormula(const QString& typed, int from, int to,
                               const QVector<QPair<QString, double>>& quantities, bool dropPercent)
{
    QStringList names;
    for (const auto& quantity : quantities)
        names << quantity.first;
    PreparedFormula prepared;
    Substitute(
        typed, from, to, names, dropPercent,
        [&](int k, int position) {
            // Every character of the number maps to the position where the name began, so an error
            // inside the number points at the name.
            const QString number = PlainNumberText(quantities.at(k).second);
            prepared.text += number;
            for (qsizetype n = 0; n < number.size(); ++n)
                prepared.origin.append(position);
        },
        [&](QChar c, int position) {
            prepared.text += c;
            prepared.origin.append(position);
        });
    return prepared;
}

std::optional<double> TextRoundTripCache::Of(double value)
{
    // Entries are keyed by the bit pattern, not by ==, so 0.0 and -0.0 stay apart and a NaN can be
    // found again.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (const Entry& entry : m_entries) {
        if (entry.used && entry.bits == bits)
            return entry.number;
    }
    // A miss computes the round trip, which may be nothing; that nothing is cached too, and in
    // Evaluate it sends the formula through the text.
    const std::optional<double> number = FifteenDigitNumber(value);
    Remember(value, number);
    // Its own fifteen digits are the number again: it is what goes into the next formula.
    if (number && *number != value)
        Remember(*number, number);
    return number;
}

void TextRoundTripCache::Remember(double value, std::optional<double> number)
{
    // The entries form a ring of four: m_next cycles 0, 1, 2, 3, so a fifth remembered value
    // overwrites the oldest. One miss in Of can take two entries.
    Entry& entry = m_entries[m_next];
    m_next = (m_next + 1) % 4;
    std::memcpy(&entry.bits, &value, sizeof entry.bits);
    entry.number = number;
    entry.used = true;
}

SubstitutedFormula::SubstitutedFormula(UiServices& services, const QString& typed, int from, int to,
                                       const QStringList& names, bool dropPercent, TextRoundTripCache* roundTrips)
    : m_services(services), m_roundTrips(roundTrips ? *roundTrips : m_ownRoundTrips), m_typed(typed), m_from(from),
      m_to(to), m_names(names), m_dropPercent(dropPercent), m_parser(services)
{
    m_parser.ThrowScanErrors(true);
    // Too many names for the slots, or a slot character already in the typed text, leaves
    // m_compiled false, so every Evaluate goes through the text.
    if (names.size() > FormulaScanner::MaxSlots || std::any_of(typed.cbegin(), typed.cend(), IsSlot))
        return;
    QString slotted;
    Substitute(
        typed, from, to, names, dropPercent,
        [&](int k, int) {
            slotted += FormulaScanner::SlotChar(k);
            m_usedSlots |= 1u << k;
        },
        [&](QChar c, int) { slotted += c; });
    for (int i = 0; i < slotted.size(); ++i) {
        if (!IsSlot(slotted.at(i)))
            continue;
        if (!StandsAlone(slotted, i))
            return;
    }
    m_parser.EnableSlots(static_cast<int>(names.size()));
    try {
        m_parser.SetExpression(slotted);
        m_parser.Compile();
        m_compiled = true;
        // Only a successful compile reaches here; a failed one leaves m_compiled false, and the
        // text path later reports the error with its typed position.
        NoteNegatedSlots(m_parser.Root());
    } catch (const FormulaError&) {
    } catch (const SilentAbort&) {
    }
    m_parser.EnableSlots(0);
}

// A slot the scanner read with a signing '-' before it takes no negative number: the text would read "--0.5".
void SubstitutedFormula::NoteNegatedSlots(const SyntaxNode* node)
{
    if (node->op == TokenKind::Slot && node->negated)
        m_negatedSlots |= 1u << node->slot;
    for (const SyntaxNode* child : node->children)
        NoteNegatedSlots(child);
}

PreparedFormula SubstitutedFormula::Prepare(const double* values) const
{
    QVector<QPair<QString, double>> quantities;
    for (int k = 0; k < m_names.size(); ++k)
        quantities.append({m_names.at(k), values[k]});
    return PrepareFormula(m_typed, m_from, m_to, quantities, m_dropPercent);
}

FormulaValue SubstitutedFormula::Evaluate(const double* values)
{
    if (!m_compiled)
        return EvaluateText(values, m_services);
    for (int k = 0; k < m_names.size(); ++k) {
        if (!(m_usedSlots & (1u << k)))
            continue;
        // The slot gets the number the value's text would read as, so both paths compute with the
        // same number.
        const std::optional<double> back = m_roundTrips.Of(values[k]);
        // A negative number right after a signing '-' would be read quite differently ("--0.5").
        if (!back || (*back < 0 && (m_negatedSlots & (1u << k))))
            return EvaluateText(values, m_services);
        m_slots[k] = *back;
    }
    m_parser.SetSlotValues(m_slots);
    try {
        return m_parser.Execute();
    } catch (const FormulaError&) {
        // The same tree fails the same way through the text, which gives the failure its place; the messages it
        // shows on the way were shown already.
        return EvaluateText(values, m_muted);
    }
}

FormulaValue SubstitutedFormula::EvaluateText(const double* values)
{
    return EvaluateText(values, m_services);
}

// Each call parses the substituted text afresh with its own parser, then maps a parser error's
// position through origin to the typed text. A SilentAbort becomes a FormulaFailure with an empty
// message and reason.
FormulaValue SubstitutedFormula::EvaluateText(const double* values, UiServices& services)
{
    const PreparedFormula prepared = Prepare(values);
    FormulaParser parser(services);
    parser.ThrowScanErrors(true);
    try {
        parser.SetExpression(prepared.text);
        parser.Compile();
        return parser.Execute();
    } catch (const FormulaError& error) {
        throw FormulaFailure{error.Message(), prepared.TypedPosition(error.Position()), error.Reason()};
    } catch (const SilentAbort&) {
        throw FormulaFailure{};
    }
}

QString FormulaFailureMessage(ExperimentRecord::Field field, const QString& typed, int typedPosition,
                              const QString& reason)
{
    QString label;
    // Any field not listed falls under the additional-condition label, which adds its own colon,
    // ": " in English.
    switch (field) {
    case ExperimentRecord::ThresholdFormula:
        label = Translate(QStringLiteral("阈值公式："));
        break;
    case ExperimentRecord::NegativeJudgment:
        label = Translate(QStringLiteral("阴性判断："));
        break;
    case ExperimentRecord::PositiveJudgment:
        label = Translate(QStringLiteral("阳性判断："));
        break;
    case ExperimentRecord::Reference1:
        label = Translate(QStringLiteral("参考1："));
        break;
    case ExperimentRecord::Reference2:
        label = Translate(QStringLiteral("参考2："));
        break;
    default:
        label = Translate(QStringLiteral("附加条件")) + (IsEnglish() ? QStringLiteral(": ") : QStringLiteral("："));
        break;
    }
    QString message = label.trimmed() + (IsEnglish() ? QStringLiteral(" ") : QString()) + Translate(reason);
    // A position of 0 is unknown, so the bracketed place is left out.
    if (typedPosition > 0)
        message += Translate(QStringLiteral("（在“%1”的第%2个字符附近）")).arg(typed).arg(typedPosition);
    return message;
}
