/*
 * Drives the recovery copy from the record's change signals. Every change marks the saver dirty
 * and starts a single-shot interval timer if it is idle. Absorbance changes are also counted until
 * the event loop runs again, and a burst above kBulkWells writes at once. A record that becomes
 * saved stops the timer and removes the copy, and WriteNow reports a failure to the user once per
 * run of failures.
 */
#include "desktop/AutoSaver.h"

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"

#include <QDir>

#include <utility>

AutoSaver::AutoSaver(ExperimentRecord& record, RecoveryFile file, QObject* parent)
    : QObject(parent), m_record(record), m_file(std::move(file))
{
    m_intervalTimer.setSingleShot(true);
    m_intervalTimer.setInterval(kInterval);
    // The timer is single-shot, so after it fires nothing runs until the next change starts it
    // again.
    connect(&m_intervalTimer, &QTimer::timeout, this, [this] {
        if (m_dirty)
            WriteNow();
    });

    const auto note = [this] { NoteChange(); };
    connect(&record, &ExperimentRecord::textChanged, this, note);
    connect(&record, &ExperimentRecord::countChanged, this, note);
    connect(&record, &ExperimentRecord::testDateChanged, this, note);
    connect(&record, &ExperimentRecord::methodChanged, this, note);
    connect(&record, &ExperimentRecord::additionalSwitchChanged, this, note);
    connect(&record, &ExperimentRecord::sampleTableChanged, this, note);
    connect(&record, &ExperimentRecord::layoutCodeChanged, this, note);
    connect(&record, &ExperimentRecord::orderIdChanged, this, note);
    connect(&record, &ExperimentRecord::absorbanceChanged, this, &AutoSaver::NoteWellChange);
    connect(&record, &ExperimentRecord::modifiedChanged, this, &AutoSaver::ModifiedChanged);

    // Work restored at start-up is unsaved from the first moment.
    if (record.IsModified())
        NoteChange();
}

void AutoSaver::SetInterval(std::chrono::milliseconds interval)
{
    m_intervalTimer.setInterval(interval);
}

void AutoSaver::NoteChange()
{
    m_dirty = true;
    // The timer runs from the first change after a write, so steady typing still writes once per interval.
    if (!m_intervalTimer.isActive())
        m_intervalTimer.start();
}

void AutoSaver::NoteWellChange()
{
    NoteChange();
    // A paste or a reading sets its wells one after another without returning to the event loop: count them until
    // the loop runs again.
    if (m_wellChangesThisEvent++ == 0)
        QTimer::singleShot(0, this, &AutoSaver::CheckBulkChange);
}

void AutoSaver::CheckBulkChange()
{
    const int changed = m_wellChangesThisEvent;
    // The count is reset before writing, so the next event counts from zero.
    m_wellChangesThisEvent = 0;
    if (changed > kBulkWells)
        WriteNow();
}

void AutoSaver::ModifiedChanged(bool modified)
{
    if (modified) {
        NoteChange();
        return;
    }
    m_intervalTimer.stop();
    m_dirty = false;
    m_file.Remove();
}

void AutoSaver::Discard()
{
    m_intervalTimer.stop();
    m_dirty = false;
    m_file.Remove();
}

bool AutoSaver::WriteNow()
{
    // An unmodified record writes nothing and leaves m_dirty as it is.
    if (!m_record.IsModified())
        return false;
    m_intervalTimer.stop();
    QString error;
    if (!m_file.Write(m_record, &error)) {
        Q_EMIT writeFailed(error);
        // std::exchange returns the old flag, so recoveryProblem fires only on the first failure
        // after a success; m_dirty stays set, and the next change starts the timer again.
        if (!std::exchange(m_failing, true)) {
            Q_EMIT recoveryProblem(
                Translate(QStringLiteral(
                              "无法写入未保存工作的恢复副本“%1”：%2\n问题解决之前，程序意外退出时未保存的工作会丢失。"))
                    .arg(QDir::toNativeSeparators(m_file.FileName()), error));
        }
        return false;
    }
    m_failing = false;
    m_dirty = false;
    Q_EMIT written();
    return true;
}
