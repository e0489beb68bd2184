// The report window driven from the main window: calculation, zoom, wheel, tab life, print and export.
#include "PreviewFixture.h"

#include "app/MainWindow.h"
#include "app/Workspace.h"
#include "base/Clock.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "records/RecordKeeper.h"
#include "report/RenderedReport.h"
#include "report/ReportPageView.h"
#include "report/ReportPreviewWindow.h"
#include "report/ReportThumbnails.h"
#include "support/FindChild.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Every fill uses this kit name. The report title and export name derive from it, as "…-Swine
// Fever Antibody Test Data Analysis Report" shows.
const QString kKitName = QStringLiteral("Swine Fever Antibody ELISA Kit");

double PagePixelsWide(double zoom)
{
    // Page width in screen pixels: 210 mm is 8.27 in, 793.7 px at 96 dpi, times the zoom. At 1.25
    // that is 992.1, which the checks round to 992.
    return 210.0 / 25.4 * 96.0 * zoom;
}

} // namespace

class PreviewWindowTest : public QObject
{
    Q_OBJECT

    ScriptedServices* services = nullptr;
    std::unique_ptr<MainWindow> window;
    // Holds the export and print outputs, so a check that a folder is empty sees only what the
    // test wrote.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> recordsDir;

    ExperimentRecord& Record() { return window->Editor()->Record(); }
    ReportPreviewWindow& Preview() { return *window->Preview(); }
    // The workspace is found by its object name "workspace".
    Workspace& Tabs() { return *Child<Workspace>(window.get(), "workspace"); }

    // Runs the editor's calculate command; the report window shows the result.
    void Calculate()
    {
        window->Editor()->Calculate();
        // A calculation that raises any message fails here. It must also leave a report window
        // behind.
        QCOMPARE(services->TakeMessages(), QStringList());
        QVERIFY(window->Preview());
    }

