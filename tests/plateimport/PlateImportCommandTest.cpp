// The import command from the file question to the written grid, with a scripted preview.
#include "PlateFixtures.h"

#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "plateimport/PlateImportCommand.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers the preview with a fixed choice (or a cancel) and records what it was shown.
class ScriptedPreview final : public PlatePreview
{
public:
    // The file name and block count are recorded before answering, so a test can check what was
    // shown even when it cancels.
    std::optional<PlateReading> Choose(const QString& fileName, const PlateFileContents& contents,
                                       const SheetReader&) override
    {
        shownFile = fileName;
        shownBlocks = static_cast<int>(contents.plates.size());
        // An empty choice stands for the user cancelling the preview, which must leave the record
        // untouched.
        if (!choice)
            return std::nullopt;
        return ChooseBlock(contents.plates, *choice);
    }

    std::optional<BlockChoice> choice = BlockChoice{};
    QString shownFile;
    // This stays -1 until Choose is called.
    int shownBlocks = -1;
};

class PlateImportCommandTest : public ::testing::Test
{
protected:
    // A1 holds 9.0000, a value no fixture writes, and MarkSaved clears the modified flag. A test
    // can then see whether the import wrote A1 and marked the record changed.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        record.SetAbsorbance(0, 0, QStringLiteral("9.0000"));
        record.MarkSaved();
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // 450 nm with A1 saturated, then 630 nm; the fixture values, the reference 0.05 higher.
    QString TwoBlockFile()
    {
        const FixtureFormat format{FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point};
        QStringList lines = FixtureMatrixLines(format, QStringLiteral("450nm"), 0);
        // lines[0] is the wavelength line and lines[1] the "<>" header, so lines[2] is row A,
        // whose first "0.101" is A1.
        lines[2].replace(QStringLiteral("0.101"), QStringLiteral("OVER"));
        lines << QString() << FixtureMatrixLines(format, QStringLiteral("630nm"), 0.05);
        // The lines are joined with LF only, unlike FixturePlateText's CR LF.
        return Write(QStringLiteral("dual.txt"), lines.join(u'\n').toUtf8());
    }

    QTemporaryDir dir;
    ScriptedServices services;
    ExperimentRecord record{services};
    ScriptedPreview preview;
};

TEST_F(PlateImportCommandTest, AsksForTheFileAndWritesTheChosenDifference)
{
    services.openAnswers.enqueue(TwoBlockFile());
    // The choice {1, 0} pairs the 630 nm block with the 450 nm one. At H12 the test expects 0.862
    // − 0.812 = 0.0500.
    preview.choice = BlockChoice{1, 0};

    EXPECT_TRUE(ImportAbsorbancesFromFile(record, services, preview));

    // Exactly one open dialog is expected, and its filter must offer spreadsheet files alongside
    // text.
    ASSERT_EQ(services.dialogs.size(), 1);
    EXPECT_TRUE(services.dialogs.first().filter.contains(QStringLiteral("*.xlsx")));
    // The preview is given the file name without its directory.
    EXPECT_EQ(preview.shownFile, QStringLiteral("dual.txt"));
    EXPECT_EQ(preview.shownBlocks, 2);
    EXPECT_EQ(record.Absorbance(7, 11), QStringLiteral("0.0500"));
    // Saturated at 450 nm: the difference is unknown, so the well is marked and named, never 0.
    EXPECT_EQ(record.Absorbance(0, 0), SaturationMark());
    EXPECT_TRUE(record.IsModified());
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages.first().contains(QStringLiteral("A1"))) << services.messages.first().toStdString();
}

