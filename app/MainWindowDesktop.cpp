// The main window's part in the desktop session: files from the command line, the file manager and drops, and the
// recent experiments on the Open Data panel. The session opens the files and keeps the recovery copy.
#include "app/MainWindow.h"

#include "app/CommandPanel.h"
#include "desktop/DesktopSession.h"
#include "desktop/FilesToOpen.h"
#include "experiment/ExperimentEditor.h"
#include "lang/Language.h"
#include "reader/ReaderWindow.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int kRecentButtonSize = 14;
const char kReaderModelKey[] = "Reader/Model";
const char kReaderPortKey[] = "Reader/Port";

// A white triangle pointing down, like the panel's white label, so it shows on the m_banner.
QIcon DropDownArrow()
{
    QPixmap pixmap(kRecentButtonSize * 2, kRecentButtonSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF corners[] = {{3, 5}, {11, 5}, {7, 10}};
    painter.drawPolygon(corners, 3);
    return QIcon(pixmap);
}

// The local files of ours that a drag carries; empty when it carries none, and then the drag is not taken.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString file = url.toLocalFile();
        if (!file.isEmpty() && KindOfFile(file) != ProgramFileKind::Other)
            files.append(file);
    }
    return files;
}

QStringList NativePaths(const QStringList& files)
{
    QStringList paths;
    for (const QString& file : files)
        paths.append(QDir::toNativeSeparators(file));
    return paths;
}

} // namespace

void MainWindow::AttachSession(DesktopSession& session)
{
    m_desktop = &session;
    m_session->AttachDesktop(session);
    m_recentButton->show();
}

void MainWindow::OpenOnStart(const QStringList& files)
{
    m_startFiles = files;
}

void MainWindow::OpenHandedOver(const QStringList& files)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // The experiment handed over is what the user wants to see: the editor comes forward with it.
    QTimer::singleShot(0, this, [this, files] {
        m_session->OpenFiles(files);
        ShowEditorTab();
    });
}

void MainWindow::BuildRecentButton()
{
    // A small drop-down in the Open Data panel's corner; a click elsewhere on the panel still opens the dialog.
    m_recentButton = new QToolButton(m_openDataPanel);
    m_recentButton->setObjectName(QStringLiteral("RecentExperimentsButton"));
    m_recentButton->setIcon(DropDownArrow());
    m_recentButton->setIconSize(QSize(kRecentButtonSize, kRecentButtonSize));
    m_recentButton->setAutoRaise(true);
    m_recentButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"
                                                 "QToolButton::menu-indicator { image: none; }"));
    m_recentButton->setPopupMode(QToolButton::InstantPopup);
    // Beside the folder icon.
    m_recentButton->setGeometry(CommandPanel::kSize - kRecentButtonSize, 24, kRecentButtonSize, kRecentButtonSize);
    m_recentMenu = new QMenu(m_recentButton);
    m_recentMenu->setToolTipsVisible(true);
    m_recentButton->setMenu(m_recentMenu);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    // Only a session keeps recent experiments.
    m_recentButton->hide();
    // Drags over the editor's fields are seen here before the fields take them as text.
    qApp->installEventFilter(this);
}

void MainWindow::RetranslateRecentButton()
{
    m_recentButton->setToolTip(Translate(u"最近的实验"));
    m_recentButton->setStatusTip(Translate(u"最近的实验"));
}

void MainWindow::FillRecentMenu()
{
    m_recentMenu->clear();
    if (!m_session->HasDesktop())
        return;
    const QStringList missing = m_session->DropMissingRecentFiles();
    const QStringList files = m_session->RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        // "&" in a file name would otherwise mark a shortcut letter.
        const QString name = QFileInfo(file).fileName().replace(u'&', QStringLiteral("&&"));
        QAction* action = m_recentMenu->addAction(QStringLiteral("&%1  %2").arg((i + 1) % 10).arg(name));
        action->setToolTip(QDir::toNativeSeparators(file));
        connect(action, &QAction::triggered, this, [this, file] { m_session->OpenRecent(file); });
    }
    if (files.isEmpty())
        m_recentMenu->addAction(Translate(u"（无）"))->setEnabled(false);
    if (!missing.isEmpty()) {
        QStringList names;
        for (const QString& file : missing)
            names.append(QFileInfo(file).fileName());
        m_recentMenu->addSeparator();
        QAction* note =
            m_recentMenu->addAction(Translate(u"已移除不存在的文件：%1").arg(names.join(QStringLiteral(", "))));
        note->setToolTip(NativePaths(missing).join(u'\n'));
        note->setEnabled(false);
    }
}

void MainWindow::ScheduleStartTasks()
{
    // After the window is on screen, so the questions and messages have the window behind them.
    QTimer::singleShot(0, this, &MainWindow::RunStartTasks);
}

void MainWindow::RunStartTasks()
{
    if (m_editor)
        m_session->RestoreAndKeepRecoveryCopy();
    const QStringList files = std::exchange(m_startFiles, {});
    if (!files.isEmpty())
        m_session->OpenFiles(files);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag source waits until the drop returns: open the files, with their questions, once it has.
    QTimer::singleShot(0, this, [this, files] { m_session->OpenFiles(files); });
}

bool MainWindow::FilterDragOverChild(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isAncestorOf(widget))
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (DroppedFiles(drop->mimeData()).isEmpty())
        return false;
    if (type == QEvent::Drop)
        dropEvent(drop);
    else
        drop->acceptProposedAction();
    return true;
}

ReaderWindow* MainWindow::EnsureReader()
{
    if (m_reader)
        return m_reader;
    m_reader = new ReaderWindow(m_services);
    // A reading ends the window by itself; what it was set to is kept as it closes.
    connect(m_reader, &QDialog::finished, this, &MainWindow::RememberReader);
    // The reader the bench uses, as last time; the experiment's own choice, shown when the window opens for it, wins.
    if (m_desktop) {
        QSettings& settings = m_desktop->Settings();
        const int model = settings.value(QLatin1String(kReaderModelKey), -1).toInt();
        if (model >= 0 && model < m_reader->ReaderModelCount())
            m_reader->SetReaderModelIndex(model);
        const QString port = settings.value(QLatin1String(kReaderPortKey)).toString();
        if (!port.isEmpty())
            m_reader->SetPortName(port);
    }
    return m_reader;
}

void MainWindow::RememberReader()
{
    if (!m_desktop || !m_reader)
        return;
    QSettings& settings = m_desktop->Settings();
    if (m_reader->ReaderModelIndex() >= 0)
        settings.setValue(QLatin1String(kReaderModelKey), m_reader->ReaderModelIndex());
    if (!m_reader->PortName().isEmpty())
        settings.setValue(QLatin1String(kReaderPortKey), m_reader->PortName());
}
