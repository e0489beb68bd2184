// The window-free rules behind the editor's two plate grids: numbering, the clipboard, normalisation, keys.
#include "experiment/AbsorbanceEditing.h"
#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/PlateGridModel.h"
#include "experiment/PlateNumbering.h"
#include "experiment/SampleTableModel.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <ostream>

// Declaring PrintTo inside Qt's namespace lets gtest find it by argument-dependent lookup and
// print a QString as its quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// "C5" -> {row 2, col 4}
std::pair<int, int> Well(const QString& name)
{
    // The name is not checked, so only well-formed names from these tables may be passed; a
    // lower-case letter or a missing number gives a wrong well without any error.
    return {name.at(0).unicode() - 'A', name.mid(1).toInt() - 1};
}

QString WellName(int row, int col)
{
    // Inverse of Well: row 2, col 4 gives "C5".
    return QChar(u'A' + row) + QString::number(col + 1);
}

WellRange Range(const QString& from, const QString& to)
{
    const auto [top, left] = Well(from);
    const auto [bottom, right] = Well(to);
    // WellRange takes left, top, right, bottom, which is columns before rows, unlike Well's
    // row-then-column pair.
    return {left, top, right, bottom};
}

// Every assigned well in plate order, "A1:P B1:P ...".
QString Layout(const ExperimentRecord& record)
{
    QStringList wells;
    // Columns form the outer loop and rows the inner one, so plate order walks down each column
    // (A1, B1 ... H1, A2), as the expected strings do.
    for (int col = 0; col < ExperimentRecord::kCols; ++col)
        for (int row = 0; row < ExperimentRecord::kRows; ++row)
            if (record.LayoutCode(row, col) != QLatin1String("-"))
                wells << WellName(row, col) + QLatin1Char(':') + record.LayoutCode(row, col);
    return wells.join(QLatin1Char(' '));
}

// Every well whose absorbance is not "0.0000", in plate order, "A1=0.5120 ...".
QString Values(const ExperimentRecord& record)
{
    QStringList wells;
    for (int col = 0; col < ExperimentRecord::kCols; ++col)
        for (int row = 0; row < ExperimentRecord::kRows; ++row)
            if (record.Absorbance(row, col) != QLatin1String("0.0000"))
                wells << WellName(row, col) + QLatin1Char('=') + record.Absorbance(row, col);
    return wells.join(QLatin1Char(' '));
}

class RecordFixture
{
protected:
    // Each test starts from a new English record marked saved, so IsModified afterwards reports
    // only what the test itself did.
    RecordFixture()
    {
        SetEnglish(true);
        record.ResetToNew();
        record.MarkSaved();
    }
    // The arguments come in positive, negative, blank, count, repeats order, but sample repeats
    // are entered before the sample count; an empty string enters an empty count.
    void Configure(const char* pos, const char* neg, const char* blank, const char* count, const char* repeats)
    {
        EnterCount(record, ExperimentRecord::PositiveCtrlRepeats, QString::fromUtf8(pos));
        EnterCount(record, ExperimentRecord::NegativeCtrlRepeats, QString::fromUtf8(neg));
        EnterCount(record, ExperimentRecord::BlankRepeats, QString::fromUtf8(blank));
        EnterCount(record, ExperimentRecord::SampleRepeats, QString::fromUtf8(repeats));
        EnterCount(record, ExperimentRecord::SampleCount, QString::fromUtf8(count));
    }
    // "A1:P A2:P" -> codes written into the plate
    void Place(const QString& wells)
    {
        // Items are split on spaces with empty parts skipped, so an empty layout places nothing;
        // the text after the first ':' is the code.
        for (const QString& item : wells.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto [row, col] = Well(item.section(QLatin1Char(':'), 0, 0));
            // Any code can be written this way, including ones numbering would never produce, such
            // as "X" or "Q".
            record.SetLayoutCode(row, col, item.section(QLatin1Char(':'), 1));
        }
    }

    ScriptedServices services;
    ExperimentRecord record{services};
};

// --- numbering ---

