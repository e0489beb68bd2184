// Drives the command-line tool as a lab script would: files saved by the program in, text and exit codes out.
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "support/GTestQt.h"
#include "support/ProgramRun.h"
#include "support/ScriptedServices.h"
#include "tests/calc/CalcFixture.h"
#include "tests/calc/CurvePlate.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

using CliResult = ProgramRun;

// Runs the built tool in a child process; the macro supplies the executable as a string literal,
// and RunProgram returns stdout, stderr and the exit status.
CliResult RunCli(const QStringList& args)
{
    return RunProgram(QStringLiteral(CORVANE_CLI), args);
}

// Each test gets its own QTemporaryDir, removed with the fixture, so saved experiments and written
// reader files never leak between tests.
class CliTest : public ::testing::Test
{
protected:
    // The S/P example: P 1.25/1.15, N 0.11/0.09, S1 0.50/0.46 (remark with a comma), S2 0.20/0.16.
    QString SaveExample(const char* positiveCriterion = "SP>=0.2", const char* extraP = nullptr,
                        const std::function<void(CalcFixture&)>& change = nullptr)
    {
        // A fresh record per call, so each saved file reflects only its own arguments.
        CalcFixture f;
        f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
        f.Set(ExperimentRecord::PositiveJudgment, positiveCriterion);
        f.Samples(2, "2");
        f.record.SetSampleCell(0, ExperimentRecord::RemarkColumn, QStringLiteral("猪 12"));
        f.Plate({{"A1", "P", "1.25"},
                 {"B1", "P", "1.15"},
                 {"C1", "N", "0.11"},
                 {"D1", "N", "0.09"},
                 {"E1", "S1", "0.50"},
                 {"F1", "S1", "0.46"},
                 {"G1", "S2", "0.20"},
                 {"H1", "S2", "0.16"}});
        // A third positive well, used by the layout-error case.
        if (extraP)
            f.Plate({{extraP, "P", "1.0"}});
        // Runs last, so a change may overwrite any well or setting laid down above.
        if (change)
            change(f);
        // The counter gives example1.ezz, example2.ezz and so on, so several saves in one test
        // never overwrite each other.
        const QString path = dir.filePath(QStringLiteral("example%1.ezz").arg(++files));
        // EXPECT rather than ASSERT, because an ASSERT cannot sit in a function that returns a
        // value; the path is returned either way.
        EXPECT_TRUE(SaveToFile(f.record, path, f.services));
        return path;
    }

    // Parses stdout as JSON and, on a parse error, fails the test with the raw output attached; a
    // failed parse yields an empty object, so later key checks fail too.
    static QJsonObject Json(const CliResult& result)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
        return doc.object();
    }

    QTemporaryDir dir;
    int files = 0;
};

// Checks the --json output of a plain S/P plate: a zero exit, the load notice on stderr, and each
// field of a sample row.
TEST_F(CliTest, CalcJsonGivesTheResultSetVerbatim)
{
    const CliResult result = RunCli({"calc", SaveExample(), "--json"});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("Loaded successfully")));
    const QJsonObject json = Json(result);
    EXPECT_EQ(json.value("orderId").toString().size(), 17);
    EXPECT_TRUE(json.value("completed").toBool());
    EXPECT_TRUE(json.value("messages").toArray().isEmpty());
    const QJsonArray rows = json.value("rows").toArray();
    ASSERT_EQ(rows.size(), 4);
    const QJsonObject s1 = rows.at(2).toObject();
    EXPECT_EQ(s1.value("id").toString(), QStringLiteral("S1"));
    EXPECT_EQ(s1.value("wells").toString(), QStringLiteral("E1,F1"));
    // S1's OD is the mean of its wells: (0.50 + 0.46) / 2 = 0.48, written with four decimals.
    EXPECT_EQ(s1.value("od").toString(), QStringLiteral("0.4800"));
    // S/P: (0.48 - 0.10) / (1.20 - 0.10) = 0.38 / 1.1 = 0.345, written as 0.35.
    EXPECT_EQ(s1.value("value").toString(), QStringLiteral("0.35"));
    EXPECT_EQ(s1.value("judgment").toString(), QStringLiteral("+"));
    EXPECT_EQ(s1.value("remark").toString(), QStringLiteral("猪 12"));
    // The CV of the sample means 0.48 and 0.18: their mean is 0.33, the sample standard deviation
    // is 0.2121, and 0.2121 / 0.33 = 0.6428, kept as a fraction.
    EXPECT_NEAR(json.value("cv").toDouble(), 0.6428243465, 1e-9);
    EXPECT_EQ(json.value("histogram").toArray().size(), 7);
}

