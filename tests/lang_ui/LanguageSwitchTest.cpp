// The language command across every window that exists, in both directions: samples of each window's texts in both
// languages, a sweep of every text for Chinese left behind in English, and the preview's re-labelling.
#include "ShownTexts.h"
#include "report_ui/PreviewFixture.h"

#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/SignatureDialog.h"
#include "app/Workspace.h"
#include "base/Clock.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "qc/ControlTrendView.h"
#include "reader/ReaderWindow.h"
#include "records/RecordKeeper.h"
#include "records/RecordsWindow.h"
#include "report/RenderedReport.h"
#include "report/ReportPreviewLanguage.h"
#include "report/ReportPreviewWindow.h"
#include "support/FindChild.h"
#include "support/MethodIndexes.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// Selects which window Find starts its search from.
enum class Window { Main, Editor, Help, Preview, Reader };

// One expected property value per language, read through QObject::property, so property must be a
// registered property name such as "currentText".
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
    {Window::Main, "", "windowTitle", "Corvane Vet ELISA Calculator[*]", "岱禾动物疫病计算软件[*]"},
    {Window::Main, "languageLabel", "text", "En/中", "中/EN"},
    {Window::Main, "statusText", "text", "Ready", "准备就绪"},
    {Window::Main, "readingLabel", "text", "Reading", "读取"},
    {Window::Main, "saveDataLabel", "text", "Save Data", "保存数据"},
    {Window::Main, "openDataPanel", "statusTip", "Open the historical experimental data", "打开历史实验数据"},
    {Window::Main, "helpPanel", "statusTip", "View the user guide", "View the user guide"},
    {Window::Main, "languagePanel", "statusTip", "Switch the language", "Switch the language"},
    {Window::Editor, "", "statusTip", "Experiment Setup", "实验设置"},
    {Window::Editor, "layoutGroup", "title", "Plate Layout", "布板设置"},
    {Window::Editor, "productCodeLabel", "text", "Product No.:", "产品货号："},
    {Window::Editor, "reference1Label", "text", "Reference 1:", "参考1："},
    {Window::Editor, "reference2Label", "text", "Reference 2:", "参考2："},
    {Window::Editor, "additionalConditionSwitch", "text", "Additional Condition", "附加条件"},
    {Window::Editor, "productCodeEdit", "statusTip", "Enter product code", "输入产品货号"},
    {Window::Editor, "kitBrandEdit", "text", "Corvane", "岱禾"},
    {Window::Help, "", "windowTitle", "User Guide", "使用帮助"},
    {Window::Help, "closeButton", "text", "Close", "关闭"},
    {Window::Preview, "", "windowTitle", "Experiment Report", "实验报告"},
    {Window::Preview, "", "statusTip", "Experiment Report", "实验报告"},
    {Window::Preview, "pageView", "statusTip", "Experiment Report", "实验报告"},
    {Window::Preview, "toolbar", "statusTip", "Experiment Report", "实验报告"},
    {Window::Preview, "printButton", "toolTip", "Print Experiment Report (Ctrl+P)", "打印实验报告 (Ctrl+P)"},
    {Window::Reader, "modelList", "currentText", "Perlong 9602/9602G/9602A", "普朗 9602/9602G/9602A"},
    {Window::Preview, "printButton", "text", "Print", "打印"},
    {Window::Preview, "printButton", "statusTip", "Print Experiment Report", "打印实验报告"},
    {Window::Preview, "exportJpegButton", "text", "Export JPG", "导出jpg"},
    {Window::Preview, "exportJpegButton", "statusTip", "Export as Image", "导出图片格式"},
    {Window::Preview, "exportPdfButton", "text", "Export PDF", "导出pdf"},
    {Window::Preview, "exportPdfButton", "statusTip", "Export as PDF", "导出pdf格式"},
    {Window::Preview, "zoomInButton", "text", "Zoom In", "放大"},
    {Window::Preview, "zoomOutButton", "text", "Zoom Out", "缩小"},
    {Window::Preview, "saveButton", "text", "Save Data", "保存数据"},
    {Window::Preview, "saveButton", "statusTip", "Save Experiment Data", "保存实验数据"},
    {Window::Preview, "zoomSlider", "statusTip", "Drag slider to zoom in/out", "移动滑块可以放大缩小"},
};

// Used only to build failure messages. Returns an empty name for a value outside the enumeration.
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
    case Window::Reader:
        return "reader";
    }
    return "";
}

