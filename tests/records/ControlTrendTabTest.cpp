// The control trend reached from the main window: the report's warning after a calculation that breaks a rule
// against the recorded plates of its lot, and the trend tab opened from the Experiment Records window.
#include "RecordsShellFixture.h"
#include "SpExample.h"

#include "app/MainWindow.h"
#include "base/Clock.h"
#include "experiment/ExperimentEditor.h"
#include "lang/Language.h"
#include "qc/ControlTrendView.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordKeeper.h"
#include "records/RecordsWindow.h"
#include "report/ReportPreviewWindow.h"
#include "support/FindChild.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The clock time the fixture is built with, after the last baseline plate of May.
const QDateTime kNow(QDate(2024, 5, 31), QTime(17, 0));

class ControlTrendTabTest : public RecordsShellFixture
{
protected:
    // Builds the records shell with its clock set to kNow.
    ControlTrendTabTest() : RecordsShellFixture(kNow) {}

    // Twenty plates of the lot in May 2024 whose P alternates between 1.2 and 1.25.
    void RecordBaseline()
    {
        for (int day = 1; day <= 20; ++day) {
            ScriptedServices services;
            ExperimentRecord record(services);
            FillSpExample(record);
            // Odd days set this well to 1.25 and even days to 1.35. The trend test expects a lot
            // mean of 1.225, the midpoint of the P values named above.
            record.SetAbsorbance(0, 0, day % 2 ? QStringLiteral("1.25") : QStringLiteral("1.35"));
            record.SetTestDate(QDateTime(QDate(2024, 5, day), QTime(9, 0)));
            // The day is padded to two digits, so day 7 gives "20240507090000000" and each plate
            // has its own order id.
            record.SetOrderId(QStringLiteral("202405%1090000000").arg(day, 2, 10, QLatin1Char('0')));
            RecordInStore(record);
        }
    }
};

TEST_F(ControlTrendTabTest, ReportWarnsWhenThePlateBreaksARuleOfItsLot)
{
    RecordBaseline();
    ExperimentRecord& record = m_window->Editor()->Record();
    FillSpExample(record);
    // Both control wells far above the baseline, so P and P-N each break 1-3s.
    record.SetAbsorbance(0, 0, QStringLiteral("2.5"));
    record.SetAbsorbance(1, 0, QStringLiteral("2.4"));
    m_window->Editor()->Calculate();
    ASSERT_TRUE(m_window->Preview());
    EXPECT_EQ(m_window->Preview()->ControlWarning(), QStringLiteral("P 1-3s; P-N 1-3s"));
    // The preview's status line shows the same rule list after a "QC warning: " prefix.
    EXPECT_EQ(m_window->Preview()->statusText->text(), QStringLiteral("QC warning: P 1-3s; P-N 1-3s"));

    // A plate within the lot's limits clears the warning.
    record.SetAbsorbance(0, 0, QStringLiteral("1.3"));
    record.SetAbsorbance(1, 0, QStringLiteral("1.15"));
    m_window->Editor()->Calculate();
    EXPECT_EQ(m_window->Preview()->ControlWarning(), QString());
}

TEST_F(ControlTrendTabTest, RecordsWindowOpensTheTrendOfTheSelectedLot)
{
    RecordBaseline();
    m_window->ShowRecords();
    RecordsWindow& records = *m_window->Records();
    // The query must start on 1 May to include the twenty baseline plates.
    Child<QDateEdit>(&records, "fromDate")->setDate(QDate(2024, 5, 1));
    records.Query();
    // With no row selected the button only shows a message and opens no trend.
    Child<QPushButton>(&records, "trendButton")->click();
    EXPECT_EQ(m_services.TakeMessages(), QStringList{"Select experiment records first"});
    EXPECT_FALSE(m_window->ControlTrend());

    Child<QTableView>(&records, "recordTable")->selectRow(0);
    Child<QPushButton>(&records, "trendButton")->click();
    ControlTrendView* trend = m_window->ControlTrend();
    ASSERT_TRUE(trend);
    EXPECT_TRUE(trend->isVisible());
    // All twenty plates share one lot, whose mean is the midpoint of the two alternating P values.
    EXPECT_EQ(trend->Trend().points.size(), 20);
    ASSERT_EQ(trend->Trend().lots.size(), 1);
    EXPECT_NEAR(trend->Trend().lots.first().limits->mean, 1.225, 1e-9);
    EXPECT_TRUE(trend->ChartTitle().contains(QStringLiteral("L-2405")));

    // Switching language must also retranslate the trend tab that is already open.
    m_window->ToggleLanguage();
    QStringList buttons;
    for (QPushButton* button : trend->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("导出PDF")));
}

} // namespace
