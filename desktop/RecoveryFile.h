#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class ExperimentRecord;
class UiServices;

// What the start-up question shows of a recovery file.
struct RecoverySummary
{
    QString kit; // product code and kit name as typed, joined by a blank; empty when neither was typed
    QDateTime savedAt;
};

// A copy of the open experiment kept beside the user's data while it has unsaved changes, so a crash or a power cut
// loses at most the last moments of work. The file is an experiment file with one section, "Recovery", holding the
// experiment's keys plus the experiment's own OrderID and the moment of writing; it never goes into the user's files.
class RecoveryFile final
{
public:
    explicit RecoveryFile(QString fileName);

    const QString& FileName() const { return m_fileName; }
    bool Exists() const;

    // Replaces the file as a whole (written beside it, then renamed into place), so a crash while writing leaves the
    // previous copy. The record is not touched. Returns false with the reason in error.
    bool Write(const ExperimentRecord& record, QString* error) const;

    // Kit and moment of writing; nothing when the file is missing, cannot be read, holds no recovery section or
    // lacks the moment of writing (written last, so a copy cut short lacks it), and then why receives the reason,
    // ready to show.
    std::optional<RecoverySummary> Summary(QString* why = nullptr) const;

    // Loads the copy into the record as opening a file does, but without the success message, gives the record back
    // its own OrderID (empty when it had none yet) and marks it unsaved: the work has not been saved by the user.
    // Returns false, after showing why, when the file cannot be read.
    bool Restore(ExperimentRecord& record, UiServices& services) const;

    // Returns true when no file is left.
    bool Remove() const;

    // Moves a copy that cannot be read out of the way, never deleting it: beside it, as NAME.damaged-DATE.ezz (the
    // moment now). Returns where the copy is now: the new name, or the old one when it could not be moved.
    QString KeepAside() const;

    static const QString& SectionName();

private:
    QString m_fileName;
};
