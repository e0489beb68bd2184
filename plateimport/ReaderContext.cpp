/*
 * Reads the header lines of a reader's export one at a time and keeps what they say about the
 * blocks that follow: the plate name, the measurement mode, and the wavelengths or filter pair.
 * Take treats the first cell as a key and updates that state, and a SoftMax "Plate:" line resets
 * all of it. Current folds the state into the identity of a newly found block, so each header line
 * must be taken before the block below it is identified.
 */
#include "plateimport/ReaderContext.h"

#include "plateimport/BlockTexts.h"
#include "plateimport/PlateSearchParts.h"

#include <QRegularExpression>

namespace {

// A header line holds a few words and values; a line with this many readings is data.
constexpr int kMaxHeaderReadings = 6;
constexpr int kMaxPlateNameLength = 40;

// Keys are compared in this form: "Plate Number:" becomes "plate number", with trailing colons and
// surrounding blanks gone.
QString Lower(QStringView text)
{
    QString lower = text.trimmed().toString().toLower();
    while (lower.endsWith(u':'))
        lower.chop(1);
    return lower.trimmed();
}

// The non-empty cells of a line, trimmed.
QStringList Words(const PlateLine& line)
{
    QStringList words;
    for (int i = std::max(line.first, 0); i <= line.last; ++i)
        if (line.cells[i].kind != CellKind::Empty)
            words << line.cells[i].text.toString();
    return words;
}

bool IsWavelength(int nm)
{
    return nm >= 230 && nm <= 1000;
}

// Every wavelength a text names as a whole number: "450 630", "450nm, 630nm".
QStringList WavelengthsIn(const QString& text)
{
    // Matches a run of three or four digits that touches no other digit or dot, so "450.5" and
    // "12345" yield nothing, while "450nm, 630nm" yields "450 nm" and "630 nm".
    static const QRegularExpression number(QStringLiteral(R"((?<![\d.])(\d{3,4})(?![\d.]))"));
    QStringList found;
    auto matches = number.globalMatch(text);
    while (matches.hasNext()) {
        const int nm = matches.next().captured(1).toInt();
        if (IsWavelength(nm))
            found << QString::number(nm) + QStringLiteral(" nm");
    }
    return found;
}

// Fluorescence is tested first, so a text naming both fluorescence and absorbance counts as
// fluorescence.
std::optional<BlockKind> ModeNamedBy(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("fluor")) || lower.contains(QLatin1String("timeresolved")) ||
        lower.contains(QLatin1String("time resolved")) || lower.contains(u"荧光"))
        return BlockKind::Fluorescence;
    if (lower.contains(QLatin1String("lumin")) || lower.contains(u"发光"))
        return BlockKind::Luminescence;
    if (lower.contains(QLatin1String("absorb")) || lower.contains(QLatin1String("photometric")) ||
        lower.contains(u"吸光"))
        return BlockKind::Absorbance;
    return std::nullopt;
}

} // namespace