struct NumberingCase
{
    const char* name;
    const char *pos, *neg, *blank, *count, *repeats;
    const char* before; // layout before the release
    // The two corners of the selection, released at once.
    const char* from;
    const char* to;
    const char* after; // every assigned well after it
};

class Numbering : public RecordFixture, public ::testing::TestWithParam<NumberingCase>
{
};

TEST_P(Numbering, FillsTheSelectionInPlateOrder)
{
    const NumberingCase& c = GetParam();
    Configure(c.pos, c.neg, c.blank, c.count, c.repeats);
    Place(QString::fromUtf8(c.before));
    // Marked saved after placing, so the IsModified check below reflects only NumberWells.
    record.MarkSaved();

    NumberWells(record, Range(QString::fromUtf8(c.from), QString::fromUtf8(c.to)));

    EXPECT_EQ(Layout(record), QString::fromUtf8(c.after));
    EXPECT_TRUE(record.IsModified());
}

// FullPlate traced: 2 positives, 2 negatives and 3 samples of 2 repeats need 2+2+6 = 10 wells,
// filled down column 1 (A1 to H1) and on to A2 and B2. In one release, any assigned well inside
// the selection is given back first, and only the wells that were free are filled (ClearAndFill
// leaves just A4:P). Codes already on the plate count towards what is needed (OnlyMissingWells
// adds one P, one N and S1). Unknown codes inside the selection are dropped, but outside it they
// stay (A12:Q). Extra wells left over after a lowered count are kept.
const NumberingCase kNumbering[] = {
    {"FullPlate", "2", "2", "0", "3", "2", "", "A1", "H12", "A1:P B1:P C1:N D1:N E1:S1 F1:S1 G1:S2 H1:S2 A2:S3 B2:S3"},
    {"TwoRowsWalkDownEachColumn", "2", "2", "0", "3", "2", "", "A1", "B12",
     "A1:P B1:P A2:N B2:N A3:S1 B3:S1 A4:S2 B4:S2 A5:S3 B5:S3"},
    {"ClearAndFillInOneRelease", "2", "0", "0", "1", "1", "A1:P A2:P A3:S1", "A1", "A4", "A4:P"},
    {"BlankComesFirst", "2", "2", "1", "1", "1", "", "A1", "H1", "A1:B B1:P C1:P D1:N E1:N F1:S1"},
    {"EmptyControlCountsPlaceNoControls", "", "", "", "2", "1", "", "A1", "D1", "A1:S1 B1:S2"},
    {"RowsWithoutIdPlaceNothing", "1", "0", "0", "", "1", "", "A1", "C1", "A1:P"},
    {"OnlyMissingWellsAreFilled", "2", "2", "0", "1", "1", "C3:P D3:N", "A1", "H1", "A1:P B1:N C1:S1 C3:P D3:N"},
    {"UnknownCodeIsTakenBack", "0", "0", "0", "", "1", "B2:X", "A1", "C3", ""},
    {"WellsOutsideStayAsTheyAre", "1", "1", "0", "", "1", "H12:P A12:Q", "A1", "B2", "A1:N A12:Q H12:P"},
    {"LoweredCountLeavesExtraWellsUntilSelected", "1", "0", "0", "", "1", "A1:P B1:P", "C1", "D1", "A1:P B1:P"},
};

// The fourth argument names each instance after its case, so a failure reads as
// Plate/Numbering.FullPlate rather than a bare number.
INSTANTIATE_TEST_SUITE_P(Plate, Numbering, ::testing::ValuesIn(kNumbering),
                         [](const auto& info) { return std::string(info.param.name); });

class NumberingClicks : public RecordFixture, public ::testing::Test
{
};

TEST_F(NumberingClicks, ClickTakesAWellBackAndAgainGivesItBack)
{
    Configure("2", "2", "0", "3", "2");
    // The whole plate is filled first, so the single-well clicks below act on an assigned well.
    NumberWells(record, Range(QStringLiteral("A1"), QStringLiteral("H12")));
    const QString complete = Layout(record);

    // Selecting only an assigned well gives it back as "-"; selecting it again refills it with the
    // one code now missing, P, restoring the full layout.
    NumberWells(record, Range(QStringLiteral("A1"), QStringLiteral("A1")));
    EXPECT_EQ(record.LayoutCode(0, 0), QStringLiteral("-"));
    NumberWells(record, Range(QStringLiteral("A1"), QStringLiteral("A1")));
    EXPECT_EQ(Layout(record), complete);
}

