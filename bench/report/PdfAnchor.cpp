// The floor under a whole-process report: a bare Qt program that writes a one-page PDF holding one line of text in
// the report's font with Qt's own PDF writer. It takes the report tool's arguments, so that bench_report_runs can
// time it alternating with the tool:
//   bench_pdf_anchor report FILE.ezz --pdf OUT.pdf
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    const int at = args.indexOf(QStringLiteral("--pdf"));
    if (at < 0 || at + 1 >= args.size())
        return 2;
    QPdfWriter writer(args.at(at + 1));
    writer.setResolution(200);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(16);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 1600, 200), Qt::AlignCenter,
                     QStringLiteral("猪瘟病毒抗体 Test Data Analysis Report"));
    return painter.end() ? 0 : 1;
}
