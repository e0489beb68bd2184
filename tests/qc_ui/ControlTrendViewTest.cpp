/*
 * Checks the control trend view and chart end to end. Runs arrive through SetRuns or a source
 * callback, and the view's table lists each rule violation of the selected series. Typed targets
 * replace the baseline limits, a language switch relabels the widgets, and PNG and PDF export take
 * file names from the scripted services' save answers. The fixture builds one ScriptedServices, a
 * view over it, and a pointer to the view's table; the tests read that table and Trend() to check
 * results. A parameterised suite checks the time axis ticks for several run spans.
 */
#include "qc/ControlTrendView.h"
#include "lang/Language.h"
#include "qc/ControlTrendChart.h"
#include "tests/support/GTestQt.h"
#include "tests/support/ScriptedServices.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds one run `day` days after a fixed 10:00 start, so every run falls at 10:00. The order id
// is the fixed prefix followed by the day zero-padded to four digits, so day 25 ends in 0025. The
// negative value cycles with day % 3: day 25 gives 0.1 + 0.01 * 1 = 0.11.
ControlRun MakeRun(int day, double p, const char* lot = "L1")
{
    ControlRun run;
    run.date = QDateTime(QDate(2026, 3, 2), QTime(10, 0)).addDays(day);
    run.orderId = QStringLiteral("2026%1").arg(day, 4, 10, QLatin1Char('0'));
    run.lot = QString::fromLatin1(lot);
    run.positive = p;
    run.negative = 0.1 + 0.01 * (day % 3);
    return run;
}

// 20 in-control runs, then one far above them.
QVector<ControlRun> ShiftedRuns(const char* lot = "L1")
{
    QVector<ControlRun> runs;
    // Even days get 1.0 and odd days 1.2, so each baseline run lies 0.1 from the mean of 1.1.
    for (int i = 0; i < 20; ++i)
        runs << MakeRun(i, i % 2 ? 1.2 : 1.0, lot);
    // Day 25 leaves a gap after day 19; this 1.6 run is the single row the violation table is
    // expected to report.
    runs << MakeRun(25, 1.6, lot);
    return runs;
}

// Counts strongly red pixels, meaning red above 180 with green and blue below 40. The comparison
// yields 0 or 1 per pixel. It is used to tell an export with a violation mark from one without.
int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 40 && c.blue() < 40;
        }
    }
    return count;
}

class ControlTrendViewTest : public ::testing::Test
{
protected:
    // Restores English so that a test that switched language leaves later tests unaffected.
    void TearDown() override { SetEnglish(true); }

    // Returns the text of every column of one table row, in column order.
    QStringList ViolationRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < m_table->columnCount(); ++c)
            cells << m_table->item(row, c)->text();
        return cells;
    }

    // Members are built in declaration order: the services first, then the view that takes them,
    // then the table lookup on the finished view. Reordering them would hand the view unbuilt
    // services or search an unbuilt view.
    ScriptedServices m_services;
    ControlTrendView m_view{m_services};
    // findChild returns the first QTableWidget below the view; the tests treat it as the violation
    // table.
    QTableWidget* m_table = m_view.findChild<QTableWidget*>();
};

TEST_F(ControlTrendViewTest, ListsEachViolationWithDateOrderIdAndRule)
{
    m_view.SetRuns(ShiftedRuns(), QStringLiteral("KIT-7 / L1"));
    ASSERT_EQ(m_table->rowCount(), 1);
    // The cells are the date as yyyy-MM-dd HH:mm, order id, lot, series, rule and value with four
    // decimals. Column 4 holds the rule.
    EXPECT_EQ(ViolationRow(0), (QStringList{"2026-03-27 10:00", "20260025", "L1", "P", "1-3s", "1.6000"}));
    // Each column must be wider than its text's pixel advance, so no cell text is cut.
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const QString text = m_table->item(0, column)->text();
        EXPECT_GT(m_table->columnWidth(column), m_table->fontMetrics().horizontalAdvance(text))
            << "cut: " << text.toStdString();
    }
    // N varies within its own limits: nothing to list.
    m_view.SetSeries(ControlSeries::Negative);
    EXPECT_EQ(m_table->rowCount(), 0);
}

TEST_F(ControlTrendViewTest, TargetsReplaceTheBaselineAndBadOnesAreRefused)
{
    m_view.SetRuns(ShiftedRuns(), QString());
    // An SD of 0 is refused with exactly one message, and the lot keeps its baseline limits.
    m_view.ApplyTargets(QStringLiteral("1.0"), QStringLiteral("0"));
    EXPECT_EQ(m_services.TakeMessages().size(), 1);
    EXPECT_FALSE(m_view.Trend().lots.first().limits->fromTarget);

    // Against a mean of 1.6 the baseline's 1.0 runs lie 6 SD low.
    m_view.ApplyTargets(QStringLiteral(" 1.6 "), QStringLiteral("0.1"));
    EXPECT_TRUE(m_view.Trend().lots.first().limits->fromTarget);
    EXPECT_GE(m_table->rowCount(), 10);
    EXPECT_TRUE(m_services.messages.isEmpty());

    // Two empty fields drop the targets, so the baseline limits and the single 1-3s row come back.
    m_view.ApplyTargets(QString(), QString());
    EXPECT_FALSE(m_view.Trend().lots.first().limits->fromTarget);
    EXPECT_EQ(m_table->rowCount(), 1);
}

TEST_F(ControlTrendViewTest, TargetsNeedASingleLot)
{
    QVector<ControlRun> runs = ShiftedRuns("L1");
    // A second lot makes the targets ambiguous, so every line edit in the view must be disabled.
    runs << MakeRun(40, 1.1, "L2");
    m_view.SetRuns(runs, QString());
    for (QLineEdit* edit : m_view.findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->isEnabled());
}