    void SendWheel(QWidget* target, Qt::KeyboardModifiers modifiers, int delta)
    {
        // The wheel is sent to the target's centre with a vertical angle delta and no pixel delta.
        // One notch is 120.
        const QPointF at = target->rect().center();
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

private Q_SLOTS:
    void init()
    {
        // The fixed clock makes dated names stable: 5 Dec 2026 gives the "20261205-" prefix. The
        // language is forced to English so texts compare.
        SetEnglish(true);
        Clock::SetFixed(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        services = new ScriptedServices;
        window = std::make_unique<MainWindow>(*services);
        // Calculations and saves are recorded in a database of the test's own.
        RecordLocation records;
        recordsDir = std::make_unique<QTemporaryDir>();
        records.path = recordsDir->filePath(QStringLiteral("records.sqlite"));
        // Points the record keeper at a temporary SQLite file before anything is calculated or
        // saved.
        window->Session().Keeper().SetLocation(records);
        window->resize(1200, 800);
        window->show();
        // Geometry checks such as the toolbar positions need the window actually exposed at
        // 1200×800.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->Editor());
        // Every test starts with six samples; some refill the plate with 60 to get several pages.
        FillCalculablePlate(Record(), 6, kKitName);
    }

    void cleanup()
    {
        // QPointer clears itself when the preview is destroyed. Once the window is reset and
        // deferred deletions have run, the preview must be gone.
        const QPointer<ReportPreviewWindow> preview = window->Preview();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleted after the window, which held a reference to it.
        delete services;
        QVERIFY(!preview);
        // An invalid QDateTime is passed so the clock is no longer held fixed for the next test.
        Clock::SetFixed(QDateTime());
        SetEnglish(true);
    }

    void calculationShowsTheReportInItsTab()
    {
        Calculate();
        // Tab 0 is the editor and tab 1 the report, which becomes current.
        QCOMPARE(Tabs().count(), 2);
        QCOMPARE(Tabs().currentIndex(), 1);
        QCOMPARE(Tabs().tabText(1).trimmed(), QStringLiteral("Experiment Report"));
        QVERIFY(Preview().isVisible());
        // A new window opens at zoom 1.25, which the slider shows as position 2.
        QCOMPARE(Preview().Zoom(), 1.25);
        QCOMPARE(Preview().pageView->PageRect(0).width(), qRound(PagePixelsWide(1.25)));
        QCOMPARE(Preview().ExportName(), QStringLiteral("20261205-Swine Fever Antibody Test Data Analysis Report"));
        QVERIFY(ReportTexts(*Preview().Report()).contains(QStringLiteral("L2026-11")));
        QCOMPARE(Preview().printButton->text(), QStringLiteral("Print"));
        // The toolbar's places: the left buttons from the left, the zoom controls kept off the right edge; a
        // caption wider than its planned width widens the button.
        const QRect jpg = Preview().exportJpegButton->geometry();
        // The JPEG button starts at (84, 2) and is at least 74 px wide, or wider when its caption
        // needs it.
        QCOMPARE(jpg.topLeft(), QPoint(84, 2));
        QVERIFY(jpg.width() >= 74);
        QVERIFY(jpg.width() >= Preview().exportJpegButton->sizeHint().width());
        const QRect zoomIn = Preview().zoomInButton->geometry();
        // The gap right of the zoom-in button must stay 835 − (751 + 65) = 19 px whatever the
        // toolbar's width.
        QCOMPARE(Preview().toolbar->width() - (zoomIn.left() + zoomIn.width()), 835 - (751 + 65));
        QVERIFY(Preview().zoomSlider->geometry().right() < zoomIn.left());
        QVERIFY(Preview().zoomOutButton->geometry().right() < Preview().zoomSlider->geometry().left());
    }

    void controlWarningStandsInTheStatusLineUntilTheNextReport()
    {
        Calculate();
        Preview().ShowControlWarning(QStringLiteral("P 1-3s; P-N R-4s"));
        // The warning survives a language switch, re-worded in Chinese. Only the next calculation
        // clears it.
        QCOMPARE(Preview().statusText->text(), QStringLiteral("QC warning: P 1-3s; P-N R-4s"));
        SwitchLanguage(false);
        QCOMPARE(Preview().statusText->text(), QStringLiteral("质控警告：P 1-3s; P-N R-4s"));
        SwitchLanguage(true);
        Calculate();
        QCOMPARE(Preview().ControlWarning(), QString());
        QCOMPARE(Preview().statusText->text(), QString());
    }

    void zoomSteps_data()
    {
        QTest::addColumn<int>("zoomIns");
        QTest::addColumn<int>("zoomOuts");
        QTest::addColumn<double>("zoom");
        // Each click changes the zoom by 0.5 within 0.25..5.25. Four ins give 1.25 + 2.0 = 3.25,
        // eight reach 5.25 and two outs reach 0.25. From the top, one out gives 4.75.
        QTest::addRow("new window") << 0 << 0 << 1.25;
        QTest::addRow("in x1") << 1 << 0 << 1.75;
        QTest::addRow("in x4") << 4 << 0 << 3.25;
        QTest::addRow("in x8 reaches the top") << 8 << 0 << 5.25;
        QTest::addRow("in x12 stays at the top") << 12 << 0 << 5.25;
        QTest::addRow("out x1") << 0 << 1 << 0.75;
        QTest::addRow("out x2 reaches the bottom") << 0 << 2 << 0.25;
        QTest::addRow("out x5 stays at the bottom") << 0 << 5 << 0.25;
        QTest::addRow("from the top one step down") << 10 << 1 << 4.75;
    }

    void zoomSteps()
    {
        QFETCH(int, zoomIns);
        QFETCH(int, zoomOuts);
        QFETCH(double, zoom);
        Calculate();
        for (int i = 0; i < zoomIns; ++i)
            QTest::mouseClick(Preview().zoomInButton, Qt::LeftButton);
        for (int i = 0; i < zoomOuts; ++i)
            QTest::mouseClick(Preview().zoomOutButton, Qt::LeftButton);
        QCOMPARE(Preview().Zoom(), zoom);
        // The slider follows the zoom. Slider position p maps to 0.25 + 0.5·p, so 2 gives 1.25 and
        // 7 gives 3.75.
        QCOMPARE(ReportPreviewWindow::ZoomOfPosition(Preview().zoomSlider->value()), zoom);
        QCOMPARE(Preview().pageView->PageRect(0).width(), qRound(PagePixelsWide(zoom)));
    }

    void sliderSetsTheZoom()
    {
        Calculate();
        Preview().zoomSlider->setValue(7);
        QCOMPARE(Preview().Zoom(), 3.75);
        Preview().zoomSlider->setValue(0);
        QCOMPARE(Preview().Zoom(), 0.25);
    }

    void wheel_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scrolled");
        // Ctrl or Alt zooms by one step in the delta's direction, whatever its size: −60 still
        // zooms a full step out. Plain and Shift wheels scroll the pages by the delta with the
        // sign reversed, even over the toolbar. Ctrl over the slider zooms by the same single
        // step.
        QTest::addRow("ctrl away zooms in") << "pages" << int(Qt::ControlModifier) << 120 << 1.75 << 0;
        QTest::addRow("alt towards zooms out") << "pages" << int(Qt::AltModifier) << -120 << 0.75 << 0;
        QTest::addRow("alt away zooms in") << "pages" << int(Qt::AltModifier) << 120 << 1.75 << 0;
        QTest::addRow("ctrl half notch towards zooms out") << "pages" << int(Qt::ControlModifier) << -60 << 0.75 << 0;
        QTest::addRow("plain towards scrolls down 120") << "pages" << 0 << -120 << 1.25 << 120;
        QTest::addRow("plain away scrolls up 120") << "pages" << 0 << 120 << 1.25 << -120;
        QTest::addRow("shift counts as plain") << "pages" << int(Qt::ShiftModifier) << -120 << 1.25 << 120;
        QTest::addRow("over the toolbar") << "toolbar" << 0 << -120 << 1.25 << 120;
        QTest::addRow("ctrl over the slider") << "slider" << int(Qt::ControlModifier) << 120 << 1.75 << 0;
    }

    void wheel()
    {
        QFETCH(QString, over);
        QFETCH(int, modifiers);
        QFETCH(int, delta);
        QFETCH(double, zoom);
        QFETCH(int, scrolled);
        Calculate();
        QScrollBar* bar = Preview().pageView->verticalScrollBar();
        // Starting at 300 leaves room to scroll up by 120.
        bar->setValue(300);
        QWidget* target = over == QLatin1String("toolbar")  ? Preview().toolbar
                          : over == QLatin1String("slider") ? static_cast<QWidget*>(Preview().zoomSlider)
                                                            : Preview().pageView->viewport();
        SendWheel(target, Qt::KeyboardModifiers(modifiers), delta);
        QCOMPARE(Preview().Zoom(), zoom);
        // Scrolling is checked only in rows where the zoom stayed at 1.25.
        if (zoom == 1.25)
            QCOMPARE(bar->value(), 300 + scrolled);
    }

    void thumbnailsAndPageViewFollowEachOther()
    {
        FillCalculablePlate(Record(), 60, kKitName);
        Calculate();
        ReportThumbnails* thumbnails = Preview().thumbnails;
        ReportPageView* view = Preview().pageView;
        QCOMPARE(thumbnails->count(), Preview().Report()->PageCount());
        QCOMPARE(thumbnails->currentRow(), 0);
        thumbnails->setCurrentRow(1);
        // Choosing a thumbnail scrolls so the page's top sits kPageGap below the view's top.
        // Scrolling back to 0 selects the first thumbnail again.
        QCOMPARE(view->verticalScrollBar()->value(), view->PageRect(1).top() - ReportPageView::kPageGap);
        QCOMPARE(view->CurrentPage(), 1);
        view->verticalScrollBar()->setValue(0);
        QCOMPARE(thumbnails->currentRow(), 0);
    }

    void recalculationKeepsZoomAndTab()
    {
        Calculate();
        ReportPreviewWindow* first = window->Preview();
        // Two zoom-ins take the zoom from 1.25 to 2.25, which the recalculation must keep. The
        // editor tab is made current so the return to the report tab can be checked.
        QTest::mouseClick(Preview().zoomInButton, Qt::LeftButton);
        QTest::mouseClick(Preview().zoomInButton, Qt::LeftButton);
        Tabs().setCurrentIndex(0);
        Record().SetText(ExperimentRecord::KitName, QStringLiteral("Pseudorabies gE Antibody ELISA Kit"));
        Calculate();
        QCOMPARE(window->Preview(), first);
        QCOMPARE(Preview().Zoom(), 2.25);
        QCOMPARE(Tabs().count(), 2);
        QCOMPARE(Tabs().currentIndex(), 1);
        // The title follows the kit name: "… ELISA Kit" becomes "… Test Data Analysis Report".
        QVERIFY(ReportTexts(*Preview().Report())
                    .contains(QStringLiteral("Pseudorabies gE Antibody Test Data Analysis Report")));
        // A new report starts scrolled to the top.
        QCOMPARE(Preview().pageView->verticalScrollBar()->value(), 0);
    }

    void closingTheTabFreesTheWindowAndTheNextCalculationStartsAfresh()
    {
        Calculate();
        QTest::mouseClick(Preview().zoomInButton, Qt::LeftButton);
        QPointer<ReportPreviewWindow> closed = window->Preview();
        Tabs().CloseActivePage();
        // Closing the tab defers the window's deletion. Posting DeferredDelete events runs it, so
        // the QPointer clears.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window->Preview());
        QVERIFY(!closed);
        QCOMPARE(Tabs().count(), 1);

        Calculate();
        // The next calculation builds a new window at the default zoom, not the 1.75 of the closed
        // one.
        QVERIFY(window->Preview() != closed.data());
        QCOMPARE(Preview().Zoom(), 1.25);
        QCOMPARE(Preview().zoomSlider->value(), 2);
        QCOMPARE(Tabs().count(), 2);
        QCOMPARE(Tabs().currentIndex(), 1);
    }

    void pdfExportProposesTheNameAndHoldsTheReportText()
    {
        FillCalculablePlate(Record(), 60, kKitName);
        Calculate();
        QVERIFY(Preview().Report()->PageCount() >= 2);
        // The chosen name lacks the extension: the export adds it.
        services->saveAnswers << dir->filePath(QStringLiteral("report"));
        // The spy is attached before the click so both busyChanged signals are caught.
        QSignalSpy busy(&Preview(), &ReportPreviewWindow::busyChanged);
        QTest::mouseClick(Preview().exportPdfButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList());
        QCOMPARE(services->dialogs.last().fileName,
                 QStringLiteral("20261205-Swine Fever Antibody Test Data Analysis Report.pdf"));
        QCOMPARE(services->dialogs.last().defaultExt, QStringLiteral("pdf"));

        const QString path = dir->filePath(QStringLiteral("report.pdf"));
        // Every report text, with spaces removed, must be found in pdftotext's output. QVERIFY2
        // names the missing text.
        QCOMPARE(PdfPageCount(path), Preview().Report()->PageCount());
        const QString text = PdfText(path);
        QVERIFY(!text.isEmpty());
        for (const QString& shown : ReportTexts(*Preview().Report()))
            QVERIFY2(text.contains(WithoutSpaces(shown)), qPrintable(shown));

        // Busy while writing, with the file's name; idle again afterwards, with a confirmation naming the file in
        // the window's and the program's status text.
        QCOMPARE(busy.count(), 2);
        // The first signal's argument holds the file's name; the second, which ends the busy
        // state, is empty.
        QVERIFY(busy.at(0).at(0).toString().contains(QStringLiteral("report.pdf")));
        QCOMPARE(busy.at(1).at(0).toString(), QString());
        // No wait cursor may be left behind.
        QVERIFY(!QApplication::overrideCursor());
        const QString done = QStringLiteral("Report exported to \"%1\"").arg(QDir::toNativeSeparators(path));
        QCOMPARE(Preview().statusText->text(), done);
        QCOMPARE(Child<QLabel>(window.get(), "statusText")->text(), done);
    }

    void jpegExportHoldsAllPagesOneUnderTheOther()
    {
        FillCalculablePlate(Record(), 60, kKitName);
        Calculate();
        services->saveAnswers << dir->filePath(QStringLiteral("report.jpg"));
        QTest::mouseClick(Preview().exportJpegButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList());
        QCOMPARE(services->dialogs.last().fileName,
                 QStringLiteral("20261205-Swine Fever Antibody Test Data Analysis Report.jpg"));
        QImageReader reader(dir->filePath(QStringLiteral("report.jpg")));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QSize page = Preview().Report()->PagePixelSize(200);
        // The JPEG stacks every page rendered at 200 dpi: one page wide and page height × page
        // count tall.
        QCOMPARE(reader.size(), QSize(page.width(), page.height() * Preview().Report()->PageCount()));
    }

    void cancelledExportWritesNothing()
    {
        Calculate();
        // An empty answer is a cancelled dialog, so nothing may be written and no message raised.
        services->saveAnswers << QString();
        QTest::mouseClick(Preview().exportPdfButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList());
        QVERIFY(QDir(dir->path()).isEmpty());
    }

    void failedExport_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        // The button column picks the PDF button for 3 and the JPEG button for 2.
        QTest::addRow("pdf") << 3 << "report.pdf";
        QTest::addRow("jpg") << 2 << "report.jpg";
    }