// The same titer settings as in the titer calculation tests, passed to SaveExample as its change.
void WithTiters(CalcFixture& f)
{
    f.Set(ExperimentRecord::TiterSlope, "1.464");
    f.Set(ExperimentRecord::TiterIntercept, "3.197");
    f.Set(ExperimentRecord::TiterGroups, "396,1000");
}

TEST_F(CliTest, CalcJsonGivesTitersOnlyForKitsWithTiterSettings)
{
    // A file saved without titer settings must carry no titer keys at all, not empty ones.
    const QJsonObject plain = Json(RunCli({"calc", SaveExample(), "--json"}));
    EXPECT_FALSE(plain.contains("titers"));
    EXPECT_FALSE(plain.value("rows").toArray().at(2).toObject().contains("titer"));

    // SaveExample takes the change only as its third argument, so the first two are restated at
    // their defaults.
    const CliResult result = RunCli({"calc", SaveExample("SP>=0.2", nullptr, WithTiters), "--json"});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    const QJsonObject json = Json(result);
    const QJsonArray rows = json.value("rows").toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_FALSE(rows.at(0).toObject().contains("titer"));
    // S/P 0.38/1.1 and 0.08/1.1 through log10(titer) = 1.464 log10(S/P) + 3.197.
    EXPECT_NEAR(rows.at(2).toObject().value("titer").toDouble(), 332.050619, 1e-4);
    EXPECT_NEAR(rows.at(3).toObject().value("titer").toDouble(), 33.925390, 1e-4);
    const QJsonObject titers = json.value("titers").toObject();
    EXPECT_NEAR(titers.value("gmt").toDouble(), std::sqrt(332.050619 * 33.925390), 1e-3);
    EXPECT_NEAR(titers.value("mean").toDouble(), (332.050619 + 33.925390) / 2, 1e-4);
    // The two titers 332 and 33.9 spread widely around their mean of 183, so the CV as a fraction
    // lands between 0.5 and 2; as a percentage it would exceed 2.
    EXPECT_GT(titers.value("cv").toDouble(), 0.5); // a fraction, not a percentage
    EXPECT_LT(titers.value("cv").toDouble(), 2.0);
    // S1 at 0.345 passes SP>=0.2 and S2 at 0.073 does not: one of two samples.
    EXPECT_DOUBLE_EQ(titers.value("positivePercent").toDouble(), 50.0);
    EXPECT_NEAR(titers.value("min").toDouble(), 33.925390, 1e-4);
    EXPECT_NEAR(titers.value("max").toDouble(), 332.050619, 1e-4);
    const QJsonArray groups = titers.value("groups").toArray();
    ASSERT_EQ(groups.size(), 3);
    // Both titers lie below 396, so the first band counts 2 and the open band above 1000 counts 0.
    EXPECT_EQ(groups.at(0).toObject(), (QJsonObject{{"upTo", 396}, {"count", 2}}));
    EXPECT_EQ(groups.at(2).toObject(), (QJsonObject{{"upTo", QJsonValue::Null}, {"count", 0}}));

    // The same settings printed as a table must show the titer column and S1's value.
    const CliResult table = RunCli({"calc", SaveExample("SP>=0.2", nullptr, WithTiters)});
    EXPECT_TRUE(table.out.contains(QStringLiteral("Titer"))) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains(QStringLiteral("332")));
}

