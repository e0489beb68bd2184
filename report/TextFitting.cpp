#include "report/TextFitting.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Shrinking goes in twentieths of the full size: fine enough to fill the box, few enough to stay quick.
constexpr int kShrinkSteps = 20;

QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// One line always fits the height: the report's cells are as tall as their text's ink, not its line box.
bool FitsOnOneLine(const QString& line, const QFont& font, const QSizeF& box, QPaintDevice* device)
{
    return QFontMetricsF(font, device).horizontalAdvance(line) <= box.width();
}

// How many lines fit the height: the lines stand one line pitch apart, and the last needs only the height of its
// ink (a CJK character with a descender), not its whole line box.
int LinesThatFit(const QFontMetricsF& metrics, double height)
{
    const double ink = metrics.tightBoundingRect(QStringLiteral("\u56FDAg")).height();
    return std::max(1, 1 + static_cast<int>(std::floor((height - ink) / metrics.height())));
}

QFont Scaled(const QFont& font, double scale)
{
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * scale);
    return scaled;
}

// Breaks text into the lines that fit the box; the last line that fits is cut short with "…" when more follows.
FittedText Wrapped(const QString& text, const QFont& font, const QSizeF& box, QPaintDevice* device)
{
    QString laidOut = text;
    laidOut.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(laidOut, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        lines << laidOut.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (QString& line : lines) {
        while (!line.isEmpty() && (line.back() == QChar::LineSeparator || line.back().isSpace()))
            line.chop(1);
    }

    const QFontMetricsF metrics(font, device);
    const int room = LinesThatFit(metrics, box.height());
    FittedText fitted{font, QString(), false};
    if (lines.size() > room) {
        const QString rest = lines.mid(room - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, room - 1);
        const QString last = metrics.elidedText(rest, Qt::ElideRight, box.width());
        lines << last;
        fitted.shortened = last != rest;
    }
    fitted.text = lines.join(QLatin1Char('\n'));
    return fitted;
}

// What fitting depends on; the device counts by its resolution only.
struct FitKey
{
    QString text;
    QFont font;
    QSizeF box;
    TextFit fit;
    double floorScale;
    int dpiX;
    int dpiY;

    bool operator==(const FitKey& other) const
    {
        return text == other.text && box == other.box && fit == other.fit && floorScale == other.floorScale &&
               dpiX == other.dpiX && dpiY == other.dpiY && font == other.font;
    }
};

size_t qHash(const FitKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.box.width(), key.box.height(), static_cast<int>(key.fit),
                      key.floorScale, key.dpiX, key.dpiY);
}

} // namespace

FittedText FitTextOnce(const QString& text, const QFont& font, const QSizeF& box, TextFit fit, double floorScale,
                       QPaintDevice* device)
{
    if (fit == TextFit::Wrap)
        return Wrapped(text, font, box, device);

    const QString line = OneLine(text);
    const double floor = std::clamp(floorScale, 0.05, 1.0);
    for (int step = 0;; ++step) {
        const double scale = std::max(floor, 1.0 - static_cast<double>(step) / kShrinkSteps);
        const QFont candidate = Scaled(font, scale);
        if (FitsOnOneLine(line, candidate, box, device))
            return {candidate, line, false};
        if (scale == floor)
            break;
    }
    const QFont floorFont = Scaled(font, floor);
    if (fit == TextFit::ShrinkThenWrap)
        return Wrapped(text, floorFont, box, device);
    const QString cut = QFontMetricsF(floorFont, device).elidedText(line, Qt::ElideRight, box.width());
    return {floorFont, cut, cut != line};
}

FittedText FitText(const QString& text, const QFont& font, const QSizeF& box, TextFit fit, double floorScale,
                   QPaintDevice* device)
{
    // Reports repeat most of their texts (captions, heads, signs, common values) report after report: each is
    // measured once per process. The store is emptied when it grows large, so memory stays bounded.
    constexpr int kMaxRemembered = 20000;
    // The screen's resolution can change under a window; only a device's stays.
    if (!device)
        return FitTextOnce(text, font, box, fit, floorScale, device);
    static std::mutex mutex;
    static QHash<FitKey, FittedText> remembered;
    FitKey key{text, font, box, fit, floorScale, device->logicalDpiX(), device->logicalDpiY()};
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = remembered.constFind(key);
        if (found != remembered.constEnd())
            return *found;
    }
    const FittedText fitted = FitTextOnce(text, font, box, fit, floorScale, device);
    std::lock_guard<std::mutex> lock(mutex);
    if (remembered.size() >= kMaxRemembered)
        remembered.clear();
    remembered.insert(std::move(key), fitted);
    return fitted;
}
