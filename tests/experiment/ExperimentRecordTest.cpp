/*
 * Tests ExperimentRecord, the state behind one experiment: its new-experiment defaults, count
 * fields, sample table, judgment-method presets, plate cells, change tracking and order id.
 * RecordTest fixes the language and clock, resets the record and marks it saved, so each test
 * starts unmodified. Every message the record shows lands in ScriptedServices, and tests compare
 * those messages exactly. Counts go in through EnterCount, which refuses texts that are no whole
 * number and any setup whose wells pass the 96-well plate. The sample table follows the sample
 * count and sample repeats, and can bring back removed rows while remembering is on.
 */
#include "experiment/ExperimentRecord.h"
#include "base/Clock.h"
#include "experiment/CountText.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Exact limit message, compared as English text, which is why SetUp switches to English.
const QString kLimit = QStringLiteral("Exceeds 96 wells, invalid input!");

class RecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English makes messages and preset texts predictable, and the fixed time makes TestDate
        // and OrderId predictable.
        SetEnglish(true);
        Clock::SetFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
        // Reset, then mark saved, so IsModified starts false and each test sees only its own
        // edits.
        record.ResetToNew();
        record.MarkSaved();
    }
    // Hands Clock a null QDateTime after each test, in place of the time fixed in SetUp.
    void TearDown() override { Clock::SetFixed(QDateTime()); }

    // Controls as given; then the sample setup.
    void Setup(const char* pos, const char* neg, const char* blank, const char* count, const char* repeats)
    {
        // Controls go in first, then repeats, then the sample count last, so the count is checked
        // against the controls and wells per sample already given.
        EnterCount(record, ExperimentRecord::PositiveCtrlRepeats, QString::fromUtf8(pos));
        EnterCount(record, ExperimentRecord::NegativeCtrlRepeats, QString::fromUtf8(neg));
        EnterCount(record, ExperimentRecord::BlankRepeats, QString::fromUtf8(blank));
        EnterCount(record, ExperimentRecord::SampleRepeats, QString::fromUtf8(repeats));
        EnterCount(record, ExperimentRecord::SampleCount, QString::fromUtf8(count));
    }

    // Reads one column of the sample table. Repeats goes through CountText, so an empty count
    // reads as an empty string.
    QStringList Ids() const
    {
        QStringList ids;
        for (const SampleRow& row : record.SampleTable())
            ids << row.id;
        return ids;
    }
    QStringList Repeats() const
    {
        QStringList repeats;
        for (const SampleRow& row : record.SampleTable())
            repeats << CountText(row.repeats);
        return repeats;
    }

    // services is declared before record, so it is built first and exists when it is passed to
    // record's constructor.
    ScriptedServices services;
    ExperimentRecord record{services};
};

// A record built without ResetToNew has six default rows. Its plate reads "-" and "0.0000" even at
// the last cell (7,11). It has no method (index -1) and is not modified.
TEST(RecordCreation, StartsWithEmptyPlateAndSixEmptyRows)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    EXPECT_EQ(record.SampleRowCount(), 6);
    EXPECT_EQ(record.SampleTable().front(), SampleRow());
    EXPECT_EQ(record.LayoutCode(7, 11), QStringLiteral("-"));
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.0000"));
    EXPECT_EQ(record.Method().Index(), -1);
    EXPECT_FALSE(record.IsModified());
}