// Runs the tool on a standard-curve plate laid out by CurvePlate and checks the fitted curve, each
// standard's back-calculation and the range flags of the samples, in JSON, in the text table, in
// CSV and, when pdftotext is installed, in the PDF.
TEST_F(CliTest, StandardCurvePlatesGiveTheirCurveAndConcentrations)
{
    const QString file = dir.filePath(QStringLiteral("curve.ezz"));
    {
        CalcFixture f;
        CurvePlate::Lay(f);
        ASSERT_TRUE(SaveToFile(f.record, file, f.services));
    }
    const CliResult result = RunCli({"calc", file, "--json"});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    const QJsonObject json = Json(result);
    EXPECT_TRUE(json.value("completed").toBool());

    const QJsonObject curve = json.value("curve").toObject();
    EXPECT_EQ(curve.value("model").toString(), QStringLiteral("4PL"));
    EXPECT_EQ(curve.value("weighting").toString(), QStringLiteral("none"));
    EXPECT_EQ(curve.value("unit").toString(), QStringLiteral("ng/mL"));
    const QJsonObject p = curve.value("parameters").toObject();
    EXPECT_NEAR(p.value("a").toDouble(), CurvePlate::kA, 1e-4);
    EXPECT_NEAR(p.value("b").toDouble(), CurvePlate::kB, 1e-4);
    EXPECT_NEAR(p.value("c").toDouble(), CurvePlate::kC, 1e-3);
    EXPECT_NEAR(p.value("d").toDouble(), CurvePlate::kD, 1e-4);
    // A 4PL fit holds the asymmetry parameter g at 1.
    EXPECT_EQ(p.value("g").toDouble(), 1.0);
    EXPECT_GT(curve.value("r2").toDouble(), 0.999);
    EXPECT_EQ(curve.value("lloq").toDouble(), 0.5);
    EXPECT_EQ(curve.value("uloq").toDouble(), 50.0);
    const QJsonArray standards = curve.value("standards").toArray();
    ASSERT_EQ(standards.size(), 8);
    const QJsonObject std2 = standards.at(1).toObject();
    EXPECT_EQ(std2.value("id").toString(), QStringLiteral("STD2"));
    EXPECT_EQ(std2.value("concentration").toDouble(), 0.5);
    EXPECT_NEAR(std2.value("od").toDouble(), CurvePlate::Response(0.5), 1e-5);
    // A standard read back through the fitted curve should return its nominal 0.5, so its recovery
    // is close to 100 %.
    EXPECT_NEAR(std2.value("backCalculated").toDouble(), 0.5, 1e-4);
    EXPECT_NEAR(std2.value("recoveryPercent").toDouble(), 100, 0.02);

    const QJsonArray rows = json.value("rows").toArray();
    // The blank row comes first and has no concentration.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_FALSE(rows.at(0).toObject().contains("concentration")) << "the blank row";
    const QJsonObject s2 = rows.at(2).toObject();
    // 60 ng/mL lies above the ULOQ of 50 yet carries no flag; with dilution 10 the reading on the
    // curve is 6, inside 0.5 to 50.
    EXPECT_NEAR(s2.value("concentration").toDouble(), 60, 0.01);
    EXPECT_TRUE(s2.value("concentrationFlag").isNull());
    EXPECT_EQ(s2.value("dilution").toDouble(), 10.0);
    const QJsonObject s3 = rows.at(3).toObject();
    EXPECT_TRUE(s3.value("concentration").isNull());
    EXPECT_EQ(s3.value("concentrationFlag").toString(), QStringLiteral(">ULOQ"));
    EXPECT_EQ(s3.value("dilution").toDouble(), 1.0);
    // The row above the range is still judged positive, and the note explains the judgment.
    EXPECT_EQ(s3.value("judgment").toString(), QStringLiteral("+")) << "above 50 ng/mL, C>=5 holds";
    EXPECT_FALSE(s3.value("judgmentNote").toString().isEmpty());
    // Below the range: no concentration, the bound, and the extrapolation only under its own name.
    const QJsonObject s4 = rows.at(4).toObject();
    EXPECT_EQ(s4.value("concentrationFlag").toString(), QStringLiteral("<LLOQ"));
    EXPECT_TRUE(s4.value("concentration").isNull());
    EXPECT_EQ(s4.value("concentrationBound").toDouble(), 0.5);
    EXPECT_NEAR(s4.value("extrapolatedConcentration").toDouble(), 0.2, 1e-4);
    EXPECT_TRUE(s4.value("replicateCv").isDouble());
    EXPECT_TRUE(s4.value("belowLod").isBool());
    EXPECT_TRUE(curve.value("lod").isDouble());
    EXPECT_FALSE(curve.value("hookEffect").toBool());
    EXPECT_EQ(curve.value("rangePolicy").toString(), QStringLiteral("bound"));
    EXPECT_TRUE(std2.value("cv").isDouble());
    // The plate-wide CV of the samples' means is not to be taken for a replicate CV.
    EXPECT_FALSE(json.contains("cv"));
    EXPECT_TRUE(json.contains("sampleMeansCv"));

    const CliResult table = RunCli({"calc", file});
    EXPECT_TRUE(table.out.contains(QStringLiteral("Concentration (ng/mL)"))) << table.out.toStdString();
    // The table writes the below-range sample as the LLOQ bound with its flag, not as the
    // extrapolated 0.2.
    EXPECT_TRUE(table.out.contains(QStringLiteral("<0.5000 <LLOQ")));

    const QString csv = dir.filePath(QStringLiteral("curve.csv"));
    const QString pdf = dir.filePath(QStringLiteral("curve.pdf"));
    const CliResult report = RunCli({"report", file, "--csv", csv, "--pdf", pdf});
    EXPECT_EQ(report.status, 0) << report.err.toStdString();
    QFile rowsFile(csv);
    ASSERT_TRUE(rowsFile.open(QIODevice::ReadOnly));
    // The first three bytes are skipped before decoding (a UTF-8 byte-order mark), and the rows
    // end in CRLF.
    const QStringList lines = QString::fromUtf8(rowsFile.readAll().mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(",Calculated Value,Concentration,Unit,Range flag,Dilution,Result,")))
        << lines[0].toStdString();
    // lines[0] is the header, so JSON row i is line i + 1; S2 is row 2, here with its two wells
    // quoted because of the comma.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(",S2,\"D3,E3\",1.1900,,60.00,ng/mL,,10,+,")))
        << lines[3].toStdString();
    // The above-ULOQ row leaves the value and the concentration empty but keeps the unit and the
    // flag.
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(",,,ng/mL,>ULOQ,1,+,"))) << lines[4].toStdString();

    // PDF text can be checked only with pdftotext, so the check is skipped where it is not
    // installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Std. curve (4PL)", "R² = 0.9991", "Back-calc.", "60.00", ">ULOQ", "<0.5000 <LLOQ",
                                 "Dilution", "0.5000–50.00 ng/mL"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << words.toStdString();
}

