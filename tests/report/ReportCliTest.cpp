// The command-line report on a machine without a display: no DISPLAY, no QT_QPA_PLATFORM.
#include "ReportFixtures.h"
#include "experiment/CountText.h"
#include "support/ProgramRun.h"
#include "support/ScratchMount.h"

#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CliResult = ProgramRun;

// Runs the command-line program with the display variables removed, so Qt can reach neither X11
// nor Wayland and cannot be pointed at a chosen platform. The report must still come out, and each
// run gets up to 120000 ms.
CliResult RunWithoutDisplay(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return RunProgram(QStringLiteral(CORVANE_CLI), args, 120000, env);
}

// Each test gets its own fixture and so its own temporary folder, which is removed with the
// fixture along with every plate and output written into it.
class ReportCliTest : public ::testing::Test
{
protected:
    // A full plate: positive and negative controls twice, 92 single-well samples.
    QString SavePlate(const char* positiveLimit, const QString& name = QStringLiteral("plate"),
                      const QString& kitName = QString(), const QString& orderId = QString())
    {
        ScriptedServices services;
        ExperimentRecord record(services);
        record.ResetToNew();
        FillKitFields(record);
        record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
        // The positive limit decides whether the calculation runs. With "P>=0.6" the positive
        // controls at 1.2 and 1.1 pass; with "P>=5" they cannot.
        record.SetText(ExperimentRecord::Reference2, QString::fromLatin1(positiveLimit));
        if (!kitName.isEmpty())
            record.SetText(ExperimentRecord::KitName, kitName);
        if (!orderId.isEmpty())
            record.SetOrderId(orderId);
        // One repeat of 92 samples plus four control wells fills 96 wells.
        EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("1"));
        EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("92"));
        int well = 0;
        // Well n goes to (n % 8, n / 8): well 9 lands at (1, 1) and well 95 at (7, 11), which
        // gives twelve groups of eight.
        const auto put = [&](const QString& code, double od) {
            record.SetLayoutCode(well % 8, well / 8, code);
            record.SetAbsorbance(well % 8, well / 8, QString::number(od, 'f', 3));
            ++well;
        };
        put("P", 1.2);
        put("P", 1.1);
        put("N", 0.1);
        put("N", 0.12);
        for (int s = 1; s <= 92; ++s)
            put(QStringLiteral("S%1").arg(s), 0.05 + (s * 37 % 100) / 70.0);
        const QString path = dir.filePath(name + QStringLiteral(".ezz"));
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
        // return void.
        EXPECT_TRUE(SaveToFile(record, path, services));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ReportCliTest, WritesPdfJpegAndCsvWithoutADisplay)
{
    const QString pdf = dir.filePath("out.pdf");
    const QString jpeg = dir.filePath("out.jpg");
    const QString csv = dir.filePath("out.csv");
    const CliResult result =
        RunWithoutDisplay({"report", SavePlate("P>=0.6"), "--lang", "en", "--pdf", pdf, "--jpeg", jpeg, "--csv", csv});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("Pages: 3")) << result.out.toStdString();
    // The export name is built from the saved kit fields, so it keeps the kit name's own script
    // even under --lang en.
    EXPECT_TRUE(result.out.contains("Export name: 20261205-猪瘟病毒抗体 Test Data Analysis Report"))
        << result.out.toStdString();

    QImageReader image(jpeg);
    EXPECT_EQ(image.format(), "jpeg");
    // 1654 × 2339 is A4 at 200 dpi (210 mm and 297 mm / 25.4 × 200, rounded up), and the three
    // pages are stacked into one image three pages tall.
    EXPECT_EQ(image.size(), QSize(1654, 3 * 2339));

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The CSV starts with the UTF-8 byte-order mark, then the header.
    EXPECT_TRUE(lines.front().startsWith("\xEF\xBB\xBFOrder ID,"));
    // Splitting on '\n' leaves one empty element after the final newline.
    EXPECT_EQ(lines.size(), 1 + 94 + 1); // header, controls and samples, the empty end

    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains("S92"));
    // pdftotext may split the page number "3 / 3" with any whitespace, so the pattern allows it.
    EXPECT_TRUE(words.contains(QRegularExpression("3\\s*/\\s*3"))) << words.toStdString();
    EXPECT_TRUE(words.contains("OD Distribution Histogram")) << words.toStdString();
}