TEST_F(RecordTest, ResetGivesANewExperiment)
{
    // ResetToNew's presets: 2 positive, 2 negative, 0 blank, 1 well per sample and no sample
    // count.
    EXPECT_EQ(record.Text(ExperimentRecord::KitBrand), QStringLiteral("Corvane"));
    EXPECT_EQ(record.Text(ExperimentRecord::TestMethod), QStringLiteral("ELISA"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::PositiveCtrlRepeats)), QStringLiteral("2"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::NegativeCtrlRepeats)), QStringLiteral("2"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), QStringLiteral("0"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::SampleRepeats)), QStringLiteral("1"));
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::SampleCount)).isEmpty());
    EXPECT_EQ(record.TestDate(), Clock::Now());
    EXPECT_TRUE(record.OrderId().isEmpty());
    // The six initial rows get their replicates from the sample-repeats rule; IDs stay empty.
    EXPECT_EQ(Repeats(), QStringList(6, QStringLiteral("1")));
    EXPECT_EQ(Ids(), QStringList(6, QString()));
    EXPECT_TRUE(services.messages.isEmpty());

    // The kit brand follows the language in force when the record is reset.
    SetEnglish(false);
    record.ResetToNew();
    EXPECT_EQ(record.Text(ExperimentRecord::KitBrand), QStringLiteral("岱禾"));
}

// One well setup and whether it passes the 96-well plate. For example, 2+2+0+92×1 = 96 fits, while
// 93 samples make 97.
struct LimitCase
{
    const char* pos;
    const char* neg;
    const char* blank;
    const char* count;
    const char* repeats;
    bool exceeds;
};

class WellLimit : public RecordTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(WellLimit, CountsControlsAndSampleWells)
{
    const LimitCase& c = GetParam();
    // Starts from no samples and one well per sample, so entering the controls cannot reach the
    // limit before the count is set.
    EnterCount(record, ExperimentRecord::SampleCount, QString());
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("1"));
    Setup(c.pos, c.neg, c.blank, c.count, c.repeats);
    // A control count that is no number is refused with a message of its own and leaves the field empty.
    const bool refused = services.messages.contains(kLimit);
    EXPECT_EQ(refused, c.exceeds);
    // On a refusal, the limit message must be the last one shown. Otherwise the record must not
    // exceed, and the count must be taken as typed.
    if (c.exceeds) {
        EXPECT_EQ(services.messages.constLast(), kLimit);
    } else {
        EXPECT_FALSE(record.ExceedsWellLimit());
        EXPECT_EQ(CountText(record.Count(ExperimentRecord::SampleCount)), QString::fromUtf8(c.count));
    }
}

// A blank of 1 gives 2+2+1+92 = 97. With two wells per sample, 4+46×2 = 96 fits and 47 samples
// make 98. Empty controls give 1+1+0+94 = 96. A refused "x" keeps two positive wells, so 2+2+92 =
// 96. With zero wells, 96 samples fit but 2000000000 do not. 50000×50000 is 2.5 billion, beyond a
// 32-bit int, and must still read as exceeding.
INSTANTIATE_TEST_SUITE_P(
    Cases, WellLimit,
    ::testing::Values(LimitCase{"2", "2", "0", "92", "1", false}, LimitCase{"2", "2", "0", "93", "1", true},
                      LimitCase{"2", "2", "1", "92", "1", true}, LimitCase{"2", "2", "0", "46", "2", false},
                      LimitCase{"2", "2", "0", "47", "2", true},
                      // empty controls count one well each, an empty blank none
                      LimitCase{"", "", "", "94", "1", false}, LimitCase{"", "", "", "95", "1", true},
                      // a control count that is no number is refused: the preset's two wells stay
                      LimitCase{"x", "2", "0", "92", "1", false}, LimitCase{"x", "2", "0", "93", "1", true},
                      // no wells per sample: the count still cannot pass the plate
                      LimitCase{"2", "2", "0", "96", "0", false}, LimitCase{"2", "2", "0", "2000000000", "0", true},
                      LimitCase{"2", "2", "0", "50000", "50000", true}));

// 93 samples make 97 wells, so the count is refused once and emptied. The table drops to one empty
// row, as for any empty count.
TEST_F(RecordTest, RefusedSampleCountEmptiesItAndLeavesOneEmptyRow)
{
    Setup("2", "2", "0", "93", "1");
    EXPECT_EQ(services.messages, QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::SampleCount)).isEmpty());
    ASSERT_EQ(record.SampleRowCount(), 1);
    EXPECT_EQ(record.SampleTable().front(), SampleRow());
}

