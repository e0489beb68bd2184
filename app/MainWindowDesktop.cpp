// The main window's part in the desktop session: files from the command line, the file manager and drops, the
// recent experiments on the Open Data panel, and the recovery copy of unsaved work.
#include "app/MainWindow.h"

#include "app/CommandPanel.h"
#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "desktop/AutoSaver.h"
#include "desktop/DesktopSession.h"
#include "desktop/FilesToOpen.h"
#include "desktop/RecoveryOffer.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"
#include "reader/ReaderWindow.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int kRecentButtonSize = 14;

// A white triangle pointing down, like the panel's white label, so it shows on the banner.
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
    m_session = &session;
    m_recentButton->show();
}

void MainWindow::OpenOnStart(const QStringList& files)
{
    m_startFiles = files;
}

void MainWindow::BuildRecentButton()
{
    // A small drop-down in the Open Data panel's corner; a click elsewhere on the panel still opens the dialog.
    m_recentButton = new QToolButton(openDataPanel);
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
    if (!m_session)
        return;
    const QStringList missing = m_session->Recent().DropMissing();
    const QStringList files = m_session->Recent().Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        // "&" in a file name would otherwise mark a shortcut letter.
        const QString name = QFileInfo(file).fileName().replace(u'&', QStringLiteral("&&"));
        QAction* action = m_recentMenu->addAction(QStringLiteral("&%1  %2").arg((i + 1) % 10).arg(name));
        action->setToolTip(QDir::toNativeSeparators(file));
        connect(action, &QAction::triggered, this, [this, file] { OpenRecentExperiment(file); });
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

void MainWindow::OpenRecentExperiment(const QString& fileName)
{
    RunCommand(m_services, [this, fileName] {
        if (!QFileInfo(fileName).isFile()) {
            if (m_session)
                m_session->Recent().Remove(fileName);
            m_services.ShowMessage(
                Translate(u"文件“%1”已不存在，已从最近的实验中移除。").arg(QDir::toNativeSeparators(fileName)));
            return;
        }
        if (MayReplaceExperiment())
            LoadExperiment(fileName);
    });
}

void MainWindow::NoteRecentExperiment(const QString& fileName)
{
    if (m_session)
        m_session->Recent().Add(fileName);
}

void MainWindow::OpenFiles(const QStringList& files)
{
    RunCommand(m_services, [this, files] {
        const FilesToOpen sorted = SortFilesToOpen(files);
        if (!sorted.experiment.isEmpty()) {
            if (!MayReplaceExperiment())
                return;
            LoadExperiment(sorted.experiment);
        }
        if (!sorted.templateFile.isEmpty() && m_editor)
            ImportTemplate(m_editor->Record(), sorted.templateFile, m_services);
        if (!sorted.ignored.isEmpty())
            m_services.ShowMessage(
                Translate(u"只能同时打开一个实验，以下文件未打开：\n%1").arg(NativePaths(sorted.ignored).join(u'\n')));
    });
}

void MainWindow::ScheduleStartTasks()
{
    // After the window is on screen, so the questions and messages have the window behind them.
    QTimer::singleShot(0, this, &MainWindow::RunStartTasks);
}

void MainWindow::RunStartTasks()
{
    if (m_session && m_editor) {
        if (const std::optional<RecoveryFile> copy = m_session->Recovery()) {
            RunCommand(m_services, [this, &copy] {
                OfferRecovery(*copy, m_editor->Record(), m_services,
                              [this] { return ReaderSettingsForLoading(m_reader, m_services); });
            });
        } else if (!m_session->RecoveryProblem().isEmpty()) {
            m_services.ShowMessage(m_session->RecoveryProblem());
        }
        StartRecoveryKeeper();
    }
    const QStringList files = std::exchange(m_startFiles, {});
    if (!files.isEmpty())
        OpenFiles(files);
}

void MainWindow::StartRecoveryKeeper()
{
    const std::optional<RecoveryFile> copy = m_session->Recovery();
    if (!copy || m_autoSaver)
        return;
    m_autoSaver = new AutoSaver(
        m_editor->Record(), *copy, [this]() -> const ReaderSettings* { return m_reader.data(); }, this);
    // Once per run of failures: unsaved work that is not protected must not go unnoticed.
    connect(m_autoSaver, &AutoSaver::recoveryProblem, this,
            [this](const QString& message) { m_services.ShowMessage(message); });
}

void MainWindow::DiscardRecoveryCopy()
{
    if (m_autoSaver)
        m_autoSaver->Discard();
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
    QTimer::singleShot(0, this, [this, files] { OpenFiles(files); });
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