TEST_F(PlateImportCommandTest, NothingChangesWithoutAPlate)
{
    const struct
    {
        const char* name;
        QByteArray bytes; // written to the file; null: no file is chosen
        bool cancelPreview;
        int messages;
    } cases[] = {
        {"file question cancelled", QByteArray(), false, 0},
        {"no plate in the file", QByteArray("Instrument check\r\nLamp OK\r\n"), false, 1},
        {"preview cancelled", QByteArray("A1;0.5\nB1;0.5\nC1;0.5\nD1;0.5\nE1;0.5\nF1;0.5\nG1;0.5\nH1;0.5\n"), true, 0},
    };
    for (const auto& c : cases) {
        services.messages.clear();
        // A null byte array enqueues an empty path, which the scripted services give as a
        // cancelled file question.
        services.openAnswers.enqueue(c.bytes.isNull() ? QString() : Write(QStringLiteral("in.csv"), c.bytes));
        preview.choice = c.cancelPreview ? std::nullopt : std::optional<BlockChoice>(BlockChoice{});

        // All cases run against the same record, so each must leave A1 at 9.0000 and the record
        // unmodified for the next.
        EXPECT_FALSE(ImportAbsorbancesFromFile(record, services, preview)) << c.name;

        EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("9.0000")) << c.name;
        EXPECT_FALSE(record.IsModified()) << c.name;
        EXPECT_EQ(services.messages.size(), c.messages) << c.name;
    }
}

// A file that lacks wells the plate layout uses asks before those wells keep an earlier plate's values.
TEST_F(PlateImportCommandTest, AsksBeforeUsedWellsKeepTheirValues)
{
    // The layout codes mark A1 and B1 as used wells.
    record.SetLayoutCode(0, 0, QStringLiteral("P"));
    record.SetLayoutCode(1, 0, QStringLiteral("P"));
    record.SetAbsorbance(1, 0, QStringLiteral("8.0000"));
    record.MarkSaved();
    const QString text = FixturePlateText({FixtureLayout::WellList, CellDelimiter::Semicolon, DecimalMark::Point});
    const QString withoutB1 =
        Write(QStringLiteral("no-b1.csv"), QString(text).remove(QStringLiteral("B1;0.201\r\n")).toUtf8());
    const QString withoutH12 =
        Write(QStringLiteral("no-h12.csv"), QString(text).remove(QStringLiteral("H12;0.812\r\n")).toUtf8());
    for (const bool keep : {false, true}) {
        services.questions.clear();
        services.messages.clear();
        services.yesNoAnswers.enqueue(keep);

        // With the path given, there is no file question. The yes or no answer decides whether the
        // import goes on while B1 is missing, and the result follows that answer.
        EXPECT_EQ(ImportAbsorbancesFromFile(record, services, preview, withoutB1), keep);

        ASSERT_EQ(services.questions.size(), 1);
        EXPECT_TRUE(services.questions[0].contains(QStringLiteral("which the plate layout uses: B1.")))
            << qPrintable(services.questions[0]);
        EXPECT_EQ(record.Absorbance(0, 0), keep ? QStringLiteral("0.1010") : QStringLiteral("9.0000"));
        // B1 keeps 8.0000 either way, because the file has no value for it.
        EXPECT_EQ(record.Absorbance(1, 0), QStringLiteral("8.0000"));
        EXPECT_EQ(record.IsModified(), keep);
    }
    // A well the layout does not use is only named afterwards.
    services.questions.clear();
    services.messages.clear();
    // H12 is not in the layout, so its absence asks nothing and is only reported in one message.
    EXPECT_TRUE(ImportAbsorbancesFromFile(record, services, preview, withoutH12));
    EXPECT_TRUE(services.questions.isEmpty());
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].contains(QStringLiteral("they keep their values: H12")));
}

TEST_F(PlateImportCommandTest, DroppedFileSkipsTheQuestion)
{
    const QString path =
        Write(QStringLiteral("plate.txt"),
              FixturePlateText({FixtureLayout::BareMatrix, CellDelimiter::Blanks, DecimalMark::Comma}).toUtf8());

    // The path stands for a dropped file: no open dialog is expected.
    EXPECT_TRUE(ImportAbsorbancesFromFile(record, services, preview, path));

    EXPECT_TRUE(services.dialogs.isEmpty());
    // The decimal comma in a blank-separated file must read as 0.101, stored with four decimals.
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.1010"));
    EXPECT_TRUE(services.messages.isEmpty());
}

} // namespace
