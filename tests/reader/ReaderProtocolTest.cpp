/*
 * Checks the reader's byte protocol and model table with plain values, without a port or a window.
 * A three-byte group b0, b1, b2 reads as b0 + (b1 * K + b2) / 1000, printed with four decimals,
 * where K is the model's weight. A block is a start or end message only when it is exactly that
 * word, and it is data when it begins with "ok"; all of these matches are case-sensitive. A data
 * block's groups fill an ExperimentRecord column by column. The model tests pin the index, line
 * settings and weight of the first five models, and the text lookups pin their fallback values.
 */
#include "reader/ReaderProtocol.h"
#include "base/UiServices.h"
#include "experiment/ExperimentRecord.h"
#include "reader/ReaderModels.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Turns ints into bytes, one per value, through a cast to char, so groups can be written as
// numbers.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// One decoding case: the three bytes of a group, the weight K they are read with, and the text
// expected back.
struct GroupCase
{
    QByteArray group;
    int k;
    const char* od;
};

class ReadingTextTest : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(ReadingTextTest, DecodesOneGroup)
{
    const GroupCase& c = GetParam();
    // QByteArray::at returns a signed char, so each byte goes through quint8 to keep values such
    // as 0xF4 or 0xFF from turning negative before they reach ReadingText.
    const auto byte = [&](int i) { return static_cast<quint8>(c.group.at(i)); };
    EXPECT_EQ(ReadingText(byte(0), byte(1), byte(2), c.k), QString::fromLatin1(c.od));
    // The same group inside a data block lands in A1.
    const QVector<WellReading> wells = DecodeReading("ok" + c.group, c.k);
    // The two bytes of "ok" plus three group bytes make exactly one complete group, hence one
    // well.
    ASSERT_EQ(wells.size(), 1);
    EXPECT_EQ(wells[0].od, QString::fromLatin1(c.od));
}

// Worked values: {0x00, 0x01, 0xF4} is 1 * 256 + 244 = 500 with K 256, giving 0.500, but 1 * 128 +
// 244 = 372 with K 128. {0xFF, 0xFF, 0xFF} with K 256 gives 255 * 256 + 255 = 65535; that adds 65
// to the whole part 255 and leaves .535, so the text is 320.5350. Every expected text ends in 0
// because a group holds only thousandths.
INSTANTIATE_TEST_SUITE_P(Groups, ReadingTextTest,
                         ::testing::Values(GroupCase{Bytes({0x00, 0x01, 0xF4}), 256, "0.5000"},
                                           GroupCase{Bytes({0x00, 0x03, 0x74}), 128, "0.5000"},
                                           GroupCase{Bytes({0x00, 0x01, 0xF4}), 128, "0.3720"},
                                           GroupCase{Bytes({0x01, 0x00, 0x00}), 128, "1.0000"},
                                           GroupCase{Bytes({0x01, 0x00, 0x00}), 256, "1.0000"},
                                           GroupCase{Bytes({0x00, 0x00, 0x00}), 128, "0.0000"},
                                           GroupCase{Bytes({0x00, 0x00, 0x01}), 128, "0.0010"},
                                           // b1 * K + b2 may exceed 1000: the sum carries into the whole part
                                           GroupCase{Bytes({0x02, 0x08, 0x00}), 128, "3.0240"},
                                           GroupCase{Bytes({0xFF, 0xFF, 0xFF}), 256, "320.5350"},
                                           GroupCase{Bytes({0xFF, 0xFF, 0xFF}), 128, "287.8950"}));

// Casing, surrounding spaces, a line end or two messages run together all make a block Other. Only
// a lower-case "ok" prefix may carry bytes after it.
TEST(ClassifyBlockTest, MatchesExactlyAndCaseSensitively)
{
    const struct
    {
        QByteArray block;
        ReaderMessage kind;
    } cases[] = {
        {"start", ReaderMessage::Start},
        {"end", ReaderMessage::End},
        {"ok", ReaderMessage::Data},
        {"ok" + Bytes({0, 3, 0x74}), ReaderMessage::Data},
        {"Start", ReaderMessage::Other},
        {"START", ReaderMessage::Other},
        {"END", ReaderMessage::Other},
        {"End", ReaderMessage::Other},
        {"OK", ReaderMessage::Other},
        {"Ok" + Bytes({0, 0, 0}), ReaderMessage::Other},
        {"o", ReaderMessage::Other},
        {"", ReaderMessage::Other},
        {"start\r\n", ReaderMessage::Other},
        {"end ", ReaderMessage::Other},
        {" start", ReaderMessage::Other},
        // two messages that arrived as one block
        {"startok" + Bytes({0, 3, 0x74}), ReaderMessage::Other},
        {"endstart", ReaderMessage::Other},
    };
    // Blocks holding bytes such as 0x74, or nothing at all, print unreadably, so the failure text
    // shows the block percent-encoded.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyBlock(c.block), c.kind) << c.block.toPercentEncoding().constData();
}

