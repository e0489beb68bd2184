// The worst files a plate import can be handed: text files just under the size cap built to cost the most per byte,
// and small workbooks that inflate or nest without end. Each file is read by a fresh process (this program with
// --read FILE), so every figure is that of one import on its own: wall and processor time (medians of the runs) and
// peak resident memory, beside those of a process that reads a one-plate file. On a shared machine the processor
// time is the figure to compare.
//
//   bench_plateimport_hostile [--runs N] [--keep DIR]
#include "PlateFixtures.h"
#include "XlsxBuilder.h"

#include "plateimport/PlateFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kCap = kMaxPlateFileSize;
// Sixteen bytes below kMaxPlateFileSize, so the text files stay just under the cap.
constexpr qint64 kJustUnder = kCap - 16;

// Appends whole copies of unit while the next copy still fits, so the result never exceeds size
// and falls short of it by less than one unit. For example, "1;1\n" with size 10 gives two copies,
// 8 bytes. A unit longer than size gives an empty array.
QByteArray Repeat(const QByteArray& unit, qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() + unit.size() <= size)
        bytes += unit;
    return bytes;
}

QByteArray LabelledPlate()
{
    return FixturePlateText({FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point}).toUtf8();
}

// Joins the fixture lines with CRLF, with no break after the last line.
QByteArray Family(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

QByteArray WellColumns(qint64 size)
{
    QByteArray header = "Time";
    for (char row = 'A'; row <= 'H'; ++row)
        for (int col = 1; col <= 12; ++col)
            header += '\t' + QByteArray(1, row) + QByteArray::number(col);
    return header + "\n" + Repeat("0:00:10" + QByteArray("\t0.123").repeated(96) + "\n", size - header.size() - 1);
}

QByteArray Sheet(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           body + "</sheetData></worksheet>";
}

// A zip holding a workbook part that names one sheet, plus the sheet itself. The shared-strings
// part is added only when shared is not empty.
QByteArray Workbook(const QByteArray& sheet, const QByteArray& shared = QByteArray())
{
    QVector<QPair<QString, QByteArray>> entries{
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
         "<sheet name=\"S\"/></sheets></workbook>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
    if (!shared.isEmpty())
        entries.append({QStringLiteral("xl/sharedStrings.xml"), shared});
    return BuildZip(entries);
}

// make builds the bytes only when main reaches this entry, so only one hostile file is held in
// memory at a time.
struct Hostile
{
    const char* name;
    std::function<QByteArray()> make;
};

// Built once. The first entry is the one-plate baseline the others are compared with, and the
// order here sets each file's hostile-NN number.
const std::vector<Hostile>& Files()
{
    static const std::vector<Hostile> files{
        {"baseline: one plate", [] { return LabelledPlate(); }},
        {"family: SoftMax, 3 wavelengths side by side",
         [] { return Family(FixtureSoftMaxPlate(QStringLiteral("Plate02"), QStringLiteral("450 570 630"), "NaN")); }},
        {"family: Gen5 row groups", [] { return Family(FixtureGen5Groups()); }},
        {"family: BMG chromatic",
         [] {
             return Family(FixtureConcat(
                 {{QStringLiteral("ID1: Plate02"), QStringLiteral("Chromatic: 1"), QStringLiteral("Raw Data (450)")},
                  FixtureTabMatrix(0, QString())}));
         }},
        {"family: Tecan",
         [] {
             return Family(
                 FixtureConcat({{QStringLiteral("Mode\tAbsorbance"), QStringLiteral("Measurement Wavelength\t450\tnm")},
                                FixtureTabMatrix(0)}));
         }},
        {"family: Revvity well list",
         [] {
             QStringList lines{QStringLiteral("Plate\tRepeat\tWell\tType\tTime\tAbsorbance @ 450 (1.0s) (A)")};
             for (int row = 0; row < 8; ++row)
                 for (int col = 0; col < 12; ++col)
                     lines << QStringLiteral("1\t1\t%1%2\tM\t00:00:10.5\t%3")
                                  .arg(QChar(u'A' + row))
                                  .arg(col + 1, 2, 10, QChar(u'0'))
                                  .arg(FixtureOd(row, col));
             return Family(lines);
         }},
        {"text: 16 M of reader header lines",
         [] {
             return Repeat("Plate:\tPlate1\t1.3\tPlateFormat\tEndpoint\tAbsorbance\tRaw\t2\t450 630\n", kJustUnder);
         }},
        {"text: one line of 16 M semicolons", [] { return Repeat(";", kJustUnder); }},
        {"text: 16 M line breaks", [] { return Repeat("\n", kJustUnder); }},
        {"text: 16 M of \"1;1\" lines", [] { return Repeat("1;1\n", kJustUnder); }},
        {"text: 16 M of \"A1;0.1\" lines", [] { return Repeat("A1;0.1\n", kJustUnder); }},
        {"text: 16 M of quoted cells", [] { return Repeat("\"\"\"\",", kJustUnder); }},
        {"text: 16 M of 4,000-cell lines", [] { return Repeat(QByteArray("0.1;").repeated(4000) + "\n", kJustUnder); }},
        {"text: 16 M of plates", [] { return Repeat(LabelledPlate(), kJustUnder); }},
        {"text: 16 M of row letters", [] { return Repeat("A\t1\nB\t2\n", kJustUnder); }},
        {"text: 16 M kinetic, a column per well", [] { return WellColumns(kJustUnder); }},
        {"text: 16 M UTF-16 without mark",
         [] {
             // Half the cap in one-byte characters, which UTF-16 without a byte order mark turns
             // into two bytes each, ending near the cap.
             return EncodeText(QString::fromLatin1(Repeat("A 0.1 0.2\n", kJustUnder / 2)), TextEncoding::Utf16LENoMark);
         }},
        {"text: 16 M GB18030", [] { return Repeat("\xB0\xA1;0,1;0,2;\xC4\xE3\n", kJustUnder); }},
        {"xlsx: 30 M of nested elements", [] { return Workbook(Sheet(Repeat("<a>", 30 * 1024 * 1024))); }},
        {"xlsx: nested inside a cell",
         [] {
             return Workbook(Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                   Repeat("<r>", 30 * 1024 * 1024) + "</t></is></c></row>"));
         }},
        {"xlsx: a sheet that inflates to 64 M", [] { return Workbook(Sheet(Repeat(" ", 64 * 1024 * 1024))); }},
        {"xlsx: 31 M of cells",
         [] {
             QByteArray row = "<row>" + QByteArray("<c><v>0.1</v></c>").repeated(200) + "</row>";
             // Each row is 200 cells of 17 bytes between <row> and </row>, 3,411 bytes in all,
             // repeated up to 31 MiB of sheet text.
             return Workbook(Sheet(Repeat(row, 31 * 1024 * 1024)));
         }},
        {"xlsx: one 30 M text",
         [] {
             return Workbook(Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + Repeat("x", 30 * 1024 * 1024) +
                                   "</t></is></c></row>"));
         }},
        {"xlsx: 31 M of shared strings",
         [] {
             return Workbook(Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                             "<sst>" + Repeat("<si><t>a</t></si>", 31 * 1024 * 1024) + "</sst>");
         }},
    };
    return files;
}