// With the plate exactly full at 96, one blank well is refused on its own. Only the blank field is
// emptied, and the count and its 92 rows stay.
TEST_F(RecordTest, RefusedControlCountIsEmptiedAndOthersStay)
{
    Setup("2", "2", "0", "92", "1");
    EnterCount(record, ExperimentRecord::BlankRepeats, QStringLiteral("1"));
    EXPECT_EQ(services.messages, QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::BlankRepeats)).isEmpty());
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::SampleCount)), QStringLiteral("92"));
    EXPECT_EQ(record.SampleRowCount(), 92);
}

TEST_F(RecordTest, RefusedRepeatsThatStillExceedWithDefaultStopAfterSecondMessage)
{
    Setup("2", "2", "0", "46", "2");
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("3"));
    // 46 x 3 exceeds; emptied it counts 1 per sample again, which fits.
    EXPECT_EQ(services.messages, QStringList{kLimit});
    EXPECT_EQ(Repeats(), QStringList(46, QStringLiteral("1")));
    services.messages.clear();
    // 60+2+46 = 108 is refused. Emptied, the positive control counts one well, and 1+2+46 = 49
    // fits, so no second message follows.
    EnterCount(record, ExperimentRecord::PositiveCtrlRepeats, QStringLiteral("60"));
    EXPECT_EQ(services.messages, QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::PositiveCtrlRepeats)).isEmpty());
}

TEST_F(RecordTest, SampleCountBuildsRowsAndRepeatsFollowTheirField)
{
    // With empty repeats, each new row still gets 1 replicate. Rows are named S1, S2, S3 in order.
    EnterCount(record, ExperimentRecord::SampleRepeats, QString());
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("3"));
    EXPECT_EQ(Ids(), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(Repeats(), QStringList(3, QStringLiteral("1")));

    // Changing sample repeats rewrites the replicates of every existing row, 0 included.
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("0"));
    EXPECT_EQ(Repeats(), QStringList(3, QStringLiteral("0")));
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("2"));
    EXPECT_EQ(Repeats(), QStringList(3, QStringLiteral("2")));

    // Each starts from two rows. Zero, a negative count and an empty text all leave one empty row,
    // with no message.
    for (const char* none : {"0", "-3", ""}) {
        EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("2"));
        EnterCount(record, ExperimentRecord::SampleCount, QString::fromUtf8(none));
        ASSERT_EQ(record.SampleRowCount(), 1) << none;
        EXPECT_EQ(record.SampleTable().front(), SampleRow()) << none;
    }
    EXPECT_TRUE(services.messages.isEmpty());
}

// From 12 rows, each with the remark "r<k>" and row 2 with 3 replicates, through a sequence of counts.
struct CountCase
{
    const char* name;
    bool remembering; // the user is typing into the count field
    std::vector<const char*> counts;
    // Rows expected after the last count.
    int rows;
    int remarksKept; // rows 1..remarksKept still hold their remark; later rows are new and empty
};

