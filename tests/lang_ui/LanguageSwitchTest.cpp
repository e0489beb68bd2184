// The language command across every window that exists, in both directions, and the preview's re-labelling.
#include "report_ui/PreviewFixture.h"

#include "base/Clock.h"
#include "app/Workspace.h"
#include "app/MainWindow.h"
#include "app/HelpWindow.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/ExperimentEditor.h"
#include "lang/ReportPreviewLanguage.h"
#include "lang/Language.h"
#include "report/RenderedReport.h"
#include "report/ReportPreviewWindow.h"
#include "support/ScriptedServices.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

enum class Window { Main, Editor, Help, Preview };

struct Expected
{
    Window window;
    const char* objectName; // empty: the window itself
    const char* property;
    const char* english;
    const char* chinese;
};

// A sample of each window's labels, each pattern and the texts that must not change.
const Expected kTexts[] = {
    {Window::Main, "", "windowTitle", "Corvane Vet ELISA Calculator", "岱禾动物疫病计算软件"},
    {Window::Main, "LabelLang", "text", "EN", "中/EN"},
    {Window::Main, "Label3", "text", "Ready", "准备就绪"},
    {Window::Main, "LabelReading", "text", "Reading", "读取"},
    {Window::Main, "LabelSaveData", "text", "Save Data", "保存数据"},
    {Window::Main, "Panel1", "statusTip", "Open the historical experimental data", "打开历史实验数据"},
    {Window::Main, "PanelHelp", "statusTip", "View the user guide", "View the user guide"},
    {Window::Main, "Panel4", "statusTip", "Switch the language", "Switch the language"},
    {Window::Editor, "", "statusTip", "Experiment Setup", "实验设置"},
    {Window::Editor, "GroupBox1", "title", "Plate Layout", "布板设置"},
    {Window::Editor, "Label2", "text", "Product No.:", "产品货号："},
    {Window::Editor, "Label9", "text", "Reference 1:", "参考'1'："},
    {Window::Editor, "Label17", "text", "Reference 2:", "参考'2'："},
    {Window::Editor, "CheckBox1", "text", "Additional Condition", "附加条件"},
    {Window::Editor, "Edit1", "statusTip", "Enter product code", "输入产品货号"},
    {Window::Editor, "Edit6", "text", "Corvane", "岱禾"},
    {Window::Help, "", "windowTitle", "User Guide", "使用帮助"},
    {Window::Help, "Button1", "text", "Close", "关闭"},
    {Window::Preview, "", "windowTitle", "Experiment Report", "实验报告"},
    {Window::Preview, "", "statusTip", "实验报告", "实验报告"},
    {Window::Preview, "frxPreview", "statusTip", "实验报告", "实验报告"},
    {Window::Preview, "Panel1", "statusTip", "实验报告", "实验报告"},
    {Window::Preview, "SpeedButton1", "text", "Print", "打印"},
    {Window::Preview, "SpeedButton1", "statusTip", "Print Experiment Report", "打印实验报告"},
    {Window::Preview, "SpeedButton2", "text", "Export JPG", "导出jpg"},
    {Window::Preview, "SpeedButton2", "statusTip", "Export as Image", "导出图片格式"},
    {Window::Preview, "SpeedButton3", "text", "Export PDF", "导出pdf"},
    {Window::Preview, "SpeedButton3", "statusTip", "Export as PDF", "导出pdf格式"},
    {Window::Preview, "SpeedButton4", "text", "Zoom In", "放大"},
    {Window::Preview, "SpeedButton5", "text", "Zoom Out", "缩小"},
    {Window::Preview, "SpeedButton6", "text", "Save Data", "保存数据"},
    {Window::Preview, "SpeedButton6", "statusTip", "Save Experiment Data", "保存实验数据"},
    {Window::Preview, "TrackBar1", "statusTip", "Drag slider to zoom in/out", "移动滑块可以放大缩小"},
};

const char* WindowName(Window window)
{
    switch (window) {
    case Window::Main:
        return "main";
    case Window::Editor:
        return "editor";
    case Window::Help:
        return "help";
    case Window::Preview:
        return "preview";
    }
    return "";
}