TEST_F(ReportCliTest, NothingWrittenWhenTheCalculationStops)
{
    const QString pdf = dir.filePath("out.pdf");
    const QString csv = dir.filePath("out.csv");
    // The positive controls cannot reach the validity limit.
    const CliResult result = RunWithoutDisplay({"report", SavePlate("P>=5"), "--pdf", pdf, "--csv", csv});
    // Status 1 means the calculation stopped. It comes with a message, and neither output is
    // created, not even in part.
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    EXPECT_FALSE(result.err.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(ReportCliTest, BadArgumentsAndUnwritableOutputs)
{
    // Status 2 for usage errors: --pdf without a value, no input file, and an output in a folder
    // that does not exist, which single-file mode does not create.
    EXPECT_EQ(RunWithoutDisplay({"report", SavePlate("P>=0.6"), "--pdf"}).status, 2);
    EXPECT_EQ(RunWithoutDisplay({"report"}).status, 2);
    const CliResult result =
        RunWithoutDisplay({"report", SavePlate("P>=0.6"), "--pdf", dir.filePath("missing/out.pdf")});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains("cannot write")) << result.err.toStdString();
}

TEST_F(ReportCliTest, BatchNamesEachOutputAndSkipsBadFiles)
{
    // Two experiments share their export name; one file holds no experiment, one is missing, one stops.
    const QStringList files = {
        SavePlate("P>=0.6", "a", QStringLiteral("Swine Fever Antibody ELISA Kit"), QStringLiteral("20261205000001")),
        SavePlate("P>=0.6", "b", QStringLiteral("Swine Fever Antibody ELISA Kit"), QStringLiteral("20261205000002")),
        SavePlate("P>=0.6", "c", QStringLiteral("PRRS Antibody ELISA Kit"), QStringLiteral("20261205000003")),
        SavePlate("P>=5", "stops", QStringLiteral("PRV gE ELISA Kit"), QStringLiteral("20261205000004")),
        dir.filePath("missing.ezz"),
    };
    // A zero-byte file that exists but holds no experiment.
    QFile empty(dir.filePath("empty.ezz"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString pdfs = dir.filePath("pdf");
    // The nested folder does not exist yet; batch mode creates it.
    const QString csvs = dir.filePath("out/csv");
    const CliResult result = RunWithoutDisplay(QStringList{"report"} + files +
                                               QStringList{empty.fileName(), "--pdf-dir", pdfs, "--csv-dir", csvs});
    // Status 1 because three of the six inputs were skipped, even though the other three were
    // written.
    EXPECT_EQ(result.status, 1) << result.err.toStdString();

    const QString fever = QStringLiteral("20261205-Swine Fever Antibody Test Data Analysis Report");
    // In name order.
    const QStringList expected = {"20261205-PRRS Antibody Test Data Analysis Report", fever + "-20261205000001",
                                  fever + "-20261205000002"};
    QStringList pdfNames;
    QStringList csvNames;
    for (const QString& base : expected) {
        pdfNames << base + ".pdf";
        csvNames << base + ".csv";
    }
    EXPECT_EQ(QDir(pdfs).entryList(QDir::Files, QDir::Name), pdfNames);
    EXPECT_EQ(QDir(csvs).entryList(QDir::Files, QDir::Name), csvNames);
    for (const char* skipped : {"stops.ezz skipped", "missing.ezz skipped", "empty.ezz skipped"})
        EXPECT_TRUE(result.err.contains(QLatin1String(skipped))) << skipped << "\n" << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("3 of 6 experiments written")) << result.err.toStdString();
    // Each of the six inputs gets its own "[n/6] " progress line, at the start of a line.
    EXPECT_EQ(result.err.count(QRegularExpression("^\\[\\d/6\\] ", QRegularExpression::MultilineOption)), 6);

    // The same file twice: the second copy gets a number of its own rather than overwriting the first.
    const CliResult twice = RunWithoutDisplay({"report", files[2], files[2], "--pdf-dir", pdfs, "--lang", "en"});
    EXPECT_EQ(twice.status, 0) << twice.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdfs + "/20261205-PRRS Antibody Test Data Analysis Report-20261205000003.pdf"));
    // The second copy of the same file gets "-2" after its order ID.
    EXPECT_TRUE(QFile::exists(pdfs + "/20261205-PRRS Antibody Test Data Analysis Report-20261205000003-2.pdf"));
}