TEST_F(ControlTrendViewTest, SourceIsAskedForTheLotOrForAllLots)
{
    QVector<bool> asked;
    // The callback records each allLots flag it is asked with. SetSource asks once with false,
    // SetAllLots(true) asks with true, and Refresh asks again with the current setting: false,
    // true, true.
    m_view.SetSource(
        [&asked](bool allLots) {
            asked << allLots;
            QVector<ControlRun> runs = ShiftedRuns("L1");
            if (allLots)
                runs << MakeRun(40, 2.2, "L2") << MakeRun(41, 2.0, "L2");
            return runs;
        },
        QStringLiteral("KIT-7"));
    EXPECT_EQ(m_view.Trend().lots.size(), 1);
    m_view.SetAllLots(true);
    EXPECT_EQ(m_view.Trend().lots.size(), 2);
    // Against L1's limits the L2 runs would break 1-3s; each lot keeps its own.
    EXPECT_EQ(m_table->rowCount(), 1);
    m_view.Refresh();
    EXPECT_EQ(asked, (QVector<bool>{false, true, true}));
}

TEST_F(ControlTrendViewTest, RelabelsInChinese)
{
    SwitchLanguage(false);
    QStringList buttons;
    for (QPushButton* button : m_view.findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("导出PDF")));
    // Column 4 is the rule column, as in the row checked in the first test.
    EXPECT_EQ(m_table->horizontalHeaderItem(4)->text(), QStringLiteral("规则"));
    SwitchLanguage(true);
    EXPECT_EQ(m_table->horizontalHeaderItem(4)->text(), QStringLiteral("Rule"));
}

TEST_F(ControlTrendViewTest, ExportsPngWithViolationMarksAndPdfWithTitle)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("trend.png"));
    const QString pdf = dir.filePath(QStringLiteral("trend.pdf"));
    m_view.SetRuns(ShiftedRuns(), QStringLiteral("KIT-7"));
    // Save answers are used in order: the first goes to the PNG export, the second to the PDF
    // export.
    m_services.saveAnswers << png << pdf;
    m_view.ExportPng();
    m_view.ExportPdf();
    EXPECT_TRUE(m_services.messages.isEmpty());
    // The first save dialog proposes a file name containing the title given to SetRuns.
    EXPECT_TRUE(m_services.dialogs.first().fileName.contains(QStringLiteral("KIT-7")));

    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1600, 900));
    // The violation is drawn in red; the same runs without the shifted one show no red but the 3 SD lines.
    QTemporaryDir other;
    const QString calm = other.filePath(QStringLiteral("calm.png"));
    QVector<ControlRun> inControl = ShiftedRuns();
    inControl.removeLast();
    // Exports the same runs without the shifted one, with an empty title, for comparison. The PNG
    // with the violation must have more than 30 extra red pixels.
    ASSERT_TRUE(ExportControlTrendPng(BuildControlTrend(inControl, ControlSeries::Positive), QString(), calm));
    EXPECT_GT(RedPixels(image), RedPixels(QImage(calm)) + 30);

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // The PDF text check runs only where pdftotext is installed; "-" sends the extracted text to
    // standard output.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("KIT-7")));
    }
}

TEST_F(ControlTrendViewTest, FailedExportSaysSo)
{
    m_view.SetRuns(ShiftedRuns(), QString());
    // Saving into a folder that does not exist must fail with one message naming the path.
    m_services.saveAnswers << QStringLiteral("/nonexistent-folder/trend.pdf");
    m_view.ExportPdf();
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_TRUE(m_services.messages.first().contains(QStringLiteral("/nonexistent-folder/trend.pdf")));
}

// Describes one span case. The expected axis span and tick count are in whole days.
struct TickCase
{
    const char* name;
    QVector<int> days; // the runs' days after the first, each at 10:00
    int ticks;
    int spanDays;
};

class TrendTicks : public ::testing::TestWithParam<TickCase>
{
};

TEST_P(TrendTicks, FallOnMidnights)
{
    QVector<ControlRun> runs;
    // All runs share the value 1.0, so only their dates shape the axis.
    for (int day : GetParam().days)
        runs << MakeRun(day, 1.0);
    std::unique_ptr<QChart> chart(
        CreateControlTrendChart(BuildControlTrend(runs, ControlSeries::Positive), QStringLiteral("trend")));
    const auto axes = chart->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    const auto* x = qobject_cast<QDateTimeAxis*>(axes.first());
    ASSERT_NE(x, nullptr);
    // The axis starts at midnight of the first run's day, not at its 10:00.
    EXPECT_EQ(x->min(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(x->min().daysTo(x->max()), GetParam().spanDays);
    EXPECT_EQ(x->tickCount(), GetParam().ticks);
    // Equal steps of whole days between the ticks.
    EXPECT_EQ(GetParam().spanDays % (x->tickCount() - 1), 0);
}

// For TwentySixDays the last run is day 25 at 10:00 and the axis covers 28 days with 8 ticks. That
// gives 7 steps of 4 days. EightDays covers 8 days in 8 steps of one day.
INSTANTIATE_TEST_SUITE_P(Spans, TrendTicks,
                         ::testing::Values(TickCase{"OneDay", {0}, 2, 1}, TickCase{"ThreeDays", {0, 2}, 4, 3},
                                           TickCase{"EightDays", {0, 7}, 9, 8},
                                           TickCase{"TwentySixDays", {0, 3, 25}, 8, 28}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
