// The Experiment Records tab of the main window, driven as a user would, with scripted dialogs and a records
// database in a temporary folder.
#include "RecordsShellFixture.h"
#include "SpExample.h"

#include "app/MainWindow.h"
#include "app/Workspace.h"
#include "base/Clock.h"
#include "experiment/ExperimentEditor.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordKeeper.h"
#include "records/RecordListModel.h"
#include "records/RecordsWindow.h"
#include "support/FindChild.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2024, 5, 31), QTime(17, 0));

class RecordsWindowTest : public RecordsShellFixture
{
protected:
    RecordsWindowTest() : RecordsShellFixture(kNow) {}

    // Records the S/P example for a kit, tested on a day of May 2024 or on the given date.
    void RecordExample(const QString& orderId, const QString& kit, int day)
    {
        RecordExample(orderId, kit, QDate(2024, 5, day));
    }
    void RecordExample(const QString& orderId, const QString& kit, const QDate& tested)
    {
        ScriptedServices services;
        ExperimentRecord record(services);
        FillSpExample(record, kit);
        record.SetTestDate(QDateTime(tested, QTime(9, 0)));
        record.SetOrderId(orderId);
        RecordInStore(record);
    }

    RecordsWindow& OpenRecords()
    {
        m_window->ShowRecords();
        return *m_window->Records();
    }

    static QTableView* Table(RecordsWindow& records) { return Child<QTableView>(&records, "recordTable"); }

    QStringList ListedOrderIds(RecordsWindow& records)
    {
        QStringList ids;
        for (int row = 0; row + 1 < Table(records)->model()->rowCount(); ++row)
            ids << records.OrderIdInRow(row);
        return ids;
    }

    void SelectRow(RecordsWindow& records, int row) { Table(records)->selectRow(row); }