// Child mode: the only output is the problem code and the number of plates, e.g. "0 1", which
// Measure reads from the pipe.
int ReadOne(const QString& path)
{
    const PlateFileContents contents = ReadPlateFile(path);
    std::printf("%d %d\n", static_cast<int>(contents.problem), static_cast<int>(contents.plates.size()));
    return 0;
}

struct Run
{
    // Wall time from just before fork until wait4 returns, so process start and exit are included.
    double seconds = 0;
    double cpuSeconds = 0; // user and system time: what the import costs, whatever else the machine runs
    long maxRssKb = 0;
    // The child's printed line, or "crashed" when it printed nothing.
    QString outcome;
};

// Runs this program with --read on one file and returns its wall time, processor time and peak
// memory, the last two taken from wait4 for that child alone.
Run Measure(const QString& self, const QString& path)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        // The child's stdout goes into the pipe. If execl returns, _exit(127) ends the child
        // without writing anything.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        const QByteArray program = QFile::encodeName(self);
        const QByteArray file = QFile::encodeName(path);
        execl(program.constData(), program.constData(), "--read", file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that read sees end of file once the child is gone, even
    // when the child never printed.
    close(pipeFds[1]);
    // Zeroed and filled with at most 63 bytes, so the text always ends in a null for fromLatin1.
    char buffer[64] = {};
    // One read is enough for ReadOne's short line. It returns 0 when the child ended without
    // output, including buffered printf output that was never flushed before a crash.
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.maxRssKb = usage.ru_maxrss;
    // User plus system time. For example, 1 s 200000 us and 0 s 300000 us give 1 + 0.5 = 1.5 s.
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.outcome = got > 0 ? QString::fromLatin1(buffer).trimmed() : QStringLiteral("crashed");
    return run;
}