// A plate without a standard curve must carry no curve, concentration or dilution fields in its
// JSON or its CSV.
TEST_F(CliTest, OtherMethodsSayNothingOfCurves)
{
    const QString file = SaveExample();
    const QJsonObject json = Json(RunCli({"calc", file, "--json"}));
    EXPECT_FALSE(json.contains("curve"));
    for (const QJsonValue& row : json.value("rows").toArray()) {
        EXPECT_FALSE(row.toObject().contains("concentration"));
        EXPECT_FALSE(row.toObject().contains("dilution"));
    }
    const QString csv = dir.filePath(QStringLiteral("plain.csv"));
    ASSERT_EQ(RunCli({"report", file, "--csv", csv}).status, 0);
    QFile rows(csv);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    EXPECT_FALSE(rows.readAll().contains("Concentration"));
}

TEST_F(CliTest, CalcSpeaksTheChosenLanguage)
{
    // With SP>=0.4, S1 at 0.345 falls short of positive and is judged suspicious.
    const QString file = SaveExample("SP>=0.4");
    const CliResult zh = RunCli({"calc", file, "--json", "--lang", "zh"});
    EXPECT_EQ(Json(zh).value("rows").toArray().at(2).toObject().value("judgment").toString(), QStringLiteral("可疑"));
    const CliResult table = RunCli({"calc", file});
    EXPECT_EQ(table.status, 0);
    EXPECT_TRUE(table.out.contains(QStringLiteral("Suspicious")));
    // The table prints the same CV as the JSON, 0.6428, as a percentage.
    EXPECT_TRUE(table.out.contains(QStringLiteral("CV: 64.3%")));
}

// A calculation that stops or leaves a sample unjudged exits with 1 and says why in the JSON messages; warnings of
// the load stand there too, first.
struct StopCase
{
    // Used as the generated test name.
    const char* name;
    // Expected exit status of the calc command.
    int status;
    // Well for an extra positive control, or nullptr for none.
    const char* extraP;
    // Applied to the fixture before saving, or nullptr for no change.
    std::function<void(CalcFixture&)> change;
    const char* sampleCount; // written into the saved file; nullptr keeps it
    // Expected JSON messages, in order.
    QStringList messages;
    QStringList judgments; // of the rows; empty: no rows
};

class CalcMessages : public CliTest, public ::testing::WithParamInterface<StopCase>
{
};

