// Choosing a block, writing it into the experiment, and what the user is told.
#include "PlateFixtures.h"

#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/PlateWriting.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

namespace {

// All 96 wells hold a Value of od; the title and everything else stay as a default PlateReading
// has them.
PlateReading UniformPlate(double od)
{
    PlateReading plate;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col)
            plate.At(row, col) = {PlateWell::State::Value, od};
    return plate;
}

TEST(PlateBlockChoice, ParsesWhatTheUserWrites)
{
    const struct
    {
        const char* text;
        std::optional<BlockChoice> expected;
    } cases[] = {
        {"1", BlockChoice{0, -1}}, {"2-1", BlockChoice{1, 0}}, {" 3 - 4 ", BlockChoice{2, 3}},
        {"0", std::nullopt},       {"1-0", std::nullopt},      {"-1", std::nullopt},
        {"1-", std::nullopt},      {"a", std::nullopt},        {"", std::nullopt},
    };
    // Block numbers are 1-based and become 0-based indexes, with -1 for no second block; blanks
    // around the numbers and the minus are allowed, while zero, a missing number on either side, a
    // leading minus, letters and empty text parse to nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ParseBlockChoice(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(PlateBlockChoice, RefusesBlocksThatAreNotThere)
{
    const QVector<PlateReading> plates{UniformPlate(0.5), UniformPlate(0.1)};
    // Indexes beyond the two blocks on either side, and a block minus itself, are refused; {0, 1}
    // gives 0.5 − 0.1 = 0.4 in every well.
    EXPECT_TRUE(ChooseBlock(plates, {1, -1}));
    EXPECT_FALSE(ChooseBlock(plates, {2, -1}));
    EXPECT_FALSE(ChooseBlock(plates, {0, 2}));
    EXPECT_FALSE(ChooseBlock(plates, {1, 1}));
    EXPECT_NEAR(ChooseBlock(plates, {0, 1})->At(4, 4).od, 0.4, 1e-12);
}

// Two blocks near the largest number: their difference has no finite value, so the well is marked, never "INF".
TEST(PlateBlockChoice, ADifferenceBeyondTheLargestNumberMarksTheWell)
{
    QVector<PlateReading> plates{UniformPlate(0.5), UniformPlate(0.1)};
    plates[0].At(0, 0).od = 1.7e308;
    plates[1].At(0, 0).od = -1.7e308;
    plates[0].At(1, 0).od = -1.7e308;
    plates[1].At(1, 0).od = 1.7e308;
    // 1.7e308 − (−1.7e308) = 3.4e308 exceeds the largest double, about 1.8e308, so A1 goes to +inf
    // and B1 to −inf; both become Overflow while A3 stays a Value.
    const std::optional<PlateReading> difference = ChooseBlock(plates, {0, 1});
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->At(0, 0).state, PlateWell::State::Overflow);
    EXPECT_EQ(difference->At(1, 0).state, PlateWell::State::Overflow);
    EXPECT_EQ(difference->At(2, 0).state, PlateWell::State::Value);

    ScriptedServices services;
    ExperimentRecord record(services);
    // An Overflow well is written as SaturationMark() and listed in summary.saturated, here A1
    // then B1.
    const PlateWriteSummary summary = WritePlateReading(record, *difference);
    EXPECT_EQ(record.Absorbance(0, 0), SaturationMark());
    EXPECT_EQ(record.Absorbance(1, 0), SaturationMark());
    EXPECT_EQ(summary.saturated, (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
}

TEST(PlateWriting, WritesValuesMarksSaturationKeepsMissingWells)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    // H12 gets a value and the record is marked saved, so the test can show that a Missing well
    // leaves that value alone and that writing marks the record modified again.
    record.SetAbsorbance(7, 11, QStringLiteral("0.9000"));
    record.MarkSaved();

    PlateReading plate = UniformPlate(0.12345);
    plate.At(0, 1) = {PlateWell::State::Overflow, 0};
    plate.At(7, 11) = {PlateWell::State::Missing, 0};
    plate.At(6, 11) = {PlateWell::State::Missing, 0};
    const PlateWriteSummary summary = WritePlateReading(record, plate);

    // 0.12345 is written with four decimals as "0.1235".
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.1235"));
    EXPECT_EQ(record.Absorbance(0, 1), SaturationMark());
    EXPECT_EQ(record.Absorbance(7, 11), QStringLiteral("0.9000"));
    EXPECT_TRUE(record.IsModified());
    // 94 is the 96 wells less the two Missing ones, so the saturated A2 counts as written.
    EXPECT_EQ(summary.written, 94);
    EXPECT_EQ(summary.saturated, QStringList{QStringLiteral("A2")});
    EXPECT_EQ(summary.missing, (QStringList{QStringLiteral("G12"), QStringLiteral("H12")}));
    const QString message = PlateWriteMessage(summary);
    EXPECT_TRUE(message.contains(QStringLiteral("A2")));
    EXPECT_TRUE(message.contains(QStringLiteral("G12, H12")));
    // The outcome goes into the summary and its message only; nothing is shown through the
    // services.
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST(PlateWriting, EqualValuesStillMarkTheExperimentChanged)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col)
            record.SetAbsorbance(row, col, QStringLiteral("0.5000"));
    record.MarkSaved();

    // Writing 0.5 over "0.5000" in every well changes no text yet still sets IsModified, and with
    // nothing saturated or missing the message is empty.
    const PlateWriteSummary summary = WritePlateReading(record, UniformPlate(0.5));

    EXPECT_TRUE(record.IsModified());
    EXPECT_TRUE(PlateWriteMessage(summary).isEmpty());
}

TEST(PlateImportMessages, NoPlateSaysWhatWasFound)
{
    const QString text = FixturePlateText({FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point});
    PlateFileContents contents = ReadPlateData(text.left(text.indexOf(QStringLiteral("\nD"))).toUtf8());
    ASSERT_EQ(contents.problem, PlateFileProblem::NoPlate);

    const QString message = PlateProblemMessage(contents, QStringLiteral("run.txt"));
    EXPECT_TRUE(message.contains(QStringLiteral("run.txt")));
    EXPECT_TRUE(message.contains(QStringLiteral("at line 8 the program expected row D of the plate and found the end "
                                                "of the file")))
        << qPrintable(message);

    // Without anything like a plate, the message says what the file holds.
    contents = ReadPlateData("Lamp hours;1200\r\nChecked;0.5;0.6\r\n");
    // For a file with nothing like a plate the message reports the longest run of value rows and
    // tells the user to export the plate.
    const QString summary = PlateProblemMessage(contents, QStringLiteral("log.txt"));
    EXPECT_TRUE(summary.contains(QStringLiteral("1 consecutive rows"))) << qPrintable(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("Export the plate"))) << qPrintable(summary);
}

} // namespace