class CountChange : public RecordTest, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(CountChange, KeepsTheRowsThatRemain)
{
    const CountCase& c = GetParam();
    // Twelve rows with remarks r1..r12, and row index 1 (S2) given 3 replicates. Remembering is
    // set before any count changes.
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("12"));
    for (int k = 0; k < 12; ++k)
        record.SetSampleCell(k, ExperimentRecord::RemarkColumn, QStringLiteral("r%1").arg(k + 1));
    record.SetSampleReplicates(1, 3);
    record.RememberRemovedSampleRows(c.remembering);
    for (const char* count : c.counts)
        EnterCount(record, ExperimentRecord::SampleCount, QString::fromUtf8(count));

    ASSERT_EQ(record.SampleRowCount(), c.rows);
    for (int k = 0; k < c.rows; ++k) {
        const SampleRow& row = record.SampleTable().at(k);
        // Rows come back with their IDs, remarks and replicates: only row index 1 keeps 3, and new
        // rows get 1.
        EXPECT_EQ(row.id, QStringLiteral("S%1").arg(k + 1));
        EXPECT_EQ(row.remark, k < c.remarksKept ? QStringLiteral("r%1").arg(k + 1) : QString()) << k;
        EXPECT_EQ(CountText(row.repeats), k == 1 ? QStringLiteral("3") : QStringLiteral("1")) << k;
    }
    // Leaving the field forgets the removed rows.
    record.RememberRemovedSampleRows(false);
    // With remembering off, shrinking to 1 and growing to 12 gives a row 12 with no remark.
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("1"));
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("12"));
    EXPECT_TRUE(record.SampleTable().at(11).remark.isEmpty());
}

// "TypedOverSelection" goes 12→2→20 while remembering, so all twelve remarks return.
// "EmptiedThenTyped" passes through an empty count and 1 and still restores them.
// "RefusedOverTheLimit" shows 99 refused, leaving 12 rows. "FromCodeNothingComesBack" shrinks to 2
// without remembering, so rows 3..12 return empty.
INSTANTIATE_TEST_SUITE_P(Counts, CountChange,
                         ::testing::Values(CountCase{"Grow", false, {"20"}, 20, 12},
                                           CountCase{"Shrink", false, {"5"}, 5, 5},
                                           CountCase{"TypedOverSelection", true, {"2", "20"}, 20, 12},
                                           CountCase{"EmptiedThenTyped", true, {"", "1", "15"}, 15, 12},
                                           CountCase{"RefusedOverTheLimit", true, {"99", "12"}, 12, 12},
                                           CountCase{"FromCodeNothingComesBack", false, {"2", "20"}, 20, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordTest, SampleCountThatIsNotAWholeNumberChangesNothing)
{
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("2"));
    record.MarkSaved();
    // Each bad text gives exactly one message that quotes it, leaves S1 and S2 in place and does
    // not mark the record modified. "99999999999" is beyond int range, and "3.5" is not whole.
    for (const char* bad : {"abc", "99999999999", "3.5"}) {
        services.messages.clear();
        EnterCount(record, ExperimentRecord::SampleCount, QString::fromUtf8(bad));
        ASSERT_EQ(services.messages.size(), 1) << bad;
        EXPECT_TRUE(services.messages.constFirst().contains(QString::fromUtf8(bad)));
        EXPECT_EQ(Ids(), (QStringList{"S1", "S2"})) << bad;
        EXPECT_FALSE(record.IsModified()) << bad;
    }
}

// "1.5" wells per level once became the default 2 without a word: every count refuses what is no whole number.
TEST_F(RecordTest, EveryCountRefusesWhatIsNotAWholeNumber)
{
    SetEnglish(true);
    // Walks every count field by enum value up to CountFieldCount. Each field first holds 1, so
    // the refused "1.5" can be seen leaving it at 1, and EnterCount reports the refusal by
    // returning false.
    for (int f = 0; f < ExperimentRecord::CountFieldCount; ++f) {
        const auto field = static_cast<ExperimentRecord::CountField>(f);
        EnterCount(record, field, QStringLiteral("1"));
        services.messages.clear();
        EXPECT_FALSE(EnterCount(record, field, QStringLiteral("1.5"))) << f;
        ASSERT_EQ(services.messages.size(), 1) << f;
        EXPECT_EQ(services.messages.constFirst(),
                  CountFieldName(field) + QStringLiteral(": '1.5' is not a whole number and was not taken."));
        EXPECT_EQ(record.Count(field), 1) << f;
    }
    // Checks one field's display name, which goes in front of the refusal message above.
    EXPECT_EQ(CountFieldName(ExperimentRecord::StandardRepeats), QStringLiteral("Wells per standard level"));
}

struct PresetCase
{
    // Preset index followed by the texts, switch and blank count it should leave behind.
    int index;
    const char* ref1;
    const char* ref2;
    const char* formula;
    const char* negative;
    const char* positive;
    bool switchOn;
    const char* additional;
    const char* blank;
};

class Presets : public RecordTest, public ::testing::WithParamInterface<PresetCase>
{
};

TEST_P(Presets, FillTheJudgmentSettings)
{
    const PresetCase& c = GetParam();
    // A positive count of 5 and a typed formula are set first, so the test can see the preset
    // replace both. MarkSaved then lets IsModified show that applying a preset counts as a change.
    EnterCount(record, ExperimentRecord::PositiveCtrlRepeats, QStringLiteral("5"));
    record.SetText(ExperimentRecord::ThresholdFormula, QStringLiteral("typed"));
    record.MarkSaved();
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(c.index));
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(record.Method().Index(), c.index);
    EXPECT_EQ(record.Text(ExperimentRecord::Reference1), QString::fromUtf8(c.ref1));
    EXPECT_EQ(record.Text(ExperimentRecord::Reference2), QString::fromUtf8(c.ref2));
    EXPECT_EQ(record.Text(ExperimentRecord::ThresholdFormula), QString::fromUtf8(c.formula));
    EXPECT_EQ(record.Text(ExperimentRecord::NegativeJudgment), QString::fromUtf8(c.negative));
    EXPECT_EQ(record.Text(ExperimentRecord::PositiveJudgment), QString::fromUtf8(c.positive));
    EXPECT_EQ(record.AdditionalConditionSwitch(), c.switchOn);
    EXPECT_EQ(record.Text(ExperimentRecord::AdditionalCondition), QString::fromUtf8(c.additional));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::PositiveCtrlRepeats)), QStringLiteral("2"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::NegativeCtrlRepeats)), QStringLiteral("2"));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), QString::fromUtf8(c.blank));
}