// The guide as the text box holds it: one line feed per line.
QString PlainText(QString guide)
{
    // Turns each CR LF pair into one line feed, so "a\r\nb" becomes "a\nb" and compares equal to
    // what toPlainText returns.
    return guide.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The texts of a window that hold Chinese, each cut to the Chinese and a little around it. The language command's
// caption names both languages, wherever it stands (the guide names it too).
QStringList ChineseTexts(const QWidget& window)
{
    QStringList found;
    for (const ShownText& shown : ShownTexts(window)) {
        QString text = shown.text;
        // Masks the language command's caption first, so its "中" is not reported as leftover
        // Chinese.
        text.replace(QStringLiteral("En/中"), QStringLiteral("En/.."));
        if (!HasChinese(text))
            continue;
        qsizetype at = 0;
        // Always stops inside the string, because HasChinese(text) was true, so at least one
        // character qualifies.
        while (!HasChinese(text.at(at)))
            ++at;
        // Keeps up to 20 characters before the first Chinese character and 60 in all. With the
        // first one at index 35 this is mid(15, 60); with it at index 5, mid(0, 60).
        found << shown.where + QStringLiteral(": ") + text.mid(std::max<qsizetype>(0, at - 20), 60);
    }
    return found;
}

QStringList ChineseTextsOfEveryWindow()
{
    QStringList found;
    // Top-level widgets include hidden windows and dialogs that still exist, not only the ones on
    // screen.
    for (const QWidget* window : QApplication::topLevelWidgets())
        found << ChineseTexts(*window);
    return found;
}

} // namespace