// The guide as the text box holds it: one line feed per line.
QString PlainText(QString guide)
{
    return guide.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

class LanguageSwitchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServices> services;
    std::unique_ptr<MainWindow> window;

    QObject* Find(const Expected& row)
    {
        QWidget* root = nullptr;
        switch (row.window) {
        case Window::Main:
            root = window.get();
            break;
        case Window::Editor:
            root = frmCalcEdit;
            break;
        case Window::Help:
            root = frmHelp;
            break;
        case Window::Preview:
            root = frmReportPreShow;
            break;
        }
        if (!root || !*row.objectName)
            return root;
        // The main window's own controls sit in its top and status bars, apart from the embedded windows.
        if (row.window == Window::Main) {
            for (QWidget* bar : {window->Panel2, window->Panel10}) {
                if (QObject* found = bar->findChild<QObject*>(QLatin1String(row.objectName)))
                    return found;
            }
            return nullptr;
        }
        return root->findChild<QObject*>(QLatin1String(row.objectName));
    }

    void ExpectAll(bool english)
    {
        for (const Expected& row : kTexts) {
            const QString where = QStringLiteral("%1 %2.%3")
                                      .arg(QLatin1String(WindowName(row.window)), QLatin1String(row.objectName),
                                           QLatin1String(row.property));
            QObject* control = Find(row);
            QVERIFY2(control, qPrintable(where));
            const QString actual = control->property(row.property).toString();
            const QString expected = QString::fromUtf8(english ? row.english : row.chinese);
            QVERIFY2(actual == expected,
                     qPrintable(where + QStringLiteral(": \"%1\" instead of \"%2\"").arg(actual, expected)));
        }
    }

private Q_SLOTS:
    void init()
    {
        SetEnglish(true);
        Clock::SetFixed(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        services = std::make_unique<ScriptedServices>();
        window = std::make_unique<MainWindow>(*services);
        window->ShowModal = [](QDialog&) {};
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        FillCalculablePlate(frmCalcEdit->Record(), 4, QStringLiteral("Swine Fever Antibody ELISA Kit"));
    }

    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.reset();
        Clock::SetFixed(QDateTime());
        SetEnglish(true);
    }

    void everyWindowFollowsTheSwitchBothWays()
    {
        window->HelpPanelClick();
        frmCalcEdit->Button1Click();
        QCOMPARE(services->TakeMessages(), QStringList());
        QVERIFY(frmHelp && frmReportPreShow);
        ExpectAll(true);

        window->LangPanelClick();
        QVERIFY(!IsEnglish());
        ExpectAll(false);
        QCOMPARE(frmHelp->Memo1->toPlainText(), PlainText(ChineseUserGuide()));

        window->LangPanelClick();
        QVERIFY(IsEnglish());
        ExpectAll(true);
        QCOMPARE(frmHelp->Memo1->toPlainText(), PlainText(EnglishUserGuide()));
        QCOMPARE(services->TakeMessages(), QStringList());
    }

    void switchKeepsTabCaptionsMethodItemsAndTheReport()
    {
        frmCalcEdit->Button1Click();
        QVERIFY(frmReportPreShow);
        const QStringList report = ReportTexts(*frmReportPreShow->Report());
        const QString exportName = frmReportPreShow->ExportName();
        QVERIFY(report.contains(QStringLiteral("Swine Fever Antibody Test Data Analysis Report")));
        QStringList methods;
        for (int i = 0; i < frmCalcEdit->MethodList()->count(); ++i)
            methods << frmCalcEdit->MethodList()->itemText(i);

        window->LangPanelClick();
        Workspace& tabs = *window->PageControlEX1;
        QCOMPARE(tabs.tabText(0).trimmed(), QStringLiteral("Experiment Setup"));
        QCOMPARE(tabs.tabText(1).trimmed(), QStringLiteral("Experiment Report"));
        QCOMPARE(ReportTexts(*frmReportPreShow->Report()), report);
        QCOMPARE(frmReportPreShow->ExportName(), exportName);
        for (int i = 0; i < methods.size(); ++i)
            QCOMPARE(frmCalcEdit->MethodList()->itemText(i), methods.at(i));

        // The next calculation prepares the report in the new language, in the same tab.
        frmCalcEdit->Button1Click();
        const QStringList chinese = ReportTexts(*frmReportPreShow->Report());
        QVERIFY(chinese.contains(QStringLiteral("Swine Fever Antibody 检测数据分析报告")));
        QVERIFY(chinese.contains(QStringLiteral("一、基本参数")));
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.tabText(1).trimmed(), QStringLiteral("Experiment Report"));
    }

    void reportWindowCreatedInChineseIsLabelledInChinese()
    {
        window->LangPanelClick();
        frmCalcEdit->Button1Click();
        QVERIFY(frmReportPreShow);
        QCOMPARE(frmReportPreShow->SpeedButton3->text(), QStringLiteral("导出pdf"));
        QCOMPARE(window->PageControlEX1->tabText(1).trimmed(), QStringLiteral("实验报告"));
        QVERIFY(frmReportPreShow->ExportName().endsWith(QStringLiteral("检测数据分析报告")));
    }

    void previewLabellingSkipsMissingButtons_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("zoomOut");
        QTest::addRow("English") << true << "Experiment Report"
                                 << "Drag slider to zoom in/out"
                                 << "Zoom Out";
        QTest::addRow("Chinese") << false << "实验报告"
                                 << "移动滑块可以放大缩小"
                                 << "缩小";
    }

    void previewLabellingSkipsMissingButtons()
    {
        QFETCH(bool, english);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, zoomOut);
        SetEnglish(english);
        QString windowCaption = QStringLiteral("old");
        QString sliderHint = QStringLiteral("old");
        QToolButton button;
        ApplyReportPreviewLanguage(windowCaption, nullptr, nullptr, nullptr, nullptr, &button, nullptr, sliderHint);
        QCOMPARE(windowCaption, caption);
        QCOMPARE(sliderHint, hint);
        QCOMPARE(button.text(), zoomOut);
        QCOMPARE(button.statusTip(), zoomOut);
    }
};

QTEST_MAIN(LanguageSwitchTest)
#include "LanguageSwitchTest.moc"
