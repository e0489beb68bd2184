/*
 * Gives each imported plate reading a readable name and finds a reading from what a user types.
 * SettleIdentity refines a reading's kind and wavelength from its title; NameOf joins plate, read,
 * wavelength, kind and title with " · "; NameBlocks makes the names unique; and FindBlock matches
 * a typed number or words against the names NameBlocks set.
 */
#include "plateimport/BlockNames.h"

#include "lang/Language.h"
#include "plateimport/BlockTexts.h"
#include "plateimport/PlateSearchParts.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QString kSeparator = QStringLiteral(" · ");

QString ReadText(const PlateReading& plate)
{
    return plate.readTime.isEmpty() ? Translate(u"第 %1 次读数").arg(plate.read)
                                    : Translate(u"第 %1 次读数（%2）").arg(plate.read).arg(plate.readTime);
}

QString NameOf(const PlateReading& plate)
{
    const BlockIdentity& identity = plate.identity;
    QStringList parts;
    if (!identity.plate.isEmpty())
        parts << identity.plate;
    if (plate.read > 0)
        parts << ReadText(plate);
    if (!identity.wavelength.isEmpty())
        parts << identity.wavelength;
    const QString kind = KindWords(identity.kind);
    if (!kind.isEmpty())
        parts << kind;
    // The file's own words say more than the plate's name alone ("Sample 1", "Blank 450" with no wavelength known).
    const int said = static_cast<int>(parts.size()) - (identity.plate.isEmpty() ? 0 : 1);
    const QString title = plate.title.trimmed();
    // The title is added when nothing beyond the plate name was said, or when no wavelength is
    // known and the kind is not absorbance, unless the same text is already a part.
    if (!title.isEmpty() && (said == 0 || (identity.wavelength.isEmpty() && !IsAbsorbance(identity.kind))) &&
        !parts.contains(title))
        parts << title;
    // groupLine counts from zero and is shown counting from one.
    if (parts.isEmpty() && plate.groupLine > 0)
        parts << Translate(u"每行的第 %1 行").arg(plate.groupLine + 1);
    return parts.join(kSeparator);
}

} // namespace

// First asks WavelengthIn; otherwise takes 3 or 4 digits not followed by more digits, a decimal
// mark, or a time, percent or degree unit, and keeps them only within 230–1000: "OD600" gives "600
// nm", "Blank 450" gives "450 nm", "Read 1200" and "450 ms" give nothing.
QString WavelengthNamedBy(const QString& text)
{
    QString wavelength = WavelengthIn(text);
    if (!wavelength.isEmpty())
        return wavelength;
    // "OD600", "A450", "@ 450", "(450)", "1:450", or a whole number standing as a word of its own ("Blank 450").
    static const QRegularExpression named(
        QStringLiteral(R"((?:\bod|\ba|@|\(|:|\s|^)\s*(\d{3,4})(?![\d.,]|\s*(?:ms|s|%|°)))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = named.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    const int nm = match.captured(1).toInt();
    return nm >= 230 && nm <= 1000 ? QString::number(nm) + QStringLiteral(" nm") : QString();
}

// A kind named in the title replaces the header's kind, except that an absorbance kind cannot
// override a fluorescence or luminescence header; a fluorescence filter pair in the title always
// wins, a plain wavelength only fills a missing one, and for other kinds any wavelength in the
// title replaces the header's.
void SettleIdentity(PlateReading& plate)
{
    BlockIdentity& identity = plate.identity;
    const QString& words = plate.title;
    const std::optional<BlockKind> named = KindNamedBy(words);
    const bool headerMode = identity.kind == BlockKind::Fluorescence || identity.kind == BlockKind::Luminescence;
    if (named && (!headerMode || !IsAbsorbance(*named)))
        identity.kind = *named;
    // A filter pair the header gave stays; a block's own wavelength wins over the header's list.
    if (identity.kind == BlockKind::Fluorescence) {
        if (const QString pair = FilterPairIn(words); !pair.isEmpty())
            identity.wavelength = pair;
        else if (identity.wavelength.isEmpty())
            identity.wavelength = WavelengthNamedBy(words);
    } else if (const QString nm = WavelengthNamedBy(words); !nm.isEmpty()) {
        identity.wavelength = nm;
    }
}

void NameBlocks(QVector<PlateReading>& plates)
{
    QHash<QString, int> uses;
    for (PlateReading& plate : plates) {
        plate.name = NameOf(plate);
        ++uses[plate.name];
    }
    QHash<QString, int> placed;
    for (PlateReading& plate : plates) {
        if (uses.value(plate.name) < 2)
            continue;
        const QString placedName =
            (plate.name.isEmpty() ? QString() : plate.name + kSeparator) + Translate(u"第 %1 行起").arg(plate.line);
        plate.name = placedName;
        ++placed[placedName];
    }
    QHash<QString, int> numbered;
    for (PlateReading& plate : plates) {
        if (placed.value(plate.name) < 2)
            continue;
        plate.name += QStringLiteral(" #") + QString::number(++numbered[plate.name]);
    }
}

// A whole number is a 1-based index, and out of range it finds nothing, leaving candidates empty.
// Otherwise the first case-insensitive exact name wins; failing that, candidates lists every
// reading whose name words the typed words all begin, and only a single candidate is returned.
std::optional<int> FindBlock(const QVector<PlateReading>& plates, const QString& text, QVector<int>& candidates)
{
    candidates.clear();
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    if (isNumber) {
        if (number >= 1 && number <= plates.size())
            return number - 1;
        return std::nullopt;
    }
    static const QRegularExpression separators(QStringLiteral(R"([\s·,;:()（）]+)"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    for (int i = 0; i < plates.size(); ++i) {
        const QString& name = plates[i].name;
        // The exact name settles it even where it is part of a longer one.
        if (QString::compare(name, text.trimmed(), Qt::CaseInsensitive) == 0) {
            candidates = {i};
            return i;
        }
        // Each word begins a word of the name, and a number is whole: neither "2" nor "Plate1" picks "Plate12".
        const QStringList nameWords = name.split(separators, Qt::SkipEmptyParts);
        bool all = true;
        for (const QString& word : words) {
            bool found = false;
            for (const QString& nameWord : nameWords)
                found =
                    found ||
                    (nameWord.startsWith(word, Qt::CaseInsensitive) &&
                     (nameWord.size() == word.size() || !word.back().isDigit() || !nameWord[word.size()].isDigit()));
            all = all && found;
        }
        if (all)
            candidates << i;
    }
    if (candidates.size() == 1)
        return candidates.front();
    return std::nullopt;
}