TEST_F(ReportCliTest, BatchNamesAreUniqueAndStayInTheirFolder)
{
    const QString fever = QStringLiteral("Swine Fever Antibody ELISA Kit");
    const QString prrs = QStringLiteral("PRRS Antibody ELISA Kit");
    // Each of these characters is three bytes in UTF-8, so 300 bytes of kit name already passes
    // the 255-byte check below, and the name must be shortened.
    const QString longKit(100, u'猪'); // 300 bytes of kit name
    const QStringList files = {
        SavePlate("P>=0.6", "c1", fever, "O"),
        SavePlate("P>=0.6", "c2", fever, "O-2"),
        SavePlate("P>=0.6", "c3", fever, "O"),
        SavePlate("P>=0.6", "d1", prrs, "x/../../ESCAPED3"),
        SavePlate("P>=0.6", "d2", prrs, QString::fromUtf16(u"\u202Ey")),
        SavePlate("P>=0.6", "e1", longKit, "Q1"),
        SavePlate("P>=0.6", "e2", longKit, "Q2"),
    };
    const QString csvs = dir.filePath("out/csv");
    const CliResult result = RunWithoutDisplay(QStringList{"report"} + files + QStringList{"--csv-dir", csvs});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("7 of 7 experiments written")) << result.err.toStdString();

    const QString feverName = QStringLiteral("20261205-Swine Fever Antibody Test Data Analysis Report");
    const QString prrsName = QStringLiteral("20261205-PRRS Antibody Test Data Analysis Report");
    const QStringList written = QDir(csvs).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 7) << written.join(" | ").toStdString();
    for (const QString& expected : {feverName + "-O.csv", feverName + "-O-2.csv", feverName + "-O-3.csv",
                                    prrsName + "-x_.._.._ESCAPED3.csv", prrsName + "-y.csv"})
        EXPECT_TRUE(written.contains(expected)) << expected.toStdString();
    for (const QString& name : written)
        EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
    // The ESCAPED3 name must appear only inside out/csv, never in the folders above it.
    for (const QString& folder : {dir.path(), dir.filePath("out")})
        EXPECT_TRUE(QDir(folder).entryList({"*ESCAPED3*"}).isEmpty()) << folder.toStdString();
}

TEST_F(ReportCliTest, BatchOnAFillingDiskGivesTheSystemsReason)
{
    QString why;
    // Mount explains in why when no scratch disk can be set up, and the test is then skipped.
    const std::unique_ptr<ScratchMount> disk = ScratchMount::Mount(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    const QString plate = SavePlate("P>=0.6");
    ASSERT_TRUE(QDir().mkpath(disk->FilePath("csv")));
    // Room for a part of the result rows only.
    disk->Fill(4096);
    const CliResult result = RunWithoutDisplay({"report", plate, "--csv-dir", disk->FilePath("csv")});
    EXPECT_EQ(result.status, 1);
    // The message must carry the system's own reason for the failed write, not a generic one.
    EXPECT_TRUE(result.err.contains("No space left on device")) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("Unknown error")) << result.err.toStdString();
}

TEST_F(ReportCliTest, BatchUsageErrors)
{
    const QString plate = SavePlate("P>=0.6");
    // Status 2 for: --pdf-dir with no input file, --pdf-dir together with --pdf, and --pdf-dir
    // without a value.
    EXPECT_EQ(RunWithoutDisplay({"report", "--pdf-dir", dir.filePath("p")}).status, 2);
    EXPECT_EQ(RunWithoutDisplay({"report", plate, "--pdf-dir", dir.filePath("p"), "--pdf", "x.pdf"}).status, 2);
    EXPECT_EQ(RunWithoutDisplay({"report", plate, "--pdf-dir"}).status, 2);
    // A folder that cannot be made.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder cannot be created because a regular file stands at "file", and that is also a
    // usage error.
    EXPECT_EQ(RunWithoutDisplay({"report", plate, "--pdf-dir", dir.filePath("file/pdf")}).status, 2);
}

} // namespace