    void DoubleClickRow(RecordsWindow& records, int row)
    {
        QTableView* table = Table(records);
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        // A view takes a double click as one only after the press of the same click.
        QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
};

TEST_F(RecordsWindowTest, QueriesByDateRangeAndTextWithATotalRow)
{
    RecordExample("A", "PRRS", 3);
    RecordExample("B", "CSFV", 20);
    RecordExample("C", "PRRS Antibody", 25);
    RecordsWindow& records = OpenRecords();
    EXPECT_EQ(Child<Workspace>(m_window.get(), "workspace")->count(), 2);
    EXPECT_EQ(ListedOrderIds(records), QStringList({"C", "B", "A"})) << "the last month, newest first";

    // All three were recorded today (May 31): a range that ends before today goes by the test dates alone.
    Child<QDateEdit>(&records, "fromDate")->setDate(QDate(2024, 5, 10));
    Child<QDateEdit>(&records, "toDate")->setDate(QDate(2024, 5, 30));
    Child<QLineEdit>(&records, "searchEdit")->setText("prrs");
    QTest::mouseClick(Child<QPushButton>(&records, "queryButton"), Qt::LeftButton);
    EXPECT_EQ(ListedOrderIds(records), QStringList{"C"});
    const QAbstractItemModel* model = Table(records)->model();
    EXPECT_EQ(model->index(1, RecordListModel::OrderIdColumn).data().toString(), "Total 1");
    EXPECT_EQ(model->index(1, RecordListModel::SampleCountColumn).data().toString(), "2");
    EXPECT_EQ(model->index(0, RecordListModel::ValidityColumn).data().toString(), "Valid");

    Child<QDateEdit>(&records, "fromDate")->setDate(QDate(2024, 1, 1));
    Child<QLineEdit>(&records, "searchEdit")->clear();
    QTest::mouseClick(Child<QPushButton>(&records, "queryButton"), Qt::LeftButton);
    Table(records)->sortByColumn(RecordListModel::KitNameColumn, Qt::AscendingOrder);
    EXPECT_EQ(ListedOrderIds(records), QStringList({"B", "A", "C"}));
    EXPECT_TRUE(model->index(3, 0).data(RecordListModel::TotalRole).toBool()) << "totals stay last";
    EXPECT_TRUE(m_services.messages.isEmpty());
}

TEST_F(RecordsWindowTest, TheRangeListsWhatWasTestedOrRecordedInIt)
{
    Clock::SetFixed(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
    RecordExample("Neither", "PRRS", QDate(2024, 1, 10));
    Clock::SetFixed(kNow);
    RecordExample("OldTestSavedToday", "PRRS", QDate(2023, 12, 1));
    RecordExample("TestedInMay", "PRRS", 20);
    RecordsWindow& records = OpenRecords();
    EXPECT_EQ(ListedOrderIds(records), QStringList({"TestedInMay", "OldTestSavedToday"}));
    EXPECT_EQ(Child<QLabel>(&records, "dateLabel")->text(), "Tested or Recorded: ");
}

TEST_F(RecordsWindowTest, SignsTheSelectedExperimentFiltersByStateAndShowsItsHistory)
{
    RecordExample("A", "PRRS", 3);
    RecordExample("B", "CSFV", 20);
    RecordsWindow& records = OpenRecords();
    ASSERT_EQ(ListedOrderIds(records), QStringList({"B", "A"}));
    const QAbstractItemModel* model = Table(records)->model();
    EXPECT_EQ(model->index(0, RecordListModel::StateColumn).data().toString(), "Draft");

    SelectRow(records, 0);
    m_services.signatureAnswers.enqueue(std::nullopt);
    QTest::mouseClick(Child<QPushButton>(&records, "signButton"), Qt::LeftButton);
    EXPECT_TRUE(m_services.TakeMessages().isEmpty()) << "cancelled: nothing signed, nothing said";
    SelectRow(records, 0);
    m_services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
    QTest::mouseClick(Child<QPushButton>(&records, "signButton"), Qt::LeftButton);
    ASSERT_EQ(m_services.signatureQuestions.size(), 2);
    EXPECT_TRUE(m_services.signatureQuestions[1].experiment.startsWith("B")) << "the selected experiment";
    EXPECT_FALSE(m_services.signatureQuestions[1].askPassword) << "SQLite signs as the account";
    const QStringList said = m_services.TakeMessages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("Signed: Reviewed by ")) << said[0].toStdString();
    EXPECT_EQ(model->index(0, RecordListModel::StateColumn).data().toString(), "Reviewed");
    EXPECT_EQ(model->index(1, RecordListModel::StateColumn).data().toString(), "Draft");

    auto* filter = Child<QComboBox>(&records, "stateFilter");
    for (const auto& [index, expected] :
         {std::pair<int, QStringList>{2, {"B"}}, {1, {"A"}}, {3, {}}, {0, {"B", "A"}}}) {
        filter->setCurrentIndex(index);
        Q_EMIT filter->activated(index);
        EXPECT_EQ(ListedOrderIds(records), expected) << filter->currentText().toStdString();
    }

    SelectRow(records, 0);
    QTest::mouseClick(Child<QPushButton>(&records, "historyButton"), Qt::LeftButton);
    auto* history = Child<QTableWidget>(&records, "historyTable");
    EXPECT_TRUE(history->isVisible());
    ASSERT_EQ(history->rowCount(), 2);
    EXPECT_EQ(history->item(0, 1)->text(), "Created");
    EXPECT_EQ(history->item(1, 1)->text(), "Signed: Reviewed");
    EXPECT_EQ(history->item(1, 3)->text(), "1");
    EXPECT_TRUE(m_services.messages.isEmpty());
}

// Signing keeps the experiment selected, an open history follows the selection, and the totals stay in a footer.
TEST_F(RecordsWindowTest, SigningKeepsTheSelectionAndTheHistoryFollowsIt)
{
    RecordExample("A", "PRRS", 3);
    RecordExample("B", "CSFV", 20);
    RecordsWindow& records = OpenRecords();
    ASSERT_EQ(ListedOrderIds(records), QStringList({"B", "A"}));
    EXPECT_EQ(Child<QLabel>(&records, "totalsFooter")->text(), "Total: 2 experiments, 4 samples");
    auto* history = Child<QTableWidget>(&records, "historyTable");

    SelectRow(records, 1);
    QTest::mouseClick(Child<QPushButton>(&records, "historyButton"), Qt::LeftButton);
    ASSERT_TRUE(history->isVisible());
    EXPECT_EQ(history->rowCount(), 1);
    SelectRow(records, 0);
    m_services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
    QTest::mouseClick(Child<QPushButton>(&records, "signButton"), Qt::LeftButton);
    ASSERT_EQ(m_services.TakeMessages().size(), 1); // "Signed: ..."
    EXPECT_EQ(records.SelectedOrderIds(), QStringList{"B"}) << "the signed experiment stays selected";
    ASSERT_EQ(history->rowCount(), 2) << "the history is the selected experiment's";
    EXPECT_EQ(history->item(1, 1)->text(), "Signed: Reviewed");

    SelectRow(records, 1);
    EXPECT_EQ(history->rowCount(), 1) << "the history follows the selection";
    EXPECT_EQ(history->item(0, 1)->text(), "Created");
    Table(records)->clearSelection();
    EXPECT_EQ(history->rowCount(), 0);
    EXPECT_TRUE(m_services.messages.isEmpty());
}

struct OpenCase
{
    const char* name;
    bool edited;
    QList<SaveChoice> answers;
    QStringList saveAnswers;
    bool opens;
};

class OpenFromRecords : public RecordsWindowTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenFromRecords, DoubleClickOpensTheExperimentAfterAskingAboutUnsavedWork)
{
    const OpenCase& c = GetParam();
    RecordExample("20240520090000001", "CSFV", 20);
    RecordsWindow& records = OpenRecords();
    ExperimentRecord& record = m_window->Editor()->Record();
    if (c.edited)
        record.SetText(ExperimentRecord::KitName, "draft");
    for (SaveChoice answer : c.answers)
        m_services.saveChoices.enqueue(answer);
    for (const QString& answer : c.saveAnswers)
        m_services.saveAnswers.enqueue(answer.isEmpty() ? answer : m_dir.filePath(answer));

