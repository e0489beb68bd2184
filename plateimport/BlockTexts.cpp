/*
 * Sorts the words of a block's title, label or column header into a BlockKind by testing them
 * against an ordered list of case-insensitive regular expressions, one per kind. KindNamedBy
 * returns the first kind whose pattern matches, so the order of kPatterns settles every tie, and
 * IsTemperatureNote is built on it. FilterPairIn reads an excitation and emission pair on its own,
 * and KindWords gives the translated words each kind is shown with.
 */
#include "plateimport/BlockTexts.h"

#include "lang/Language.h"

#include <QRegularExpression>

namespace {

// One entry of the ordered table: a kind and its pattern source, kept as UTF-8 because several
// patterns hold non-Latin characters.
struct KindPattern
{
    BlockKind kind;
    const char* pattern;
};

// Checked in this order: a text naming both a correction and a wavelength ("Blank 450") is the correction, one naming
// a computed quantity of absorbances ("Conc 450") the quantity.
const KindPattern kPatterns[] = {
    {BlockKind::Temperature, R"(\btemp|°\s*c\b|℃|^t\s*\[)"},
    {BlockKind::Time, R"(\btime\b|\[m?s\]|\(m?s\)|\bms\b|时间)"},
    {BlockKind::Layout, R"(\blayout\b|\bwell\s*types?\b|\bsample\s*(id|name)s?\b|\bcontents?\b|\bgroups?\b|布局)"},
    {BlockKind::Luminescence, R"(lumin|\brlu\b|\blum\b|发光)"},
    {BlockKind::Fluorescence,
     R"(fluor|\brfu\b|\bfi\b|excitation|emission|\bex\s*\d|\bem\s*\d|\btrf\b|\bfp\b|polari[sz]ation|荧光)"},
    {BlockKind::Computed,
     R"(\bconc|dilution|\bfactor\b|\bratio\b|\bmean\b|\baverage\b|\bstd\b|\bsd\b|\bcv\b|\btit(er|re)|\bcalc|)"
     R"(\bcount\b|\bs/p\b|\bs/n\b|\bscore\b|\blog\b|浓度|稀释)"},
    {BlockKind::Index, R"(^(plate|repeat|cycle|kinetic cycle|read|well|barcode|plate\s*(number|no\.?|id))$)"},
    {BlockKind::BlankCorrected, R"(blank|corrected|background|\bbkg\b|normali[sz]ed|空白)"},
    {BlockKind::Reduced, R"(reduced|delta|Δ|\bdiff|\b\d{3}\s*-\s*\d{3}\b)"},
    {BlockKind::RawAbsorbance, R"(\braw\b|原始)"},
    {BlockKind::Absorbance, R"(absorb|\bod\d*\b|\babs\b|\ba\d{3}\b|\b\d{3}\s*nm\b|wavelength|^\d{3}$|吸光)"},
};

} // namespace

std::optional<BlockKind> KindNamedBy(const QString& text)
{
    // Compiled once, on the first call, in kPatterns order, with every pattern made
    // case-insensitive so "RFU" and "rfu" match alike.
    static const std::vector<std::pair<BlockKind, QRegularExpression>> expressions = [] {
        std::vector<std::pair<BlockKind, QRegularExpression>> list;
        for (const KindPattern& pattern : kPatterns)
            list.emplace_back(pattern.kind, QRegularExpression(QString::fromUtf8(pattern.pattern),
                                                               QRegularExpression::CaseInsensitiveOption));
        return list;
    }();
    const QString trimmed = text.trimmed();
    // Text of only blanks names no kind, whatever the patterns would say.
    if (trimmed.isEmpty())
        return std::nullopt;
    // The first match wins: "Blank 450 nm" fits BlankCorrected and also Absorbance through "450
    // nm", and comes back as BlankCorrected because that pattern is tested first. Index needs the
    // whole text, so only a bare "Plate" or "Cycle" is an index column.
    for (const auto& [kind, expression] : expressions)
        if (expression.match(trimmed).hasMatch())
            return kind;
    return std::nullopt;
}

QString FilterPairIn(const QString& text)
{
    // Two three-digit numbers joined by "/", "-", "," or a word starting "em", with an optional
    // "/nn" bandwidth after the first: "485/20/530" gives "485/530", and "Ex 485 Em 530" gives the
    // same. Only the first pair in the text is returned.
    static const QRegularExpression pair(
        QStringLiteral(R"(\b(\d{3})\s*(?:/\d{1,2})?\s*(?:/|-|,|em\w*\s*:?)\s*(\d{3})\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pair.match(text);
    return match.hasMatch() ? match.captured(1) + u'/' + match.captured(2) : QString();
}

bool IsTemperatureNote(const QString& text)
{
    // Temperature is tested first, so a text that names it is a note even if it also names a
    // wavelength.
    return KindNamedBy(text) == BlockKind::Temperature;
}

QString KindWords(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Absorbance:
        break;
    case BlockKind::RawAbsorbance:
        return Translate(u"原始");
    case BlockKind::BlankCorrected:
        return Translate(u"扣空白");
    case BlockKind::Reduced:
        return Translate(u"软件换算");
    case BlockKind::Computed:
        return Translate(u"计算所得");
    case BlockKind::Fluorescence:
        return Translate(u"荧光");
    case BlockKind::Luminescence:
        return Translate(u"发光");
    case BlockKind::Time:
        return Translate(u"读数时间");
    case BlockKind::Temperature:
        return Translate(u"温度读数");
    case BlockKind::Layout:
        return Translate(u"布局");
    case BlockKind::Index:
        return Translate(u"编号列");
    }
    // Plain absorbance breaks out of the switch and, like any value outside the enumerators, gets
    // an empty string.
    return QString();
}