    // A folder that is a file stands for any folder the export cannot write.
    void failedExport()
    {
        QFETCH(int, button);
        QFETCH(QString, name);
        Calculate();
        // An ordinary file named "blocker" is created, then the export is asked to write inside it
        // as if it were a folder.
        QFile blocker(dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir->filePath(QStringLiteral("blocker/") + name);
        services->saveAnswers << path;
        QTest::mouseClick(button == 3 ? Preview().exportPdfButton : Preview().exportJpegButton, Qt::LeftButton);
        // Exactly one message, beginning with the native path. The directory must hold only the
        // blocker (hidden files included), and the cursor must be restored.
        const QStringList messages = services->TakeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(
                     QStringLiteral("Cannot export the file \"%1\"").arg(QDir::toNativeSeparators(path))),
                 qPrintable(messages.first()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("blocker")});
        QVERIFY(!QApplication::overrideCursor());
    }

    // A calculation that stops leaves the last report on screen, marked as the previous one and neither printable
    // nor exportable, until a calculation reaches its report again.
    void stoppedCalculationMarksTheReportAsPrevious_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("message");
        QTest::addRow("validity") << "validity"
                                  << "Conditions not met\nReference 1: N<=0.01 with N = 0.1100 is false";
        QTest::addRow("layout") << "layout"
                                << "Positive control plate layout error!";
        QTest::addRow("overflow") << "overflow"
                                  << "The average OD of the positive control is too large to calculate!";
    }

    void stoppedCalculationMarksTheReportAsPrevious()
    {
        QFETCH(QString, stop);
        QFETCH(QString, message);
        Calculate();
        const std::shared_ptr<const RenderedReport> shown = Preview().Report();
        QVERIFY(!Preview().IsPrevious());
        QVERIFY(!Preview().previousNotice->isVisible());

        // The original reference and the first positive OD are kept, so the plate can be restored
        // at the end.
        const QString reference = Record().Text(ExperimentRecord::Reference1);
        const QString positiveOd = Record().Absorbance(2, 0);
        if (stop == QLatin1String("validity"))
            Record().SetText(ExperimentRecord::Reference1, QStringLiteral("N<=0.01"));
        else if (stop == QLatin1String("layout"))
            Record().SetLayoutCode(7, 11, QStringLiteral("P"));
        else
            for (int row : {2, 3})
                Record().SetAbsorbance(row, 0, QStringLiteral("1e308"));
        window->Editor()->Calculate();
        QCOMPARE(services->TakeMessages(), QStringList{message});
        // The same shared report stays shown, now marked as previous.
        QCOMPARE(Preview().Report(), shown);
        QVERIFY(Preview().IsPrevious());
        QVERIFY(!Preview().previousNotice->isHidden());
        // A stop at the plate leaves the user at the grid to correct; any other shows the report's notice.
        const bool atThePlate = stop == QLatin1String("layout");
        // At a layout stop the editor is shown, so the notice is not visible, though it is not
        // hidden either (hence isHidden above).
        QCOMPARE(Preview().previousNotice->isVisible(), !atThePlate);
        QCOMPARE(window->Editor()->isVisible(), atThePlate);
        QVERIFY2(Preview().previousNotice->text().contains(QStringLiteral("previous calculation")),
                 qPrintable(Preview().previousNotice->text()));
        for (QToolButton* button : {Preview().printButton, Preview().exportJpegButton, Preview().exportPdfButton})
            QVERIFY(!button->isEnabled());
        // Saving stays possible while the report is marked previous.
        QVERIFY(Preview().saveButton->isEnabled());
        int printDialogs = 0;
        // Stubs replace the printer check and the print dialog so any dialog would be counted.
        // Calling Print, ExportPdf and ExportJpeg directly must open no dialog and raise no
        // message.
        Preview().printerInstalled = [] { return true; };
        Preview().execPrintDialog = [&printDialogs](QPrinter&, int, int) {
            ++printDialogs;
            return false;
        };
        const int dialogs = services->dialogs.size();
        Preview().Print();
        Preview().ExportPdf();
        Preview().ExportJpeg();
        QCOMPARE(printDialogs, 0);
        QCOMPARE(services->dialogs.size(), dialogs);
        QCOMPARE(services->TakeMessages(), QStringList());

        // Re-labelled with the language like the rest of the window.
        SwitchLanguage(false);
        QVERIFY(Preview().previousNotice->text().startsWith(QStringLiteral("此报告是上一次计算的结果")));
        SwitchLanguage(true);

        Record().SetText(ExperimentRecord::Reference1, reference);
        Record().SetLayoutCode(7, 11, QStringLiteral("-"));
        Record().SetAbsorbance(2, 0, positiveOd);
        // Row 3 is set back to 1.2000, the value FillCalculablePlate gave it.
        Record().SetAbsorbance(3, 0, QStringLiteral("1.2000"));
        Calculate();
        // A successful calculation replaces the report and lifts the mark.
        QVERIFY(Preview().Report() != shown);
        QVERIFY(!Preview().IsPrevious());
        QVERIFY(!Preview().previousNotice->isVisible());
        for (QToolButton* button : {Preview().printButton, Preview().exportJpegButton, Preview().exportPdfButton})
            QVERIFY(button->isEnabled());
    }

    void printWithoutPrinterExplainsAndShowsNoDialog()
    {
        Calculate();
        Preview().printerInstalled = [] { return false; };
        bool dialogShown = false;
        // The lambda returns the assignment's value, true, and records that the dialog was called.
        Preview().execPrintDialog = [&](QPrinter&, int, int) { return dialogShown = true; };
        QTest::mouseClick(Preview().printButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(),
                 QStringList{QStringLiteral("No printer is installed, so the report cannot be printed.")});
        QVERIFY(!dialogShown);
    }

    void printPaintsTheChosenPages_data()
    {
        QTest::addColumn<int>("range");
        // A pages value of -1 means every page of the report.
        QTest::addColumn<int>("pages"); // -1: all
        QTest::addRow("all pages") << int(QPrinter::AllPages) << -1;
        QTest::addRow("page range 2..2") << int(QPrinter::PageRange) << 1;
        QTest::addRow("current page") << int(QPrinter::CurrentPage) << 1;
    }

    void printPaintsTheChosenPages()
    {
        QFETCH(int, range);
        QFETCH(int, pages);
        FillCalculablePlate(Record(), 60, kKitName);
        Calculate();
        const int total = Preview().Report()->PageCount();
        Preview().printerInstalled = [] { return true; };
        const QString path = dir->filePath(QStringLiteral("printed.pdf"));
        int offeredPages = 0;
        // The stub turns the chosen printer into a PDF writer, so the printed pages can be counted
        // and read. For a page range it picks pages 2 to 2.
        Preview().execPrintDialog = [&](QPrinter& printer, int pageCount, int) {
            offeredPages = pageCount;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPrintRange(QPrinter::PrintRange(range));
            if (range == QPrinter::PageRange)
                printer.setFromTo(2, 2);
            return true;
        };
        QTest::mouseClick(Preview().printButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList());
        // The dialog is offered the report's full page count.
        QCOMPARE(offeredPages, total);
        QCOMPARE(PdfPageCount(path), pages < 0 ? total : pages);
        const QString text = PdfText(path);
        // The page footers tell which pages came out.
        const QString firstFooter = QStringLiteral("1/%1").arg(total);
        const QString secondFooter = QStringLiteral("2/%1").arg(total);
        // All pages shows both footers. Range 2..2 shows only "2/N". The current page, the first
        // after calculating, shows only "1/N".
        QCOMPARE(text.contains(firstFooter), range != QPrinter::PageRange);
        QCOMPARE(text.contains(secondFooter), range != QPrinter::CurrentPage);
    }

    void cancelledPrintDialogPrintsNothing()
    {
        Calculate();
        Preview().printerInstalled = [] { return true; };
        Preview().execPrintDialog = [](QPrinter&, int, int) { return false; };
        // A cancelled dialog must not enter the busy state.
        QSignalSpy busy(&Preview(), &ReportPreviewWindow::busyChanged);
        QTest::mouseClick(Preview().printButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList());
        QCOMPARE(busy.count(), 0);
    }

    void exportStillWorksAfterTheEditorClosed()
    {
        Calculate();
        const QStringList shown = ReportTexts(*Preview().Report());
        Tabs().setCurrentIndex(0);
        // Closing the edited record asks whether to save, and DontSave is queued as the answer.
        // Deferred deletion then removes the editor, and its messages are discarded.
        services->saveChoices << SaveChoice::DontSave;
        window->Editor()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window->Editor());
        services->TakeMessages();

        services->saveAnswers << dir->filePath(QStringLiteral("after.pdf"));
        QTest::mouseClick(Preview().exportPdfButton, Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList());
        const QString text = PdfText(dir->filePath(QStringLiteral("after.pdf")));
        QVERIFY(text.contains(QStringLiteral("L2026-11")));
        // The report outlives the editor unchanged and still exports.
        QCOMPARE(ReportTexts(*Preview().Report()), shown);

        // Save Data is the main window's command, which now has no editor to save.
        QTest::mouseClick(Preview().saveButton, Qt::LeftButton);
        // The message goes through Translate so it matches the current language.
        QCOMPARE(services->TakeMessages(), QStringList{Translate(QStringLiteral("请先打开实验设置窗口"))});
    }

    void anotherExperimentLeavesTheReportMarked_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addRow("Open Data") << true;
        QTest::addRow("Start New Experiment") << false;
    }

    void anotherExperimentLeavesTheReportMarked()
    {
        QFETCH(bool, fromFile);
        Calculate();
        const QString path = dir->filePath(QStringLiteral("other.ezz"));
        services->saveAnswers << path;
        // Saving first gives Open Data a file to load and leaves the report unmarked.
        QCOMPARE(window->SaveData(), MainWindow::SaveOutcome::Saved);
        services->TakeMessages();
        QVERIFY(!Preview().IsPrevious());

        if (fromFile) {
            services->openAnswers << path;
            window->OpenData();
            QVERIFY(services->TakeMessages().isEmpty());
            QCOMPARE(services->statuses.constLast(), QStringLiteral("Loaded successfully"));
        } else {
            window->Session().StartNewExperiment();
        }
        // Either way of switching experiments marks the report with the "experiment open before"
        // notice and disables print and export.
        QVERIFY(Preview().IsPrevious());
        QVERIFY2(Preview().previousNotice->text().contains(QStringLiteral("experiment open before")),
                 qPrintable(Preview().previousNotice->text()));
        for (QToolButton* button : {Preview().printButton, Preview().exportJpegButton, Preview().exportPdfButton})
            QVERIFY(!button->isEnabled());

        // A calculation of the experiment now open gives it its own report again.
        if (!fromFile)
            FillCalculablePlate(Record(), 6, kKitName);
        Calculate();
        QVERIFY(!Preview().IsPrevious());
        QVERIFY(Preview().printButton->isEnabled());
    }

    void saveDataSavesTheExperiment()
    {
        Calculate();
        // A calculation leaves the record modified. Save goes through the dialog with the proposed
        // file name and clears the modified flag.
        QVERIFY(Record().IsModified());
        const QString path = dir->filePath(QStringLiteral("saved.ezz"));
        services->saveAnswers << path;
        QTest::mouseClick(Preview().saveButton, Qt::LeftButton);
        QVERIFY(services->TakeMessages().isEmpty());
        QCOMPARE(services->statuses.constLast(), Translate(QStringLiteral("保存成功")));
        QCOMPARE(services->dialogs.last().fileName, ExperimentSession::ProposedFileName(Record()));
        QVERIFY(QFile::exists(path));
        QVERIFY(!Record().IsModified());
    }
};

// QTEST_MAIN creates the application and runs each slot between init and cleanup. The .moc include
// is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