    DoubleClickRow(records, 0);

    EXPECT_EQ(m_services.questions.size(), c.edited ? 1 : 0) << "the unsaved-work question, and nothing else";
    EXPECT_TRUE(m_services.saveChoices.isEmpty() && m_services.saveAnswers.isEmpty());
    EXPECT_EQ(record.Text(ExperimentRecord::KitName), c.opens ? "CSFV" : "draft");
    if (c.opens) {
        EXPECT_EQ(record.OrderId(), "20240520090000001");
        EXPECT_FALSE(record.IsModified());
        EXPECT_EQ(m_services.statuses.constLast(), "Loaded successfully");
        EXPECT_EQ(Child<Workspace>(m_window.get(), "workspace")->currentIndex(), 0) << "the editor comes to the front";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFromRecords,
                         ::testing::Values(OpenCase{"NothingUnsaved", false, {}, {}, true},
                                           OpenCase{"UnsavedNotWanted", true, {SaveChoice::DontSave}, {}, true},
                                           OpenCase{"UnsavedSavedFirst", true, {SaveChoice::Save}, {"draft.ezz"}, true},
                                           OpenCase{"SaveDialogCancelled", true, {SaveChoice::Save}, {""}, false},
                                           OpenCase{"QuestionCancelled", true, {SaveChoice::Cancel}, {}, false}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(RecordsWindowTest, DeletingAsksFirstAndOnlyMarksTheRecords)
{
    RecordExample("A", "PRRS", 3);
    RecordExample("B", "CSFV", 20);
    RecordsWindow& records = OpenRecords();
    SelectRow(records, 0);
    m_services.yesNoAnswers.append({false, true});
    QPushButton* remove = Child<QPushButton>(&records, "deleteButton");
    ASSERT_EQ(remove->text(), "Delete");

    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(ListedOrderIds(records), QStringList({"B", "A"}));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(m_services.questions, QStringList(2, Translate(QStringLiteral("确定删除所选实验记录吗？"))));
    EXPECT_EQ(ListedOrderIds(records), QStringList{"A"});
    EXPECT_TRUE(m_window->Session().Keeper().Store()->Latest("B")) << "still in the database";
}

TEST_F(RecordsWindowTest, ImportShowsASummary)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    FillSpExample(record);
    record.SetOrderId("20240515000000001");
    ASSERT_TRUE(SaveToFile(record, m_dir.filePath("in/a.ezz"), services));
    record.SetOrderId("20240515000000002");
    ASSERT_TRUE(SaveToFile(record, m_dir.filePath("in/a.ezz"), services));
    QFile bad(m_dir.filePath("in/sub/bad.ezz"));
    QDir().mkpath(m_dir.filePath("in/sub"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.close();

    RecordsWindow& records = OpenRecords();
    m_services.folderAnswers.enqueue(m_dir.filePath("in"));
    records.ImportFolder();
    ASSERT_EQ(m_services.messages.size(), 1);
    const QString summary = m_services.messages.constFirst();
    EXPECT_TRUE(summary.startsWith("Loading finished: 2 experiments added, 0 already present, 1 unreadable."))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("bad.ezz: The file holds no experiment")) << summary.toStdString();
    EXPECT_EQ(ListedOrderIds(records).size(), 2);
}

TEST_F(RecordsWindowTest, RelabelsWithTheLanguageCommand)
{
    RecordExample("A", "PRRS", 3);
    RecordsWindow& records = OpenRecords();
    QSignalSpy headers(records.Model(), &QAbstractItemModel::headerDataChanged);
    m_window->ToggleLanguage();
    EXPECT_EQ(headers.count(), 1) << "the list's views are told to ask again";
    EXPECT_EQ(Child<QPushButton>(&records, "queryButton")->text(), "点击查询");
    EXPECT_EQ(Child<QDateEdit>(&records, "fromDate")->toolTip(), "选择实验记录的起始日期");
    EXPECT_EQ(Child<QLabel>(&records, "dateLabel")->text(), "检测或记录日期：");
    EXPECT_EQ(Table(records)->model()->headerData(RecordListModel::TestDateColumn, Qt::Horizontal).toString(),
              "检测日期");
    EXPECT_EQ(Table(records)->model()->index(1, 0).data().toString(), "合计 1");
    EXPECT_EQ(Table(records)->model()->index(0, RecordListModel::ValidityColumn).data().toString(), "有效");
    m_window->ToggleLanguage();
    EXPECT_EQ(Child<QPushButton>(&records, "queryButton")->text(), "Click to Search");
}

TEST_F(RecordsWindowTest, CalculatingAndSavingRecordTheExperiment)
{
    FillSpExample(m_window->Editor()->Record());
    m_window->Editor()->Calculate();
    RecordStore& store = *m_window->Session().Keeper().Store();
    const QString orderId = m_window->Editor()->Record().OrderId();
    ASSERT_FALSE(orderId.isEmpty()) << "a calculated experiment has its order ID from then on";
    auto latest = store.Latest(orderId);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->calculation.validity, Validity::Valid);

    m_services.saveAnswers.enqueue(m_dir.filePath("saved.ezz"));
    EXPECT_EQ(m_window->SaveData(), MainWindow::SaveOutcome::Saved);
    EXPECT_EQ(store.Revisions(orderId)->size(), 1) << "saving what was calculated adds no revision";

    m_window->Editor()->Record().SetText(ExperimentRecord::Reviewer, "Chen");
    m_services.saveAnswers.enqueue(m_dir.filePath("saved.ezz"));
    m_window->SaveData();
    EXPECT_EQ(store.Revisions(orderId)->size(), 2);
    EXPECT_EQ(store.Latest(orderId)->facts.reviewer, "Chen");
}

TEST_F(RecordsWindowTest, ABrokenDatabaseNeverStopsSavingAndIsReportedOnce)
{
    QFile blocker(m_dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordLocation broken;
    broken.path = m_dir.filePath("blocker/records.sqlite");
    m_window->Session().Keeper().SetLocation(broken);

    m_window->Editor()->Record().SetText(ExperimentRecord::KitName, "PRRS");
    m_services.saveAnswers.append({m_dir.filePath("one.ezz"), m_dir.filePath("two.ezz")});
    EXPECT_EQ(m_window->SaveData(), MainWindow::SaveOutcome::Saved);
    EXPECT_EQ(m_window->SaveData(), MainWindow::SaveOutcome::Saved);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("one.ezz")) && QFile::exists(m_dir.filePath("two.ezz")));
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_TRUE(m_services.messages[0].startsWith("The experiment could not be recorded."));
    EXPECT_EQ(m_services.statuses, QStringList({"Saved successfully", "Saved successfully"}));
}

TEST_F(RecordsWindowTest, OpenDataOffersTheRecordsForAFileOfSeveralExperiments)
{
    ScriptedServices services;
    ExperimentRecord record(services);
    FillSpExample(record, "PRV");
    const QString file = m_dir.filePath("two.ezz");
    record.SetOrderId("20240501000000001");
    record.SetTestDate(QDateTime(QDate(2023, 11, 2), QTime(9, 0)));
    ASSERT_TRUE(SaveToFile(record, file, services));
    record.SetOrderId("20240501000000002");
    record.SetText(ExperimentRecord::KitName, "PRRS");
    record.SetTestDate(QDateTime(QDate(2023, 11, 20), QTime(9, 0)));
    ASSERT_TRUE(SaveToFile(record, file, services));

    m_services.openAnswers.append({file, file});
    m_services.yesNoAnswers.append({true, false});
    m_window->OpenData();
    ASSERT_NE(m_window->Records(), nullptr);
    EXPECT_EQ(ListedOrderIds(*m_window->Records()), QStringList({"20240501000000002", "20240501000000001"}));
    EXPECT_EQ(Child<Workspace>(m_window.get(), "workspace")->currentWidget()->findChild<RecordsWindow*>(),
              m_window->Records());
    // The date fields follow the rows listed, not the month they showed before.
    EXPECT_EQ(Child<QDateEdit>(m_window->Records(), "fromDate")->date(), QDate(2023, 11, 2));
    EXPECT_EQ(Child<QDateEdit>(m_window->Records(), "toDate")->date(), QDate(2023, 11, 20));

    m_window->OpenData();
    EXPECT_EQ(m_window->Editor()->Record().OrderId(), "20240501000000001") << "No opens the first experiment";
}

} // namespace