// Only index 2 turns the additional condition on, and only index 3 sets one blank well. Every
// preset puts both controls back to 2.
INSTANTIATE_TEST_SUITE_P(
    Methods, Presets,
    ::testing::Values(PresetCase{0, "N<=0.3", "P>=0.6", "SP=(S-N)/(P-N)", "SP<0.2", "SP>=0.2", false, "", "0"},
                      PresetCase{1, "N>=1.0", "P<=N*50%", "PI=(1-S/N)*100%", "PI<50%", "PI>=50%", false, "", "0"},
                      PresetCase{2, "N<=0.2", "P>=1", "C.O=2.1*N", "S<=C.O", "S>C.O", true, "if N<0.1 then N=0.1", "0"},
                      PresetCase{3, "N<=0.1", "P>=0.6", "A=S", "A<0.2", "A>=0.38", false, "", "1"},
                      PresetCase{4, "N>=0.6", "P<=0.5", "SN=S/N", "SN>0.7", "SN<=0.6", false, "", "0"}));

// Index 7 is outside the five presets: no text changes, yet the record is marked modified.
TEST_F(RecordTest, PresetOutsideTheListOnlyMarksChanged)
{
    record.SetText(ExperimentRecord::ThresholdFormula, QStringLiteral("X=S"));
    record.MarkSaved();
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(7));
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(record.Text(ExperimentRecord::ThresholdFormula), QStringLiteral("X=S"));
}

// Going from preset 2 to 3 turns the switch off and empties the condition. The blank count follows
// each preset: 1 under 3 and 0 under 0.
TEST_F(RecordTest, SwitchingMethodsTurnsTheAdditionalConditionOffAgain)
{
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(2));
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(3));
    EXPECT_FALSE(record.AdditionalConditionSwitch());
    EXPECT_TRUE(record.Text(ExperimentRecord::AdditionalCondition).isEmpty());
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), QStringLiteral("1"));
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    EXPECT_EQ(CountText(record.Count(ExperimentRecord::BlankRepeats)), QStringLiteral("0"));
}