// Each group carries its own index as whole part, so a misplaced well shows.
QByteArray IndexedData(int groups, int tailBytes = 0)
{
    QByteArray block = "ok";
    for (int g = 0; g < groups; ++g)
        block += Bytes({g % 256, 0, 0});
    // The tail is 0x09 filler. Fewer than three such bytes never form a group, so they check that
    // a partial group is dropped.
    block += QByteArray(tailBytes, '\x09');
    return block;
}

// One size case: the complete groups sent, the stray bytes after them, and the number of wells
// ParseReading should report and fill.
struct CoverageCase
{
    int groups;
    int tailBytes; // an incomplete group after them
    int expectedWells;
};

class ParseReadingTest : public ::testing::TestWithParam<CoverageCase>
{
protected:
    ScriptedServices services;
    // Members are built in declaration order, and record is built from services, so services must
    // stay above it.
    ExperimentRecord record{services};
};

TEST_P(ParseReadingTest, FillsWellsColumnByColumnAndKeepsTheRest)
{
    const CoverageCase& c = GetParam();
    // Every well starts as "keep", so a well the block does not reach can be told apart from one
    // it wrote.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col)
            record.SetAbsorbance(row, col, QStringLiteral("keep"));

    const QByteArray block = IndexedData(c.groups, c.tailBytes);
    // The return value is the count of wells written, capped at the 96 wells of an 8 by 12 plate,
    // as the 100-group case shows.
    EXPECT_EQ(ParseReading(block, 128, record), c.expectedWells);
    for (int g = 0; g < 96; ++g) {
        // Group g lands in row g % 8 and column g / 8. For example, group 8 goes to row 0, column
        // 1, the well after H1.
        const int row = g % 8;
        const int col = g / 8;
        const QString expected = g < c.expectedWells ? QStringLiteral("%1.0000").arg(g) : QStringLiteral("keep");
        EXPECT_EQ(record.Absorbance(row, col), expected) << "group " << g;
    }
    // A short or overlong block is not an error: nothing is reported through services.
    EXPECT_TRUE(services.messages.isEmpty());
}

// The cases with 1 or 2 tail bytes check that a partial group neither counts nor shifts the
// complete groups before it.
INSTANTIATE_TEST_SUITE_P(Sizes, ParseReadingTest,
                         ::testing::Values(CoverageCase{96, 0, 96},  // "ok" + 288 bytes: the whole plate
                                           CoverageCase{8, 0, 8},    // "ok" + 24 bytes: A1 to H1
                                           CoverageCase{0, 0, 0},    // just "ok"
                                           CoverageCase{0, 2, 0},    // no complete group
                                           CoverageCase{13, 1, 13},  // incomplete group ignored
                                           CoverageCase{13, 2, 13},  //
                                           CoverageCase{100, 0, 96}, // groups beyond the plate ignored
                                           CoverageCase{96, 2, 96}));

TEST(ParseReadingTest, NonDataBlockWritesNothing)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    record.SetAbsorbance(0, 0, QStringLiteral("keep"));
    // Marking the record saved first lets IsModified show whether a rejected block touched it at
    // all.
    record.MarkSaved();
    // An upper-case "OK" with a full group behind it, a start message and an empty block are each
    // rejected before any group is read, so each returns 0.
    for (const QByteArray& block : {QByteArray("start"), QByteArray("OK") + Bytes({1, 0, 0}), QByteArray()})
        EXPECT_EQ(ParseReading(block, 128, record), 0);
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("keep"));
    EXPECT_FALSE(record.IsModified());
}

