// How much of a set of hard texts stays text in the report's PDF: each set is drawn as the report draws a cell, the
// PDF is read back with pdftotext, and the characters found are counted per set (spaces aside).
//
//   bench_hostile_text [out.pdf]
#include "report/RenderedReport.h"
#include "report/ReportExport.h"
#include "report/ReportFonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>

namespace {

// One hard text: the name printed beside its count, and the text drawn in a cell.
struct TextSet
{
    const char* name;
    QString text;
};

// The accented letters of Latin-1 and Latin Extended-A: 190 of them.
QString AccentedLatin()
{
    QString letters;
    // 0xC0 to 0x17F spans 192 code points. Skipping the multiplication and division signs, which
    // are not letters, leaves 190.
    for (char32_t c = 0xC0; c <= 0x17F; ++c) {
        if (c != 0xD7 && c != 0xF7)
            letters += QString::fromUcs4(&c, 1);
    }
    return letters;
}

// Each set gets its own report page in this order, so set i is read back from page i + 1.
QVector<TextSet> Sets()
{
    return {
        {"accented Latin", AccentedLatin()},
        {"decomposed accents", QString::fromUtf16(u"Jose\u0301 Mu\u0308ller n\u0303 a\u0328 z\u030C")},
        {"Arabic", QString::fromUtf16(u"مزرعة الأمل للدواجن")},
        {"Hebrew", QString::fromUtf16(u"משק הגליל העליון")},
        {"Korean", QString::fromUtf16(u"돼지 열병 항체 검사")},
        {"Thai", QString::fromUtf16(u"ฟาร์มสุกรเชียงใหม่")},
        {"Devanagari", QString::fromUtf16(u"पशु चिकित्सा प्रयोगशाला")},
        {"emoji", QString::fromUtf16(u"🐖🐄🐔✅")},
        {"Chinese", QString::fromUtf16(u"猪瘟病毒抗体检测")},
    };
}

QHash<char32_t, int> Characters(const QString& text)
{
    QHash<char32_t, int> counts;
    // NFC composition lets "e" followed by U+0301 count as é whether it was drawn decomposed or
    // read back composed.
    for (char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (!QChar::isSpace(c))
            ++counts[c];
    }
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QGuiApplication is made, so the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    EnsureReportFonts();
    const QVector<TextSet> sets = Sets();
    RenderedReport report;
    report.title = QStringLiteral("hostile text");
    for (const TextSet& set : sets) {
        RenderedPage page;
        PageItem item;
        // Each set is drawn in one 190 by 60 cell at 12 points.
        item.rect = QRectF(10, 10, 190, 60);
        item.style.fontPoints = 12;
        item.text = set.text;
        page.items.append(item);
        report.pages.append(page);
    }
    QTemporaryDir dir;
    // Without an argument, the PDF goes into the temporary directory, which is removed with dir
    // when main returns.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("hostile.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(PdfDocument(report)) < 0)
        return 1;
    file.close();

    int found = 0;
    int total = 0;
    for (int i = 0; i < sets.size(); ++i) {
        QProcess reader;
        const QString page = QString::number(i + 1);
        reader.start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-f"), page, QStringLiteral("-l"), page, QStringLiteral("-enc"),
                      QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        // If pdftotext cannot start or runs longer than 30 seconds, the program exits with 1.
        if (!reader.waitForFinished(30000))
            return 1;
        QHash<char32_t, int> read = Characters(QString::fromUtf8(reader.readAllStandardOutput()));
        const QHash<char32_t, int> drawn = Characters(sets[i].text);
        int setTotal = 0;
        int setFound = 0;
        for (auto c = drawn.cbegin(); c != drawn.cend(); ++c) {
            setTotal += c.value();
            // min caps each character at the number drawn. A letter drawn twice and read three
            // times counts 2, and characters read but never drawn count nothing.
            setFound += std::min(c.value(), read.value(c.key()));
        }
        std::printf("%-20s %4d of %4d\n", sets[i].name, setFound, setTotal);
        found += setFound;
        total += setTotal;
    }
    std::printf("%-20s %4d of %4d\n", "all", found, total);
    return 0;
}