// The plate is full at 96, so preset 3's one blank well would make 97. That well is refused with
// the limit message and the blank field is emptied.
TEST_F(RecordTest, PresetBlankWellCanHitTheLimit)
{
    Setup("2", "2", "0", "92", "1");
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(3));
    EXPECT_EQ(services.messages, QStringList{kLimit});
    EXPECT_TRUE(CountText(record.Count(ExperimentRecord::BlankRepeats)).isEmpty());
}

TEST_F(RecordTest, SwitchOffEmptiesTheCondition)
{
    record.SetAdditionalConditionSwitch(true);
    record.SetText(ExperimentRecord::AdditionalCondition, QStringLiteral("if N<0.1 then N=0.1"));
    record.SetAdditionalConditionSwitch(false);
    EXPECT_TRUE(record.Text(ExperimentRecord::AdditionalCondition).isEmpty());
}

// Each setter is given the value already held: nothing is marked modified and no signal fires.
// Then one real change gives exactly one textChanged carrying its field.
TEST_F(RecordTest, SettingTheSameValueDoesNothing)
{
    QSignalSpy texts(&record, &ExperimentRecord::textChanged);
    QSignalSpy counts(&record, &ExperimentRecord::countChanged);
    QSignalSpy table(&record, &ExperimentRecord::sampleTableChanged);
    record.SetText(ExperimentRecord::KitName, QString());
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("1"));
    record.SetAdditionalConditionSwitch(false);
    record.SetLayoutCode(0, 0, QStringLiteral("-"));
    record.SetAbsorbance(0, 0, QStringLiteral("0.0000"));
    record.SetTestDate(record.TestDate());
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(table.count(), 0);

    record.SetText(ExperimentRecord::KitName, QStringLiteral("PRRSV"));
    EXPECT_TRUE(record.IsModified());
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.at(0).at(0).value<ExperimentRecord::Field>(), ExperimentRecord::KitName);
}

TEST_F(RecordTest, PlateEditsMarkChanged)
{
    // The absorbance is kept as the text given. The later layout edit, at the last cell, must also
    // mark the record changed.
    record.SetAbsorbance(2, 3, QStringLiteral("0.5120"));
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(record.Absorbance(2, 3), QStringLiteral("0.5120"));
    record.MarkSaved();
    record.SetLayoutCode(7, 11, QStringLiteral("S1"));
    EXPECT_TRUE(record.IsModified());
}

TEST_F(RecordTest, OrderIdIsGivenOnce)
{
    // The fixed time 2026-03-04 05:06:07.089 gives "20260304050607089". A second call at a new
    // time keeps the first id.
    record.AssignOrderIdIfEmpty();
    EXPECT_EQ(record.OrderId(), QStringLiteral("20260304050607089"));
    Clock::SetFixed(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    record.AssignOrderIdIfEmpty();
    EXPECT_EQ(record.OrderId(), QStringLiteral("20260304050607089"));
}

TEST(RecordConversion, DefaultsPerConsumer)
{
    // ParseInt gives no value for an empty text, a non-number or a value beyond int range such as
    // "99999999999", so each caller picks its own default with value_or. Negative numbers are
    // read.
    EXPECT_EQ(ExperimentRecord::ParseInt(QString()).value_or(1), 1);
    EXPECT_EQ(ExperimentRecord::ParseInt(QStringLiteral("abc")).value_or(0), 0);
    EXPECT_EQ(ExperimentRecord::ParseInt(QStringLiteral("12")).value_or(0), 12);
    EXPECT_EQ(ExperimentRecord::ParseInt(QStringLiteral("-1")).value_or(0), -1);
    EXPECT_EQ(ExperimentRecord::ParseInt(QStringLiteral("99999999999")).value_or(7), 7);
}

} // namespace