// Encoding keeps three decimals, so 1.2344 comes back as 1.2340. Values above 255.999 return as
// 255.9990 and negative values return as 0.0000.
TEST(EncodeReadingTest, RoundTripsThreeDecimalsForBothWeights)
{
    const QVector<double> ods = {0.0, 0.05, 0.5, 0.999, 1.0, 1.2344, 3.999, 255.999, 300.0, -1.0};
    const char* expected[] = {"0.0000", "0.0500", "0.5000",   "0.9990",   "1.0000",
                              "1.2340", "3.9990", "255.9990", "255.9990", "0.0000"};
    // Each weight encodes and decodes with the same K, so this checks the pair of functions
    // against each other and not a fixed byte layout.
    for (int k : {128, 256}) {
        const QVector<WellReading> wells = DecodeReading(EncodeReading(ods, k), k);
        ASSERT_EQ(wells.size(), ods.size());
        for (int i = 0; i < ods.size(); ++i)
            EXPECT_EQ(wells[i].od, QString::fromLatin1(expected[i])) << "K " << k << " value " << ods[i];
    }
}

// Pins the first five models. All use 8 data bits and no parity, only index 4 uses two stop bits,
// and only index 1 weighs groups with K 256.
TEST(ReaderModelsTest, LineSettingsAndWeights)
{
    const struct
    {
        int index;
        const char* name;
        qint32 baud;
        ReaderStopBits stopBits;
        int k;
    } cases[] = {
        {0, "普朗 9602/9602G/9602A", 2400, ReaderStopBits::One, 128},
        {1, "普朗 DNM-9606", 2400, ReaderStopBits::One, 256},
        {2, "Thermo Multiskan MK3", 9600, ReaderStopBits::One, 128},
        {3, "科华 ST360", 4800, ReaderStopBits::One, 128},
        {4, "Bio-Tek ELx800", 9600, ReaderStopBits::Two, 128},
    };
    // Files store a model by its index: a model added later goes at the end and leaves these where they are.
    ASSERT_GE(ReaderModels().size(), static_cast<int>(std::size(cases)));
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderModels().at(c.index).name, QString::fromUtf8(c.name));
        EXPECT_EQ(ReaderModels().at(c.index).k, c.k);
        // LineSettingsOf takes the index rather than the model entry, so it is checked against the
        // same table positions.
        const LineSettings settings = LineSettingsOf(c.index);
        EXPECT_EQ(settings.baudRate, c.baud) << c.index;
        EXPECT_EQ(settings.dataBits, 8) << c.index;
        EXPECT_EQ(settings.parity, ReaderParity::None) << c.index;
        EXPECT_EQ(settings.stopBits, c.stopBits) << c.index;
    }
}

// Each lookup turns settings text into a value and falls back instead of failing: byte size falls
// back to 5, parity to None and stop bits to One.
TEST(ReaderModelsTest, TextLookupsWithTheirDefaults)
{
    EXPECT_EQ(TextToByteSize(QStringLiteral("5")), 5);
    EXPECT_EQ(TextToByteSize(QStringLiteral("6")), 6);
    EXPECT_EQ(TextToByteSize(QStringLiteral("7")), 7);
    EXPECT_EQ(TextToByteSize(QStringLiteral("8")), 8);
    // Only the exact texts "5" to "8" count. "08" and " 8" are not trimmed or parsed as numbers,
    // and "9" is out of range.
    for (const char* other : {"9", "", "08", " 8"})
        EXPECT_EQ(TextToByteSize(QString::fromLatin1(other)), 5) << other;

    // The parity texts are the Chinese words for none, odd and even, plus "1" for mark and "0" for
    // space.
    EXPECT_EQ(TextToParity(QStringLiteral("无")), ReaderParity::None);
    EXPECT_EQ(TextToParity(QStringLiteral("奇")), ReaderParity::Odd);
    EXPECT_EQ(TextToParity(QStringLiteral("偶")), ReaderParity::Even);
    EXPECT_EQ(TextToParity(QStringLiteral("1")), ReaderParity::Mark);
    EXPECT_EQ(TextToParity(QStringLiteral("0")), ReaderParity::Space);
    // English names are not accepted and fall back to None.
    EXPECT_EQ(TextToParity(QStringLiteral("odd")), ReaderParity::None);

    EXPECT_EQ(TextToStopBits(QStringLiteral("1")), ReaderStopBits::One);
    EXPECT_EQ(TextToStopBits(QStringLiteral("1.5")), ReaderStopBits::OneAndHalf);
    EXPECT_EQ(TextToStopBits(QStringLiteral("2")), ReaderStopBits::Two);
    // There is no setting for 3 stop bits, so that text falls back to One.
    EXPECT_EQ(TextToStopBits(QStringLiteral("3")), ReaderStopBits::One);
}

} // namespace
