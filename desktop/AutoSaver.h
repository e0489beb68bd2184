#pragma once

#include "desktop/RecoveryFile.h"

#include <QObject>
#include <QTimer>

#include <chrono>

class ExperimentRecord;

// Keeps the recovery copy of the open experiment up to date while it has unsaved changes: at most one write per
// interval after typing, and one right after a change of many wells at once (a paste or a reader reading), which is
// the work a lab cannot redo without reading the plate again. When the record becomes saved (Save Data, or opening
// another file after the question) the copy is removed; Discard removes it when the user throws the work away.
//
// Writing happens on the user-interface thread (the file is a few kilobytes) and never shows anything itself: a
// failed write is retried with the next change and reported through writeFailed each time, and through
// recoveryProblem once, with a message for the user, until a write succeeds again.
class AutoSaver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AutoSaver)

public:
    static constexpr std::chrono::milliseconds kInterval{30000};
    // More absorbances than this changed within one event are a paste or a reading, not typing.
    static constexpr int kBulkWells = 4;

    AutoSaver(ExperimentRecord& record, RecoveryFile file, QObject* parent = nullptr);

    const RecoveryFile& File() const { return m_file; }
    void SetInterval(std::chrono::milliseconds interval);

    // The user chose to throw the unsaved work away: the copy goes, and returns with the next change.
    void Discard();
    // Writes the copy now if the record has unsaved changes; true when a copy was written.
    bool WriteNow();

Q_SIGNALS:
    void written();
    void writeFailed(const QString& reason);
    // The first failure after a success (or the start): the message says the unsaved work is not protected.
    void recoveryProblem(const QString& message);

private:
    void NoteChange();
    void NoteWellChange();
    void CheckBulkChange();
    void ModifiedChanged(bool modified);

    ExperimentRecord& m_record;
    RecoveryFile m_file;
    QTimer m_intervalTimer;
    bool m_dirty = false;
    bool m_failing = false;
    int m_wellChangesThisEvent = 0;
};