TEST_F(NumberingClicks, MarksChangedEvenWhenNothingChanges)
{
    // Nothing is due to be placed, yet the release still counts as an edit.
    Configure("0", "0", "0", "", "1");
    record.MarkSaved();
    NumberWells(record, Range(QStringLiteral("A1"), QStringLiteral("A1")));
    EXPECT_EQ(Layout(record), QString());
    EXPECT_TRUE(record.IsModified());
}

// --- paste ---

struct PasteCase
{
    const char* name;
    const char* text;
    // The single well the paste starts from.
    const char* at;
    const char* values;    // every non-zero well afterwards
    const char* selection; // "F1:H12"; empty when nothing was pasted
};

class Paste : public RecordFixture, public ::testing::TestWithParam<PasteCase>
{
};

// Makes rows × cols copies of value, with tabs between cells and CRLF after each row, like a
// spreadsheet copy.
QString Block(int rows, int cols, const QString& value)
{
    QString text;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << value;
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

TEST_P(Paste, WritesNormalisedValuesAndSelectsTheBlock)
{
    const PasteCase& c = GetParam();
    record.MarkSaved();
    const QString at = QString::fromUtf8(c.at);
    // The result is the block actually written, or nullopt when the text held nothing to paste.
    const std::optional<WellRange> selection = PasteAbsorbances(record, Range(at, at), QString::fromUtf8(c.text));

    EXPECT_EQ(Values(record), QString::fromUtf8(c.values));
    const QString wanted = QString::fromUtf8(c.selection);
    // An empty expected selection means nothing was pasted, and then the record must also stay
    // unmodified.
    if (wanted.isEmpty()) {
        EXPECT_FALSE(selection.has_value());
        EXPECT_FALSE(record.IsModified());
    } else {
        ASSERT_TRUE(selection.has_value());
        // Compared by the names of its top-left and bottom-right corners.
        EXPECT_EQ(WellName(selection->top, selection->left) + QLatin1Char(':') +
                      WellName(selection->bottom, selection->right),
                  wanted);
        EXPECT_TRUE(record.IsModified());
    }
}

// Text rows go to plate rows and cells to columns: in SpreadsheetBlock, "0.512\t0.498" fills A1
// and A2, and "1.2\tabc" fills B1 and B2. Because "abc" becomes 0.0000, B2 is missing from the
// values, but it is still inside the selection. Empty cells and empty rows still take their place
// (B3 and B1 stay zero). A trailing tab widens the block, and a block at H12 is clipped to that
// one well. Text made only of blanks pastes nothing.
const PasteCase kPaste[] = {
    {"SpreadsheetBlock", "0.512\t0.498\r\n1.2\tabc\r\n", "A1", "A1=0.5120 B1=1.2000 A2=0.4980", "A1:B2"},
    {"NegativeValueKeepsItsCell", "-0.002\t0.5\t-1", "A1", "A1=-0.0020 A2=0.5000 A3=-1.0000", "A1:A3"},
    {"EveryTabSeparatesOneCell", "0.5\t\t0.7\r", "B2", "B2=0.5000 B4=0.7000", "B2:B4"},
    {"DecimalComma", "0,512\t1,5", "A1", "A1=0.5120 A2=1.5000", "A1:A2"},
    {"LineFeedEndsARow", "1\n2\n", "A1", "A1=1.0000 B1=2.0000", "A1:B1"},
    {"EmptyRowBetweenTwoCarriageReturns", "1\r\r2", "A1", "A1=1.0000 C1=2.0000", "A1:C1"},
    {"QuotedCell", "\"0.25\"", "C3", "C3=0.2500", "C3:C3"},
    {"TrailingTabAddsAnEmptyCell", "0.3\t", "A11", "A11=0.3000", "A11:A12"},
    {"CornerTakesOnlyTheFirstCell", "1\t2\r\n3\t4\r\n", "H12", "H12=1.0000", "H12:H12"},
    {"NothingToPaste", "", "A1", "", ""},
    {"OnlyBlanks", " \r\n ", "A1", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Clipboard, Paste, ::testing::ValuesIn(kPaste),
                         [](const auto& info) { return std::string(info.param.name); });

class Clipboard : public RecordFixture, public ::testing::Test
{
};

// A 3 × 14 block at F1 covers rows F to H; columns 13 and 14 fall off the plate, so the selection
// ends at H12.
TEST_F(Clipboard, WideBlockIsClippedAtColumnTwelve)
{
    const auto selection = PasteAbsorbances(record, Range(QStringLiteral("F1"), QStringLiteral("F1")),
                                            Block(3, 14, QStringLiteral("0.1")));
    ASSERT_TRUE(selection);
    EXPECT_EQ(*selection, Range(QStringLiteral("F1"), QStringLiteral("H12")));
    for (int row = 0; row < ExperimentRecord::kRows; ++row)
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            EXPECT_EQ(record.Absorbance(row, col), row >= 5 ? QStringLiteral("0.1000") : QStringLiteral("0.0000"))
                << qPrintable(WellName(row, col));
}

TEST_F(Clipboard, CopyWritesTabsAndCrLfAfterEveryRow)
{
    record.SetAbsorbance(0, 0, QStringLiteral("0.1000"));
    record.SetAbsorbance(0, 1, QStringLiteral("0.2000"));
    record.SetAbsorbance(1, 0, QStringLiteral("0.3000"));
    record.SetAbsorbance(1, 1, QStringLiteral("0.4000"));
    // Every row ends with CRLF, the last one included.
    EXPECT_EQ(CopyAbsorbances(record, Range(QStringLiteral("A1"), QStringLiteral("B2"))),
              QStringLiteral("0.1000\t0.2000\r\n0.3000\t0.4000\r\n"));
}

TEST_F(Clipboard, CopiedBlockPastedAtItsCornerChangesNothing)
{
    for (int row = 0; row < ExperimentRecord::kRows; ++row)
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            record.SetAbsorbance(row, col, NormalizeAbsorbance(QString::number(row * 0.1 - col * 0.013)));
    const QString before = Values(record);
    const WellRange block = Range(QStringLiteral("B3"), QStringLiteral("G10"));

    // Copying and then pasting the same block must change nothing, so CopyAbsorbances writes
    // exactly what PasteAbsorbances reads.
    const auto selection = PasteAbsorbances(record, block, CopyAbsorbances(record, block));

    EXPECT_EQ(Values(record), before);
    ASSERT_TRUE(selection);
    EXPECT_EQ(*selection, block);
}

TEST_F(Clipboard, ClearZeroesTheRangeOnlyAndMarksChanged)
{
    // Two rows of three ones at A1 fill A1 to A3 and B1 to B3; clearing A2:B3 zeroes columns 2 and
    // 3 of both rows and leaves A1 and B1.
    PasteAbsorbances(record, Range(QStringLiteral("A1"), QStringLiteral("A1")), Block(2, 3, QStringLiteral("1")));
    record.MarkSaved();
    ClearAbsorbances(record, Range(QStringLiteral("A2"), QStringLiteral("B3")));
    EXPECT_EQ(Values(record), QStringLiteral("A1=1.0000 B1=1.0000"));
    EXPECT_TRUE(record.IsModified());
}

// --- normalisation and keys ---

struct TextCase
{
    const char* in;
    const char* out;
};

class Normalise : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(Normalise, GivesFourDecimalsWithAPoint)
{
    EXPECT_EQ(NormalizeAbsorbance(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// A lone comma is a decimal point, but a comma mixed with a point gives 0.0000. Rounding is to
// four places, and -0.00001 becomes "0.0000" with no sign. NaN and infinity become zero. OVER and
// ERROR are trimmed and kept in upper case, while any other word, such as OVERFLOW, is zero. A
// huge value is written out in full, not as an exponent.
INSTANTIATE_TEST_SUITE_P(
    Values, Normalise,
    ::testing::Values(TextCase{"1.5", "1.5000"}, TextCase{"", "0.0000"}, TextCase{"abc", "0.0000"},
                      TextCase{"0,512", "0.5120"}, TextCase{"1,234.5", "0.0000"}, TextCase{"-0.002", "-0.0020"},
                      TextCase{" 0.3 ", "0.3000"}, TextCase{"1e-3", "0.0010"}, TextCase{"0.00005", "0.0001"},
                      TextCase{"-0.00001", "0.0000"}, TextCase{".5", "0.5000"}, TextCase{"2.", "2.0000"},
                      TextCase{"nan", "0.0000"}, TextCase{"inf", "0.0000"}, TextCase{"OVER", "OVER"},
                      TextCase{" over ", "OVER"}, TextCase{"OVERFLOW", "0.0000"}, TextCase{"ERROR", "ERROR"},
                      TextCase{" error", "ERROR"},
                      TextCase{"1e70",
                               "10000000000000000000000000000000000000000000000000000000000000000000000.0000"}));

// What the cell editor hands to the grid's model when the user finishes typing into A1, which held 0.7000.
struct TypedCase
{
    const char* typed;
    const char* stored;
    bool accepted;
    bool warned;        // shown in the warning colour with a hint
    const char* status; // the status-bar line, "" for none
};

class TypedValue : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedValue, ReadsAsPastingDoesAndNeverTurnsTextIntoZero)
{
    const TypedCase& c = GetParam();
    SetEnglish(true);
    ScriptedServices services;
    ExperimentRecord record(services);
    // A1 starts at 0.7000, so a refused text can be seen keeping it.
    record.SetAbsorbance(0, 0, QStringLiteral("0.7000"));
    PlateGridModel model(record, PlateGridModel::Absorbances);
    // The spy records each statusMessage emission together with its text argument.
    QSignalSpy status(&model, &PlateGridModel::statusMessage);
    const QModelIndex a1 = model.index(0, 0);

    // setData with no role uses Qt::EditRole, the path a finished cell edit takes.
    EXPECT_EQ(model.setData(a1, QString::fromUtf8(c.typed)), c.accepted);

    EXPECT_EQ(record.Absorbance(0, 0), QString::fromUtf8(c.stored));
    // Whatever was stored must already be in the normalised form.
    EXPECT_EQ(record.Absorbance(0, 0), NormalizeAbsorbance(QString::fromUtf8(c.stored))) << "kept in 0.0000 form";
    // A warning shows as both a foreground colour and a tooltip; in-range values set neither role.
    EXPECT_EQ(a1.data(Qt::ForegroundRole).isValid(), c.warned);
    EXPECT_EQ(a1.data(Qt::ToolTipRole).isValid(), c.warned);
    if (*c.status) {
        ASSERT_EQ(status.count(), 1);
        EXPECT_EQ(status.at(0).at(0).toString(), QString::fromUtf8(c.status));
    } else {
        EXPECT_EQ(status.count(), 0);
    }
}

// The tooltip for values outside -0.5 to 10; the bounds themselves count as in range, as the "10"
// and "-0.5" cases show.
const char kRangeHint[] = "Outside a reader's range (-0.5 to 10): please check the value.";

// Texts that are not numbers are refused and keep the old value, unlike NormalizeAbsorbance, which
// would turn them into 0.0000; an empty entry is still taken as 0.0000. Out-of-range numbers are
// accepted but warned, and the status line names the well and the stored value.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedValue,
    ::testing::Values(TypedCase{"0,512", "0.5120", true, false, ""}, TypedCase{"1,2", "1.2000", true, false, ""},
                      TypedCase{"-0.05", "-0.0500", true, false, ""}, TypedCase{"", "0.0000", true, false, ""},
                      TypedCase{"1.2.3", "0.7000", false, false, "\"1.2.3\" is not a number; A1 keeps 0.7000."},
                      TypedCase{"1,2,3", "0.7000", false, false, "\"1,2,3\" is not a number; A1 keeps 0.7000."},
                      TypedCase{"10", "10.0000", true, false, ""}, TypedCase{"-0.5", "-0.5000", true, false, ""},
                      TypedCase{"512", "512.0000", true, true,
                                "A1 512.0000: Outside a reader's range (-0.5 to 10): "
                                "please check the value."},
                      TypedCase{"-0.51", "-0.5100", true, true,
                                "A1 -0.5100: Outside a reader's range (-0.5 to 10): "
                                "please check the value."}));

TEST(TypedValue, LoadedImplausibleValuesAreMarkedToo)
{
    SetEnglish(true);
    ScriptedServices services;
    ExperimentRecord record(services);
    PlateGridModel model(record, PlateGridModel::Absorbances);
    // The value goes straight into the record after the model exists; 10.0001 is still marked,
    // because the check is made when the data is read.
    record.SetAbsorbance(3, 4, QStringLiteral("10.0001"));
    EXPECT_EQ(model.index(3, 4).data(Qt::ToolTipRole).toString(), QString::fromUtf8(kRangeHint));
    EXPECT_FALSE(model.index(3, 5).data(Qt::ToolTipRole).isValid());
    PlateGridModel layout(record, PlateGridModel::LayoutCodes);
    // The layout grid never takes the warning colour, even for a well whose absorbance is out of
    // range.
    EXPECT_FALSE(layout.index(3, 4).data(Qt::ForegroundRole).isValid());
}

TEST(NormaliseAll, RewritesOnlyWellsThatDiffer)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    record.SetAbsorbance(2, 3, QStringLiteral("1.5"));
    record.SetAbsorbance(7, 11, QStringLiteral("x"));
    QSignalSpy spy(&record, &ExperimentRecord::absorbanceChanged);
    // Only the two wells not in normalised form emit absorbanceChanged; wells that already match
    // are left alone.
    NormalizeAllAbsorbances(record);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(record.Absorbance(2, 3), QStringLiteral("1.5000"));
    EXPECT_EQ(record.Absorbance(7, 11), QStringLiteral("0.0000"));
}

struct KeyCase
{
    char16_t in;
    AbsorbanceKey kind;
    char16_t out;
};

class KeyFilter : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyFilter, ClassifiesTypedCharacters)
{
    // The character is handed over by reference and may be rewritten; the second check reads the
    // rewritten value.
    QChar ch(GetParam().in);
    EXPECT_EQ(ClassifyAbsorbanceKey(ch), GetParam().kind);
    EXPECT_EQ(ch, QChar(GetParam().out));
}

// Full-width 。 and ， become '.' and ','; a comma counts as a value key because it can be a decimal
// separator. The control characters 3, 22, 8, 13 and 27 map to Copy, Paste, Clear, Enter and
// Escape, while 24, '+', letters and spaces are discarded.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilter,
    ::testing::Values(KeyCase{u'。', AbsorbanceKey::Value, u'.'}, KeyCase{u'.', AbsorbanceKey::Value, u'.'},
                      KeyCase{u'0', AbsorbanceKey::Value, u'0'}, KeyCase{u'9', AbsorbanceKey::Value, u'9'},
                      KeyCase{u'a', AbsorbanceKey::Discard, u'a'}, KeyCase{u'-', AbsorbanceKey::Sign, u'-'},
                      KeyCase{u'+', AbsorbanceKey::Discard, u'+'}, KeyCase{u' ', AbsorbanceKey::Discard, u' '},
                      KeyCase{u',', AbsorbanceKey::Value, u','}, KeyCase{u'，', AbsorbanceKey::Value, u','},
                      KeyCase{3, AbsorbanceKey::Copy, 3}, KeyCase{22, AbsorbanceKey::Paste, 22},
                      KeyCase{8, AbsorbanceKey::Clear, 8}, KeyCase{13, AbsorbanceKey::Enter, 13},
                      KeyCase{27, AbsorbanceKey::Escape, 27}, KeyCase{24, AbsorbanceKey::Discard, 24}));