// Each test slot gets a fresh MainWindow and services from init, and cleanup tears them down, so
// no window state carries between slots.
class LanguageSwitchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServices> services;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir recordsDir;

    // Returns the window itself when objectName is empty. A missing window comes back as null,
    // which ExpectAll reports with the row's location.
    QObject* Find(const Expected& row)
    {
        QWidget* root = nullptr;
        switch (row.window) {
        case Window::Main:
            root = window.get();
            break;
        case Window::Editor:
            root = window->Editor();
            break;
        case Window::Help:
            root = window->Help();
            break;
        case Window::Preview:
            root = window->Preview();
            break;
        case Window::Reader:
            root = window->Reader();
            break;
        }
        if (!root || !*row.objectName)
            return root;
        // The main window's own controls sit in its top and status bars, apart from the embedded windows.
        if (row.window == Window::Main) {
            // Only these two bars are searched, so a same-named control inside an embedded window
            // cannot be matched for a main-window row.
            for (QWidget* bar : {Child<QWidget>(window.get(), "topBar"), Child<QWidget>(window.get(), "statusBar")}) {
                if (QObject* found = bar->findChild<QObject*>(QLatin1String(row.objectName)))
                    return found;
            }
            return nullptr;
        }
        // findChild searches recursively and returns the first object with that name anywhere
        // under the window.
        return root->findChild<QObject*>(QLatin1String(row.objectName));
    }

    // Compares every kTexts row in the given language. QVERIFY2 returns from this helper, so the
    // first missing control or mismatch ends the check of later rows.
    void ExpectAll(bool english)
    {
        for (const Expected& row : kTexts) {
            // Produces messages such as "preview printButton.toolTip", or "main .windowTitle" for
            // the window itself.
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
        // Set before the window is built, so it always starts in English whatever the previous
        // slot did.
        SetEnglish(true);
        // A fixed clock keeps the dates that end up in the report and its export name the same on
        // every run.
        Clock::SetFixed(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        services = std::make_unique<ScriptedServices>();
        window = std::make_unique<MainWindow>(*services);
        // Calculations and saves are recorded in a database of the test's own.
        RecordLocation records;
        records.path = recordsDir.filePath(QStringLiteral("records.sqlite"));
        window->Session().Keeper().SetLocation(records);
        // Replaced with a no-op so modal dialogs neither block the test nor wait for input.
        window->showModal = [](QDialog&) {};
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Gives the editor's record a plate that Calculate can evaluate, so the slots can produce
        // a report preview.
        FillCalculablePlate(window->Editor()->Record(), 4, QStringLiteral("Swine Fever Antibody ELISA Kit"));
    }

    void cleanup()
    {
        // The window goes first because it was built on a reference to services. Posted deferred
        // deletions run before services is released.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.reset();
        Clock::SetFixed(QDateTime());
        // Restores both the flag and the translator for the next slot; init only sets the flag.
        SwitchLanguage(true);
    }

    // Help, reader and preview are all opened before the first check, so every kTexts row has a
    // window to look in. An empty TakeMessages list means no message was raised along the way.
    void everyWindowFollowsTheSwitchBothWays()
    {
        window->ShowHelp();
        window->ReadFromReader();
        window->Reader()->SetReaderModelIndex(0);
        window->Editor()->Calculate();
        QCOMPARE(services->TakeMessages(), QStringList());
        QVERIFY(window->Help() && window->Preview() && window->Reader());
        ExpectAll(true);

        window->ToggleLanguage();
        QVERIFY(!IsEnglish());
        ExpectAll(false);
        QCOMPARE(window->Help()->guideText->toPlainText(), PlainText(ChineseUserGuide()));

        window->ToggleLanguage();
        QVERIFY(IsEnglish());
        ExpectAll(true);
        QCOMPARE(window->Help()->guideText->toPlainText(), PlainText(EnglishUserGuide()));
        QCOMPARE(services->TakeMessages(), QStringList());
    }

    // The English report texts, export name and method items are captured first, to compare
    // against after the toggle.
    void switchRelabelsTabCaptionsAndTheReportButKeepsMethodItems()
    {
        window->Editor()->Calculate();
        QVERIFY(window->Preview());
        const QStringList report = ReportTexts(*window->Preview()->Report());
        const QString exportName = window->Preview()->ExportName();
        QVERIFY(report.contains(QStringLiteral("Swine Fever Antibody Test Data Analysis Report")));
        QStringList methods;
        for (int i = 0; i < window->Editor()->MethodList()->count(); ++i)
            methods << window->Editor()->MethodList()->itemText(i);

        window->ToggleLanguage();
        Workspace& tabs = *Child<Workspace>(window.get(), "workspace");
        // The default kit brand followed the language: the record changed, and its tab says so.
        QCOMPARE(tabs.tabText(0), QStringLiteral("实验设置 *") + Workspace::kCaptionPadding);
        QCOMPARE(tabs.tabText(1), QStringLiteral("实验报告") + Workspace::kCaptionPadding);
        // The report on show is drawn again in the new language: the preview, Ctrl+P and Ctrl+E speak it.
        QVERIFY(ReportTexts(*window->Preview()->Report())
                    .contains(QStringLiteral("Swine Fever Antibody 检测数据分析报告")));
        // section(u'-', 0, 0) keeps the text before the first hyphen, so only the part after it is
        // expected to change language.
        QCOMPARE(window->Preview()->ExportName(),
                 exportName.section(u'-', 0, 0) + QStringLiteral("-Swine Fever Antibody 检测数据分析报告"));
        // The five judgment methods read the same in both languages; the standard curve's name is translated.
        QCOMPARE(methods.size(), static_cast<qsizetype>(JudgmentMethod::All().size()));
        // Items before kStandardCurveIndex must match their English text exactly; only the
        // standard-curve item changes.
        for (int i = 0; i < kStandardCurveIndex; ++i)
            QCOMPARE(window->Editor()->MethodList()->itemText(i), methods.at(i));
        QCOMPARE(methods.at(kStandardCurveIndex), QStringLiteral("Std. curve"));
        QCOMPARE(window->Editor()->MethodList()->itemText(kStandardCurveIndex), QStringLiteral("标准曲线"));

        // The next calculation prepares the report in the new language, in the same tab.
        window->Editor()->Calculate();
        const QStringList chinese = ReportTexts(*window->Preview()->Report());
        QVERIFY(chinese.contains(QStringLiteral("Swine Fever Antibody 检测数据分析报告")));
        QVERIFY(chinese.contains(QStringLiteral("一、基本参数")));
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.tabText(1).trimmed(), QStringLiteral("实验报告"));

        window->ToggleLanguage();
        // trimmed() drops Workspace::kCaptionPadding, so only the caption itself is compared.
        QCOMPARE(tabs.tabText(0).trimmed(), QStringLiteral("Experiment Setup *"));
        QCOMPARE(tabs.tabText(1).trimmed(), QStringLiteral("Experiment Report"));
    }

    // Help and reader are created only after the toggle, so they must take the current language
    // when built rather than from a later switch.
    void windowsCreatedAfterASwitchComeUpInTheNewLanguage()
    {
        window->ToggleLanguage();
        window->ShowHelp();
        window->ReadFromReader();
        QVERIFY(window->Help() && window->Reader());
        QCOMPARE(window->Help()->windowTitle(), QStringLiteral("使用帮助"));
        QCOMPARE(window->Help()->closeButton->text(), QStringLiteral("关闭"));
        QVERIFY(window->Help()->guideText->toPlainText().startsWith(QStringLiteral("欢迎使用")));
        QCOMPARE(window->Reader()->windowTitle(), QStringLiteral("酶标仪读数"));
        QCOMPARE(Child<QPushButton>(window->Reader(), "connectButton")->text(), QStringLiteral("连接"));
        QCOMPARE(Child<QLabel>(window->Reader(), "modelLabel")->text(), QStringLiteral("型号："));
        QCOMPARE(services->TakeMessages(), QStringList());
    }

    // The preview is created while in Chinese, which covers its first labelling as opposed to
    // relabelling on a switch.
    void reportWindowCreatedInChineseIsLabelledInChinese()
    {
        window->ToggleLanguage();
        window->Editor()->Calculate();
        QVERIFY(window->Preview());
        QCOMPARE(window->Preview()->exportPdfButton->text(), QStringLiteral("导出pdf"));
        QCOMPARE(Child<Workspace>(window.get(), "workspace")->tabText(1).trimmed(), QStringLiteral("实验报告"));
        QVERIFY(window->Preview()->ExportName().endsWith(QStringLiteral("检测数据分析报告")));
    }

    // Every text of every window the program opens (the main window with all its tabs, the editor, the report
    // preview, the records and control trend tabs, help, the reader window, the recent-experiments menu), shown or
    // hidden, each made in Chinese and switched to English; and the modal windows opened after the switch.
    void noWindowShowsChineseAfterASwitchToEnglish()
    {
        window->ToggleLanguage();
        window->ShowHelp();
        window->ReadFromReader();
        window->Reader()->SetReaderModelIndex(0);
        window->Editor()->Calculate();
        window->ShowRecords();
        window->ShowControlTrend(QStringLiteral("DH-0421"), QStringLiteral("Swine Fever Antibody ELISA Kit"),
                                 QStringLiteral("L2026-11"));
        window->FillRecentMenu();
        QVERIFY(window->Preview() && window->Records() && window->ControlTrend());
        // More than 200 Chinese texts while in Chinese shows the sweep really reaches the windows'
        // texts, so an empty result later means something.
        QVERIFY2(ChineseTextsOfEveryWindow().size() > 200, "the sweep reads the windows' texts");

        window->ToggleLanguage();
        // The recent menu is filled again after the switch back to English, so the sweep reads it
        // as built in English.
        window->FillRecentMenu();
        QStringList found = ChineseTextsOfEveryWindow();
        // Checked separately, since ShownTexts reads only widget, action and item-model texts.
        if (HasChinese(window->ControlTrend()->ChartTitle()))
            found << QStringLiteral("control trend chart title: ") + window->ControlTrend()->ChartTitle();

        const QString plateFile = recordsDir.filePath(QStringLiteral("plate.csv"));
        QFile plate(plateFile);
        QVERIFY(plate.open(QIODevice::WriteOnly));
        // Writes 8 rows of 12 semicolon-separated values; row 0, column 0 gives 0.100 and row 7,
        // column 11 gives 0.1 + 0.01 × 95 = 1.050.
        for (int row = 0; row < 8; ++row) {
            QStringList values;
            for (int column = 0; column < 12; ++column)
                values << QString::number(0.1 + 0.01 * (row * 12 + column), 'f', 3);
            plate.write(values.join(u';').toUtf8() + '\n');
        }
        plate.close();
        int modals = 0;
        // Each modal the import opens is counted and its texts swept instead of being shown;
        // exactly one is expected.
        window->showModal = [&](QDialog& dialog) {
            ++modals;
            found << ChineseTexts(dialog);
        };
        window->ImportAbsorbances(plateFile);
        QCOMPARE(modals, 1);
        // Built directly, since this dialog is not opened through showModal here.
        SignatureDialog signature(
            {QStringLiteral("2026120501 Swine Fever Antibody ELISA Kit"), QStringLiteral("Li Wei"), true});
        found << ChineseTexts(signature);

        for (const QString& text : found)
            qInfo().noquote() << text;
        // Every leftover text is printed first, so a failure lists them all, not just a count.
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 texts in Chinese, listed above").arg(found.size())));
    }

    // One row per language, giving the expected window caption, slider hint and zoom-out label.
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
        // Null pointers stand for buttons that are absent. Only the zoom-out button is given, and
        // it must get both its text and its status tip, while the caption and hint strings are
        // overwritten.
        ApplyReportPreviewLanguage(windowCaption, nullptr, nullptr, nullptr, nullptr, &button, nullptr, sliderHint);
        QCOMPARE(windowCaption, caption);
        QCOMPARE(sliderHint, hint);
        QCOMPARE(button.text(), zoomOut);
        QCOMPARE(button.statusTip(), zoomOut);
    }
};

QTEST_MAIN(LanguageSwitchTest)
#include "LanguageSwitchTest.moc"