// Saves the example with the case's changes, optionally rewrites the saved SampleCount, then
// checks the exit status, the completed flag, the messages and the row judgments.
TEST_P(CalcMessages, GiveTheExitStatusAndStandInTheJson)
{
    const StopCase& c = GetParam();
    const QString file = SaveExample("SP>=0.2", c.extraP, c.change);
    if (c.sampleCount) {
        IniFile ini;
        ASSERT_EQ(ini.Read(file, nullptr), IniFile::ReadResult::Loaded);
        // SampleCount is rewritten in the first section of the saved file, after saving, so that
        // the value reaches the tool unchecked by the saving code.
        ini.WriteString(ini.SectionNames().first(), QStringLiteral("SampleCount"), QString::fromUtf8(c.sampleCount));
        ASSERT_TRUE(ini.Write(file, nullptr));
    }
    const CliResult result = RunCli({"calc", file, "--json"});
    EXPECT_EQ(result.status, c.status) << result.err.toStdString();
    const QJsonObject json = Json(result);
    // completed must agree with the exit status: true exactly when it is 0.
    EXPECT_EQ(json.value("completed").toBool(), c.status == 0);
    EXPECT_EQ(json.value("messages").toVariant().toStringList(), c.messages);
    QStringList judgments;
    for (const QJsonValue row : json.value("rows").toArray())
        judgments << row.toObject().value("judgment").toString();
    EXPECT_EQ(judgments, c.judgments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcMessages,
    ::testing::Values(
        StopCase{"LayoutError", 1, "A2", nullptr, nullptr, {"Positive control plate layout error!"}, {}},
        StopCase{"EmptyThresholdFormula",
                 1,
                 nullptr,
                 [](CalcFixture& f) { f.Set(ExperimentRecord::ThresholdFormula, ""); },
                 nullptr,
                 {"Threshold formula is empty"},
                 {"", "", "Error", "Error"}},
        StopCase{"AverageTooLarge",
                 1,
                 nullptr,
                 [](CalcFixture& f) {
                     // Each reading is 1e308; their sum exceeds the largest double, about 1.8e308.
                     f.Plate({{"E1", "S1", "1e308"}, {"F1", "S1", "1e308"}});
                 },
                 nullptr,
                 {"The average OD of sample S1 is too large to calculate!"},
                 {}},
        // the count is emptied; the first row of the table still gets S1 from the file
        // The refused count leaves one sample in the table: S2's wells are named, not dropped unseen.
        StopCase{"LoadWarning",
                 1,
                 nullptr,
                 nullptr,
                 "200",
                 {"Exceeds 96 wells, invalid input!",
                  "The plate layout has wells of samples the sample table does not have: S2 (G1,H1). Clear those "
                  "wells or raise the sample count."},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each usage error and unreadable file exits with 2, writes nothing to stdout and explains on
// stderr; --help and --version exit with 0.
TEST_F(CliTest, BadUsageAndUnreadableFilesExitWithTwo)
{
    // A zero-byte file that exists, so the read fails on content rather than on a missing path.
    QFile empty(dir.filePath(QStringLiteral("empty.ezz")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QList<QStringList> cases = {{},
                                      {"calc"},
                                      {"calc", dir.filePath("missing.ezz")},
                                      {"calc", empty.fileName()},
                                      {"calc", "x.ezz", "--lang", "fr"},
                                      {"frobnicate"}};
    for (const QStringList& args : cases) {
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_EQ(RunCli({"--help"}).status, 0);
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version output starts with the program name and holds exactly two dots, as in a
    // three-part version number.
    EXPECT_TRUE(version.out.startsWith("corvane-elisa-cli ") && version.out.trimmed().count('.') == 2)
        << version.out.toStdString();
}

// Two wavelength blocks as a reader exports them: at 450 nm the example's ODs raised by 0.05 in column 1 (0.10
// elsewhere), at 630 nm 0.05 everywhere, so block 1 alone and block 1 minus block 2 give different results.
// saturatedWell, when given, reads "OVER" at 450 nm.
QStringList WritePlateLines(const QString& header, const char* saturatedWell = nullptr)
{
    // The example's ODs for rows A to H of column 1, as laid out by SaveExample.
    const double column1[] = {1.25, 1.15, 0.11, 0.09, 0.50, 0.46, 0.20, 0.16};
    QStringList lines;
    if (!header.isEmpty())
        lines << header;
    // Block 1 is read at 450 nm and block 2 at 630 nm; an empty line after each block's eight rows
    // separates the blocks.
    for (const char* wavelength : {"450", "630"}) {
        lines << QStringLiteral("Wavelength: %1 nm").arg(QLatin1String(wavelength));
        for (int row = 0; row < 8; ++row) {
            QStringList cells{QString(QChar(u'A' + row))};
            for (int col = 0; col < 12; ++col) {
                const bool measured = QLatin1String(wavelength) == QLatin1String("450");
                const double od = measured ? (col == 0 ? column1[row] + 0.05 : 0.10) : 0.05;
                const QString well = QChar(u'A' + row) + QString::number(col + 1);
                // Only the 450 nm reading of the named well is replaced, so the 630 nm block stays
                // numeric.
                cells << (measured && saturatedWell && well == QLatin1String(saturatedWell) ? QStringLiteral("OVER")
                                                                                            : QString::number(od));
            }
            lines << cells.join(u'\t');
        }
        lines << QString();
    }
    return lines;
}

QString WritePlateFile(QTemporaryDir& dir, const char* saturatedWell = nullptr)
{
    const QStringList lines = WritePlateLines(QString(), saturatedWell);
    // The file name carries the saturated well or "plain", so both variants can live in one
    // directory.
    const QString path = dir.filePath(QStringLiteral("reader-%1.txt").arg(saturatedWell ? saturatedWell : "plain"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return path;
}

// Checks that reader ODs replace the saved ones: row 0 is the positive control, whose OD is the
// mean of A1 and B1.
TEST_F(CliTest, ReaderExportReplacesTheSavedAbsorbances)
{
    const QString experiment = SaveExample();
    const QString plate = WritePlateFile(dir);

    const CliResult single = RunCli({"calc", experiment, "--json", "--od", plate, "--block", "1"});
    EXPECT_EQ(single.status, 0) << single.err.toStdString();
    // Block 1 alone: (1.30 + 1.20) / 2 = 1.25.
    EXPECT_EQ(Json(single).value("rows").toArray().at(0).toObject().value("od").toString(), QStringLiteral("1.2500"));

    const CliResult corrected = RunCli({"calc", experiment, "--json", "--od", plate, "--block", "1-2"});
    EXPECT_EQ(corrected.status, 0) << corrected.err.toStdString();
    // Block 1 minus block 2: (1.25 + 1.15) / 2 = 1.20.
    EXPECT_EQ(Json(corrected).value("rows").toArray().at(0).toObject().value("od").toString(),
              QStringLiteral("1.2000"));

    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    const CliResult report = RunCli({"report", experiment, "--od", plate, "--block", "1", "--csv", csv});
    EXPECT_EQ(report.status, 0) << report.err.toStdString();
    QFile rows(csv);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rows.readAll().contains("1.2500"));
}

// Each reader-file problem must stop the tool before it calculates, with the expected exit status
// and stderr text.
TEST_F(CliTest, ReaderExportProblemsStopBeforeCalculating)
{
    const QString experiment = SaveExample();
    const QString plate = WritePlateFile(dir);
    const QString saturated = WritePlateFile(dir, "E1");
    QFile prose(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(prose.open(QIODevice::WriteOnly));
    prose.write("Lamp check passed\r\n");
    prose.close();
    const struct
    {
        QStringList args;
        int status;
        const char* err; // a part of what stderr must say
    } cases[] = {
        {{"calc", experiment, "--od", plate}, 2, "choose one with --block"},
        {{"calc", experiment, "--od", plate, "--block", "3"}, 2, "does not fit"},
        {{"calc", experiment, "--od", plate, "--block", "1-1"}, 2, "does not fit"},
        {{"calc", experiment, "--od", plate, "--block", "x"}, 2, "--block takes N or N-M"},
        {{"calc", experiment, "--block", "1"}, 2, "need --od"},
        {{"calc", experiment, "--od", prose.fileName()}, 2, "holds no 8 × 12 plate"},
        {{"report", experiment, "--od", dir.filePath("none.csv")}, 2, "Cannot read the file"},
        {{"calc", experiment, "--od", saturated, "--block", "1"}, 1, "saturated (beyond the reader's range)"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.err))) << c.args.join(' ').toStdString() << "\n"
                                                                   << result.err.toStdString();
    }
    // The saturated well in use stops the calculation with its name, never as an OD of 0.
    const CliResult result = RunCli({"calc", experiment, "--od", saturated, "--block", "1"});
    EXPECT_TRUE(result.out.contains(QStringLiteral("cannot be calculated: E1."))) << result.out.toStdString();
}

// Blocks chosen by name, non-absorbances refused whatever the user picks, and the listing of every block.
TEST_F(CliTest, ReaderExportBlocksByWhatTheyHold)
{
    const QString experiment = SaveExample();
    // The header line and the fluorescence block added below make three blocks: Plate02 at 450 nm,
    // at 630 nm, and a fluorescence read at 485/530.
    QStringList lines = WritePlateLines(QStringLiteral("Plate: Plate02"));
    lines << QStringLiteral("Mode\tFluorescence Top Reading") << QStringLiteral("Excitation Wavelength\t485\tnm")
          << QStringLiteral("Emission Wavelength\t530\tnm");
    for (int row = 0; row < 8; ++row)
        lines << QString(QChar(u'A' + row)) + QStringLiteral("\t8558760").repeated(12);
    const QString plate = dir.filePath(QStringLiteral("mixed.txt"));
    QFile file(plate);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    file.close();

    const struct
    {
        QStringList args;
        int status;
        const char* says; // on stderr, or on stdout for status 0
    } cases[] = {
        {{"calc", experiment, "--json", "--od", plate, "--block", "Plate02 450"}, 0, "1.2500"},
        {{"calc", experiment, "--od", plate, "--block", "3"},
         2,
         "holds fluorescence counts (485/530), not absorbances"},
        {{"calc", experiment, "--od", plate, "--block", "fluorescence"}, 2, "not absorbances"},
        {{"calc", experiment, "--od", plate, "--block", "Plate02"}, 2, "fits several blocks"},
        {{"calc", experiment, "--od", plate}, 2, "corvane-elisa-cli plate"},
        {{"plate", plate}, 0, "3: Plate02 · 485/530 · fluorescence"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.status, c.status) << c.args.join(' ').toStdString() << "\n" << result.err.toStdString();
        const QString& said = c.status == 0 ? result.out : result.err;
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << c.args.join(' ').toStdString() << "\n"
                                                              << said.toStdString();
    }
    const QJsonArray blocks = Json(RunCli({"plate", plate, "--json"})).value("blocks").toArray();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks.at(1).toObject().value("name").toString(), QStringLiteral("Plate02 · 630 nm"));
    // The fluorescence block is listed but marked as not an absorbance.
    EXPECT_FALSE(blocks.at(2).toObject().value("absorbance").toBool());
}

// A well list as a reader writes it: "Well;OD" and one line per well, column by column, the example's ODs in
// column 1 and 0.1 elsewhere; wells listed in `omit` are left out, those in `words` hold that text instead.
QString WriteWellList(QTemporaryDir& dir, const QString& name, const QStringList& omit,
                      const QMap<QString, QString>& words = {}, int columns = 12)
{
    // The same column 1 values as in WritePlateLines, so both kinds of file give the same results.
    const double column1[] = {1.25, 1.15, 0.11, 0.09, 0.50, 0.46, 0.20, 0.16};
    QStringList lines{QStringLiteral("Well;OD")};
    for (int col = 0; col < columns; ++col)
        for (int row = 0; row < 8; ++row) {
            const QString well = QChar(u'A' + row) + QString::number(col + 1);
            if (omit.contains(well))
                continue;
            // A well named in words gets that text in place of its OD.
            lines << well + u';' + words.value(well, QString::number(col == 0 ? column1[row] : 0.1));
        }
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return path;
}

// What a plate file lacks, or has no reading for, stops the calculation where the layout uses it, and whatever the
// user must know about the plate file is in the JSON messages as well as on stderr.
TEST_F(CliTest, PlateFileWarningsReachTheJson)
{
    const QString experiment = SaveExample();
    const struct
    {
        const char* name;
        QString plate;
        int status;
        const char* message; // a part of one of the JSON messages, also on stderr
    } cases[] = {
        {"used wells missing", WriteWellList(dir, "partial.csv", {"C1", "D1"}), 1,
         "which the plate layout uses: C1, D1. The calculation stopped."},
        {"unused wells missing", WriteWellList(dir, "column1.csv", {}, {}, 1), 0, "they keep their values: A2, B2"},
        {"used well without a reading", WriteWellList(dir, "missed.csv", {}, {{"E1", "Missed"}}), 1,
         "the plate layout uses them: E1. The calculation stopped."},
        {"unused well without a reading", WriteWellList(dir, "error.csv", {}, {{"H12", "#N/A"}}), 0,
         "are marked ERROR: H12."},
        {"used well saturated", WriteWellList(dir, "over.csv", {}, {{"E1", "OVRFLW"}}), 1,
         "saturated (beyond the reader's range) and are marked OVER: E1"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli({"calc", experiment, "--json", "--od", c.plate});
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err.toStdString();
        const QJsonObject json = Json(result);
        EXPECT_EQ(json.value("completed").toBool(), c.status == 0) << c.name;
        const QStringList messages = json.value("messages").toVariant().toStringList();
        EXPECT_TRUE(messages.join(u'\n').contains(QString::fromUtf8(c.message))) << c.name << "\n"
                                                                                 << messages.join(u'\n').toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << c.name << "\n" << result.err.toStdString();
        if (c.status == 1) {
            // A stopped calculation usually leaves no rows, but the saturated case may still list
            // them.
            EXPECT_TRUE(json.value("rows").toArray().isEmpty() || QByteArray(c.name).contains("saturated")) << c.name;
        }
    }
}

// Only regular files are read: a pipe nobody writes to is refused at once instead of waited on, and an experiment
// file far larger than any the program writes is refused unread.
TEST_F(CliTest, PipesAndHugeFilesAreRefused)
{
    const QString experiment = SaveExample();
    const QString fifo = dir.filePath(QStringLiteral("plate.fifo"));
    // A FIFO with no writer; a blocking open for reading would wait forever, so the tool must
    // refuse it without opening it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const CliResult piped = RunCli({"calc", experiment, "--od", fifo});
    EXPECT_EQ(piped.status, 2);
    EXPECT_TRUE(piped.err.contains(QStringLiteral("is not a regular file"))) << piped.err.toStdString();

    QFile huge(dir.filePath(QStringLiteral("huge.ezz")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A 2 GiB file: 2 × 1024³ = 2147483648 is one more than the largest 32-bit int, so the product
    // is formed in qint64; resize leaves the file sparse on most file systems.
    ASSERT_TRUE(huge.resize(qint64(2) * 1024 * 1024 * 1024));
    huge.close();
    const CliResult big = RunCli({"calc", huge.fileName()});
    EXPECT_EQ(big.status, 2);
    EXPECT_TRUE(big.err.contains(QStringLiteral("too large"))) << big.err.toStdString();
}

// A file of thousands of blocks is answered with the first few and their count, not one line naming them all.
TEST_F(CliTest, ThousandsOfBlocksAreCounted)
{
    const QString experiment = SaveExample();
    QStringList header{QStringLiteral("Time")};
    for (int row = 0; row < 8; ++row)
        for (int col = 1; col <= 12; ++col)
            header << QChar(u'A' + row) + QString::number(col);
    QStringList lines{header.join(u'\t')};
    // One tab-separated value for each of the 96 wells, matching the header built above.
    const QString values = QStringLiteral("\t0.1").repeated(96);
    // 2400 time points at 10-second steps; each line becomes its own block, named by its read
    // number and time.
    for (int read = 1; read <= 2400; ++read)
        lines << QString::number(read * 10) + values;
    QFile file(dir.filePath(QStringLiteral("kinetic.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\n")).toUtf8());
    file.close();

    const CliResult result = RunCli({"calc", experiment, "--od", file.fileName()});
    EXPECT_EQ(result.status, 2);
    // The listing must stay short: a few blocks and a count, not 2400 names.
    EXPECT_LT(result.err.size(), 400) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("1: read 1 (10); 2: read 2 (20)"))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("(2400 blocks)"))) << result.err.toStdString();
}

TEST_F(CliTest, EvalPrintsTheValueOrTheError)
{
    const struct
    {
        const char* expression;
        int status;
        const char* out;
        const char* err;
    } cases[] = {{"1+2*3", 0, "7\n", ""},
                 {"(0.5-0.1)/(1.2-0.1)", 0, "0.363636363636364\n", ""},
                 {"1<2 and 3>4", 0, "False\n", ""},
                 {"(1+2", 1, "", "括号没有匹配！\n"},
                 {"1#", 1, "", "表达式1#出错！在第2个字符附近。\n"}};
    for (const auto& c : cases) {
        const CliResult result = RunCli({"eval", QString::fromUtf8(c.expression)});
        EXPECT_EQ(result.status, c.status) << c.expression;
        EXPECT_EQ(result.out, QString::fromUtf8(c.out)) << c.expression;
        EXPECT_EQ(result.err, QString::fromUtf8(c.err)) << c.expression;
    }
}

} // namespace
