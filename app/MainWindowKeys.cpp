// The main window's keys: the usual shortcuts of a document program, bound once on the window so that they work from
// every tab, and named in the tooltips of the panels and buttons they stand for.
#include "app/MainWindow.h"

#include "app/CommandPanel.h"
#include "base/CommandRunner.h"
#include "experiment/CalculateButton.h"
#include "experiment/ExperimentEditor.h"
#include "lang/Language.h"
#include "report/ReportPreviewWindow.h"

#include <QLabel>
#include <QShortcut>

namespace {

QString WithKeys(const QString& text, const QKeySequence& keys)
{
    return QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText));
}

} // namespace

QList<QKeySequence> MainWindow::CalculateKeys()
{
    return {QKeySequence(Qt::Key_F9), QKeySequence(Qt::CTRL | Qt::Key_R)};
}

void MainWindow::BuildShortcuts()
{
    const auto bind = [this](const QKeySequence& keys, auto command) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    };
    bind(QKeySequence::Open, [this] { Run(&MainWindow::OpenData); });
    // Each as a command of its own, so that the cell being typed in is committed before the key's check runs.
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Run(&MainWindow::SaveFromKeyboard); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { RunCommand(m_services, [this] { SaveData(); }); });
    for (const QKeySequence& keys : CalculateKeys())
        bind(keys, [this] { Run(&MainWindow::CalculateFromKeyboard); });
    bind(ReportPreviewWindow::PrintKeys(), [this] { Run(&MainWindow::PrintReport); });
    bind(ReportPreviewWindow::ExportPdfKeys(), [this] { Run(&MainWindow::ExportReportPdf); });
    bind(QKeySequence(Qt::Key_F1), [this] { Run(&MainWindow::ShowHelp); });
}

void MainWindow::RetranslateShortcutTips()
{
    // The panels show their hint and key as a tooltip; the status bar keeps the hint alone.
    const std::pair<CommandPanel*, QKeySequence> panels[] = {
        {m_openDataPanel, QKeySequence(QKeySequence::Open)},
        {m_saveDataPanel, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {m_helpPanel, QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [panel, keys] : panels)
        panel->setToolTip(WithKeys(panel->statusTip(), keys));
    if (m_editor) {
        CalculateButton* calculate = m_editor->CalculateControl();
        calculate->setToolTip(WithKeys(Translate(u"点击开始计算并生成报告"), CalculateKeys().first()));
    }
}

void MainWindow::CalculateFromKeyboard()
{
    if (!m_editor) {
        ShowEditorTab();
        return;
    }
    m_editor->Calculate();
}

void MainWindow::SaveFromKeyboard()
{
    if (!m_editor)
        return;
    m_session->Save();
}

void MainWindow::PrintReport()
{
    if (!m_preview || m_preview->IsPrevious()) {
        m_statusText->setText(Translate(u"没有可打印的报告：请先计算当前实验。"));
        return;
    }
    ShowInWorkspace(m_preview, QStringLiteral("实验报告"));
    m_preview->Print();
}

void MainWindow::ExportReportPdf()
{
    if (!m_preview || m_preview->IsPrevious()) {
        m_statusText->setText(Translate(u"没有可打印的报告：请先计算当前实验。"));
        return;
    }
    ShowInWorkspace(m_preview, QStringLiteral("实验报告"));
    m_preview->ExportPdf();
}