// Turns the leading number of an outcome into its name, e.g. "0 1" into "plates (1)" and "3 0"
// into "too large". A number outside the table returns the outcome unchanged.
QString ProblemName(const QString& outcome)
{
    static const char* const names[] = {"plates",   "cannot open", "not regular",    "too large",      "empty",
                                        "not text", "xls",         "bad xlsx",       "xlsx too large", "no such sheet",
                                        "no plate", "other size",  "too many blocks"};
    const QStringList parts = outcome.split(u' ');
    const int problem = parts.value(0).toInt();
    if (problem < 0 || problem >= static_cast<int>(std::size(names)))
        return outcome;
    return QString::fromLatin1(names[problem]) +
           (problem == 0 ? QStringLiteral(" (%1)").arg(parts.value(1)) : QString());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Arguments without the program path; exactly "--read FILE" selects child mode.
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--read"))
        return ReadOne(args[1]);
    int runs = 3;
    QString keep;
    // Reads flags and values in pairs. A runs value that is zero, negative or not a number becomes
    // 1.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QTemporaryDir temporary;
    // Without --keep, the files live in a temporary folder removed at exit. With it, they stay in
    // the given folder, which is created if needed.
    const QString folder = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(folder);
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4 %5  %6\n")
               .arg(QStringLiteral("file"), -40)
               .arg(QStringLiteral("size"), 10)
               .arg(QStringLiteral("wall s"), 7)
               .arg(QStringLiteral("cpu s"), 7)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("outcome"));
    int index = 0;
    for (const Hostile& hostile : Files()) {
        const QByteArray bytes = hostile.make();
        // For example, folder/hostile-00.txt for the baseline, with the xlsx extension for names
        // that start with "xlsx".
        const QString path = QStringLiteral("%1/hostile-%2.%3")
                                 .arg(folder)
                                 .arg(index++, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(hostile.name).startsWith(QLatin1String("xlsx")) ? "xlsx" : "txt");
        QFile file(path);
        // A file that cannot be written in full ends the program with 1, skipping every file after
        // it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        std::vector<Run> measured;
        for (int r = 0; r < runs; ++r)
            measured.push_back(Measure(QCoreApplication::applicationFilePath(), path));
        // Sorted by wall time. Index size / 2 is the middle run, e.g. 1 of 3, or the upper of the
        // two middle runs when the count is even.
        std::sort(measured.begin(), measured.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
        // Peak memory is the highest of all runs, not the median.
        long peak = 0;
        for (const Run& run : measured)
            peak = std::max(peak, run.maxRssKb);
        const Run& median = measured[measured.size() / 2];
        // Processor times are sorted on their own, so their median may come from a different run
        // than the wall-time median.
        std::vector<double> cpu;
        for (const Run& run : measured)
            cpu.push_back(run.cpuSeconds);
        std::sort(cpu.begin(), cpu.end());
        // The row shows the wall time and outcome of the wall-time median run, the median
        // processor time, and the peak converted from kilobytes to megabytes.
        out << QStringLiteral("%1 %2 %3 %4 %5  %6\n")
                   .arg(QString::fromLatin1(hostile.name), -40)
                   .arg(bytes.size(), 10)
                   .arg(median.seconds, 7, 'f', 3)
                   .arg(cpu[cpu.size() / 2], 7, 'f', 3)
                   .arg(static_cast<double>(peak) / 1024.0, 8, 'f', 1)
                   .arg(ProblemName(median.outcome));
        out.flush();
    }
    return 0;
}
