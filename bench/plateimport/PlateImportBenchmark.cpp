// Reading a plate from each kind of reader export, from the file on disk to the plates found: the sample files of
// the tests, every generated layout, a workbook of two sheets, and a worst case of ten blocks in one text file.
// Files go to /dev/shm when it exists, so the figures leave out the disk.
#include "PlateFixtures.h"
#include "XlsxBuilder.h"

#include "base/NumberFormat.h"
#include "plateimport/PlateFile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns one temporary folder for the whole run, created on the first call. It sits in /dev/shm
// when that exists and in the system temporary folder otherwise, and the XXXXXX is replaced so
// parallel runs do not collide. Being a function-local static, it lives until the program exits.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/corvane-bench-XXXXXX")
                                                       : QDir::tempPath() + QStringLiteral("/corvane-bench-XXXXXX"));
    return dir;
}

// Writes the bytes under the given name in the shared folder and returns the path even if the file
// could not be opened. A name used again overwrites the earlier file, which is why every layout
// case can share "layout.txt": each writes its own bytes before it is timed.
QString Store(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Each iteration reads the whole file again, from the path through to the parsed plates, so any
// setup done before the call stays outside the timing. DoNotOptimize on the plates' data keeps the
// compiler from discarding the read.
void ImportFile(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        const PlateFileContents contents = ReadPlateFile(path);
        if (!contents.ok())
            state.SkipWithError("no plate");
        benchmark::DoNotOptimize(contents.plates.data());
    }
}

void BM_SampleFile(benchmark::State& state, const char* name)
{
    // CORVANE_PLATE_DATA is a string literal, joined with "/" at compile time to form the folder
    // of the test sample files.
    ImportFile(state, QStringLiteral(CORVANE_PLATE_DATA "/") + QString::fromLatin1(name));
}
// Registered as BM_SampleFile/two_wavelengths and so on, with the file name passed as the extra
// argument.
BENCHMARK_CAPTURE(BM_SampleFile, two_wavelengths, "two-wavelengths.txt")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleFile, semicolon_comma, "semicolon-decimal-comma.csv")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleFile, well_list_gb18030, "well-list-gb18030.txt")->Unit(benchmark::kMicrosecond);

void BM_Layout(benchmark::State& state, FixtureLayout layout, CellDelimiter delimiter, TextEncoding encoding)
{
    // Generates and encodes the text once, before timing, with a decimal comma and the delimiter
    // and encoding of the case.
    const QByteArray bytes = EncodeText(FixturePlateText({layout, delimiter, DecimalMark::Comma}), encoding);
    ImportFile(state, Store(QStringLiteral("layout.txt"), bytes));
}
BENCHMARK_CAPTURE(BM_Layout, matrix_blanks_utf16, FixtureLayout::LabelledMatrix, CellDelimiter::Blanks,
                  TextEncoding::Utf16LE)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Layout, bare_matrix_comma_gb18030, FixtureLayout::BareMatrix, CellDelimiter::Comma,
                  TextEncoding::Gb18030)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Layout, well_list_semicolon_utf8, FixtureLayout::WellList, CellDelimiter::Semicolon,
                  TextEncoding::Utf8)
    ->Unit(benchmark::kMicrosecond);

void BM_TenBlocks(benchmark::State& state)
{
    QStringList lines;
    for (int block = 0; block < 10; ++block) {
        // The ten blocks are titled "Read 1: 450 nm" through "Read 10: 450 nm". The last argument
        // runs 0.00, 0.01, … 0.09 across them, for example 0.03 for the fourth block.
        lines << FixtureMatrixLines({FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point},
                                    QStringLiteral("Read %1: 450 nm").arg(block + 1), block * 0.01);
        // An empty line after each block; joined with CRLF, so every block ends in a blank line.
        lines << QString();
    }
    ImportFile(state, Store(QStringLiteral("ten.txt"), lines.join(QStringLiteral("\r\n")).toUtf8()));
}
BENCHMARK(BM_TenBlocks)->Unit(benchmark::kMicrosecond);

void BM_Workbook(benchmark::State& state)
{
    // One title row, then eight rows, each holding a row letter and twelve values: an 8 × 12 grid.
    QVector<QStringList> rows{{QStringLiteral("Absorbance 450 nm")}};
    for (int row = 0; row < 8; ++row) {
        // u'A' + row gives the letters A to H.
        QStringList cells{QString(QChar(u'A' + row))};
        for (int col = 0; col < 12; ++col)
            cells << PlainNumberText(FixtureOd(row, col));
        rows << cells;
    }
    XlsxBuilder book;
    book.AddSheet(QStringLiteral("450"), rows);
    // The same rows under a second sheet name, so the workbook carries two plates.
    book.AddSheet(QStringLiteral("630"), rows);
    ImportFile(state, Store(QStringLiteral("book.xlsx"), book.Build()));
}
BENCHMARK(BM_Workbook)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which parses the --benchmark_ flags and runs every registered case.
BENCHMARK_MAIN();