bool ReaderContext::Take(const PlateLine& line)
{
    if (line.IsEmpty() || line.wells > 0)
        return false;
    QStringList words = Words(line);
    // SoftMax's plate line holds many numbers of its own (version, counts, wavelengths).
    if (words.front() == QLatin1String("Plate:")) {
        TakeSoftMaxPlate(line);
        return true;
    }
    // This test comes after the "Plate:" test because that line carries many numbers of its own;
    // any other line with more than six readings is data.
    if (line.readings > kMaxHeaderReadings)
        return false;
    // "ID1: Plate02" in one cell is a key and its value.
    if (words.size() == 1 && words.front().contains(u':'))
        words = QStringList{words.front().section(u':', 0, 0), words.front().section(u':', 1).trimmed()};
    const QString key = Lower(words.front());
    const QString value = words.size() > 1 ? words[1] : QString();
    // An end marker clears the wavelengths and the reduced flags so they do not attach to the next
    // section's blocks; plate and mode are kept.
    if (key == QLatin1String("~end") || key.startsWith(QLatin1String("##blocks"))) {
        m_wavelengths.clear();
        m_reducedBeside = m_reducedOnly = false;
        return true;
    }
    static const QRegularExpression plateAlone(QStringLiteral(R"(^plate\s*\d+$)"));
    if (words.size() == 1 && plateAlone.match(key).hasMatch()) {
        m_plate = words.front().trimmed();
        return true;
    }
    static const QStringList plateKeys = {QStringLiteral("plate"),    QStringLiteral("plate number"),
                                          QStringLiteral("plate no"), QStringLiteral("plate no."),
                                          QStringLiteral("plate id"), QStringLiteral("plate name"),
                                          QStringLiteral("id1"),      QStringLiteral("plate barcode")};
    // Tecan's "Plate" line names the plate's type ("[GRE96ft] …"), not the plate.
    if (plateKeys.contains(key) && !value.isEmpty() && !value.contains(u'[') && value.size() <= kMaxPlateNameLength &&
        words.size() <= 3) {
        m_plate = value;
        return true;
    }
    // A mode key whose value names no known mode returns false, so the line is not treated as a
    // header.
    if (key == QLatin1String("read") || key == QLatin1String("mode") || key == QLatin1String("read mode") ||
        key == QLatin1String("measurement mode") || key == QLatin1String("measurement type")) {
        if (const auto mode = ModeNamedBy(value)) {
            m_mode = *mode;
            m_wavelengths.clear();
            return true;
        }
        return false;
    }
    if (key.startsWith(QLatin1String("photometric")) || key.startsWith(QLatin1String("fluorometric")) ||
        key.startsWith(QLatin1String("luminometric"))) {
        m_mode = key.startsWith(u'p')   ? BlockKind::Absorbance
                 : key.startsWith(u'f') ? BlockKind::Fluorescence
                                        : BlockKind::Luminescence;
        m_wavelengths.clear();
        return true;
    }
    if (key.startsWith(QLatin1String("chromatic"))) {
        static const QRegularExpression number(QStringLiteral(R"(\d+)"));
        const QRegularExpressionMatch match = number.match(words.join(u' '));
        // Only the first number counts: "Chromatic: 2" gives "chromatic 2". A chromatic line
        // without a number clears it, and either way the line is a header.
        m_chromatic = match.hasMatch() ? QStringLiteral("chromatic ") + match.captured() : QString();
        return true;
    }
    const QString all = words.join(u' ');
    // Only the first wavelength named is kept, without its " nm": "Excitation: 485 nm" stores
    // "485". Any such line sets fluorescence, even if it names no wavelength.
    if (key.contains(QLatin1String("excitation")) || key.contains(QLatin1String("emission"))) {
        m_mode = BlockKind::Fluorescence;
        const QStringList found = WavelengthsIn(all);
        if (!found.isEmpty())
            (key.contains(QLatin1String("excitation")) ? m_excitation : m_emission) = found.front().chopped(3);
        return true;
    }
    // A line naming a wavelength replaces the whole list, so "Wavelengths: 450, 630" gives two
    // entries, and Current then leaves the block's wavelength empty. A line naming none is not a
    // header.
    if (key.contains(QLatin1String("wavelength")) || key.contains(u"波长")) {
        const QStringList found = WavelengthsIn(all);
        if (!found.isEmpty()) {
            m_wavelengths = found;
            return true;
        }
        return false;
    }
    if (all.contains(QLatin1String("values are displayed as OD"), Qt::CaseInsensitive)) {
        m_mode = BlockKind::Absorbance;
        return true;
    }
    if (words.size() == 1 && (key == QLatin1String("fluorescence (fi)") || key == QLatin1String("luminescence") ||
                              key == QLatin1String("absorbance"))) {
        m_mode = *ModeNamedBy(key);
        return true;
    }
    // A temperature reading beside the data names no block.
    return line.readings <= 1 && IsTemperatureNote(all);
}

void ReaderContext::TakeSoftMaxPlate(const PlateLine& line)
{
    const QStringList words = Words(line);
    m_plate = words.size() > 1 ? words[1].left(kMaxPlateNameLength) : QString();
    m_wavelengths.clear();
    m_chromatic.clear();
    m_excitation.clear();
    m_emission.clear();
    m_mode = BlockKind::Absorbance;
    m_raw = m_reducedBeside = m_reducedOnly = false;
    for (int i = 2; i < words.size(); ++i) {
        const QString word = words[i];
        // A long cell that happens to contain a mode word is not taken as a mode.
        if (const auto mode = ModeNamedBy(word); mode && word.size() <= 20)
            m_mode = *mode;
        else if (word == QLatin1String("Raw"))
            m_raw = true;
        else if (word == QLatin1String("Reduced"))
            m_reducedOnly = true;
        else if (word == QLatin1String("Both"))
            m_raw = m_reducedBeside = true;
        else if (m_wavelengths.isEmpty() && i > 2 && word.contains(u' ') == false && i + 1 < words.size()) {
            // The count of wavelengths, then the wavelengths in one cell: "2", "450 630".
            bool isCount = false;
            // The wavelengths are taken only when the count matches both the wavelengths found and
            // the words in the next cell: "2" then "450 630" gives two and skips that cell, while
            // "2" then "450 abc" gives nothing.
            const int count = word.toInt(&isCount);
            const QStringList listed = WavelengthsIn(words[i + 1]);
            if (isCount && count >= 1 && count <= 6 && listed.size() == count &&
                words[i + 1].split(u' ', Qt::SkipEmptyParts).size() == count) {
                m_wavelengths = listed;
                ++i;
            }
        }
    }
}

BlockIdentity ReaderContext::Current() const
{
    BlockIdentity identity;
    identity.plate = m_plate;
    // A fluorescence block needs both filters to get a pair such as "485/530". Otherwise a single
    // listed wavelength is used; with none listed, the chromatic name is used; several listed side
    // by side leave the wavelength empty.
    if (m_mode == BlockKind::Fluorescence && !m_excitation.isEmpty() && !m_emission.isEmpty())
        identity.wavelength = m_excitation + u'/' + m_emission;
    else if (m_wavelengths.size() == 1)
        identity.wavelength = m_wavelengths.front();
    else if (m_wavelengths.isEmpty())
        identity.wavelength = m_chromatic;
    // Modes other than absorbance pass through unchanged. For absorbance, reduced-only wins over
    // raw.
    if (m_mode != BlockKind::Absorbance)
        identity.kind = m_mode;
    else
        identity.kind = m_reducedOnly ? BlockKind::Reduced : m_raw ? BlockKind::RawAbsorbance : BlockKind::Absorbance;
    return identity;
}