struct EnterCase
{
    const char* from;
    const char* to;
    const char* current;
    const char* next;
};

class EnterWalk : public ::testing::TestWithParam<EnterCase>
{
};

TEST_P(EnterWalk, MovesOneWellInPlateOrder)
{
    const EnterCase& c = GetParam();
    // Only the current well's column is passed along with the selection; the expected wells
    // include wrapping from the last row into the next column, and from H12 back to A1.
    const auto [row, col] = NextWellOnEnter(Range(QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                                            Well(QString::fromUtf8(c.current)).second);
    EXPECT_EQ(WellName(row, col), QString::fromUtf8(c.next));
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterWalk,
                         ::testing::Values(EnterCase{"C5", "C5", "C5", "D5"}, EnterCase{"H12", "H12", "H12", "A1"},
                                           EnterCase{"H1", "H1", "H1", "A2"}, EnterCase{"A1", "A1", "A1", "B1"},
                                           EnterCase{"A3", "C4", "A3", "B3"}, EnterCase{"F2", "H2", "F2", "A3"}));

TEST(CountKeys, OnlyDigitsAndBackspacePass)
{
    // 8 is backspace; the minus sign, the point, spaces and other control characters all fail, so
    // counts take whole non-negative numbers only.
    for (char16_t c : {u'0', u'5', u'9', char16_t(8)})
        EXPECT_TRUE(IsCountKey(QChar(c))) << int(c);
    for (char16_t c : {u'a', u'-', u'.', u' ', char16_t(3), char16_t(22), char16_t(24)})
        EXPECT_FALSE(IsCountKey(QChar(c))) << int(c);
}

// --- models ---

class Models : public RecordFixture, public ::testing::Test
{
};

TEST_F(Models, PlateModelFollowsTheRecordAndEditsOnlyAbsorbances)
{
    // Two models share one record, one for each grid.
    PlateGridModel layout(record, PlateGridModel::LayoutCodes);
    PlateGridModel values(record, PlateGridModel::Absorbances);
    QSignalSpy layoutSpy(&layout, &QAbstractItemModel::dataChanged);
    QSignalSpy valueSpy(&values, &QAbstractItemModel::dataChanged);

    // A layout change reaches only the layout model, as a single dataChanged for exactly that
    // cell.
    record.SetLayoutCode(2, 4, QStringLiteral("P"));
    ASSERT_EQ(layoutSpy.count(), 1);
    EXPECT_EQ(layoutSpy.at(0).at(0).toModelIndex(), layout.index(2, 4));
    EXPECT_EQ(layout.index(2, 4).data().toString(), QStringLiteral("P"));
    EXPECT_EQ(valueSpy.count(), 0);

    // The layout model refuses edits and reports its cells as not editable.
    EXPECT_FALSE(layout.setData(layout.index(0, 0), QStringLiteral("N")));
    EXPECT_FALSE(layout.flags(layout.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // An absorbance edit is normalised before it is stored, and the absorbance model emits
    // dataChanged for it once.
    EXPECT_TRUE(values.setData(values.index(7, 11), QStringLiteral("1.5")));
    EXPECT_EQ(record.Absorbance(7, 11), QStringLiteral("1.5000"));
    EXPECT_EQ(valueSpy.count(), 1);

    // Columns are numbered 1 to 12 and rows lettered A to H.
    EXPECT_EQ(layout.headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    EXPECT_EQ(layout.headerData(11, Qt::Horizontal).toString(), QStringLiteral("12"));
    EXPECT_EQ(layout.headerData(7, Qt::Vertical).toString(), QStringLiteral("H"));
}

TEST_F(Models, SampleModelFollowsTheCountAndKeepsIdsReadOnly)
{
    SampleTableModel model(record);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A new sample count resets the model once, rather than inserting rows.
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("3"));
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("S3"));
    // New rows get ids S1 to Sn; the repeats column reads "1" here.
    EXPECT_EQ(model.index(2, 2).data().toString(), QStringLiteral("1"));

    // The id column refuses edits and the stored id stays S1.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("X")));
    EXPECT_EQ(record.SampleTable()[0].id, QStringLiteral("S1"));
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("serum, day 3")));
    // An ASCII comma in a remark is stored as a full-width comma.
    EXPECT_EQ(record.SampleTable()[0].remark, QStringLiteral("serum， day 3"));
    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("4")));
    EXPECT_EQ(CountText(record.SampleTable()[1].repeats), QStringLiteral("4"));

    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Remarks"));
    // Headers follow the language in force when they are read.
    SetEnglish(false);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("重复数"));
    SetEnglish(true);
}

} // namespace
