#pragma once

#include "records/RecordLocation.h"
#include "records/RecordStore.h"

#include <QDeadlineTimer>

#include <memory>
#include <optional>

class UiServices;

// The program's link to its records database: opens it when first needed (at the configured location unless told
// otherwise) and records experiments. Problems reach the user through the services as messages; recording never
// throws and never stops the command that asked for it.
class RecordKeeper final
{
    Q_DISABLE_COPY(RecordKeeper)

public:
    explicit RecordKeeper(UiServices& services);
    ~RecordKeeper();

    // Where to keep the records from now on; the next use opens it.
    void SetLocation(const RecordLocation& location);
    RecordLocation Location() const;

    // The open store, opened now if needed; nullptr after showing why it cannot be opened.
    RecordStore* Store();
    // The store if it is open already, else nullptr; never opens it and never shows anything (for quiet reads that
    // follow a recording).
    RecordStore* OpenStore() const { return m_store && m_store->IsOpen() ? m_store.get() : nullptr; }
    // The store, opened now if it can be, without a word when it cannot (for a look-up that is only a courtesy, such
    // as whether a file just opened is signed). A failed attempt waits as a failed recording does.
    RecordStore* StoreQuietly();

    // Records one revision of an experiment as the note describes it. A failure shows one message; further failures
    // stay quiet until a recording succeeds again, so a database that is down does not interrupt every save and
    // calculation.
    bool RecordExperiment(const StoredExperiment& experiment, const RevisionNote& note = {});
    // An experiment that could not even be made ready for recording: shown as a failed recording is.
    void ShowRecordingFailure(const QString& reason);

    // Shows a store failure of the window's own commands.
    void ShowStoreFailure(const QString& error);

private:
    // Opens the store at the location; false with the reason in error.
    bool OpenStore(QString* error);

    UiServices& m_services;
    std::optional<RecordLocation> m_location;
    std::unique_ptr<RecordStore> m_store;
    bool m_failureShown = false;
    // After a failed connection the next attempt waits a while, so an unreachable server does not hold up every
    // save and calculation for its connection timeout.
    QDeadlineTimer m_retryAfter;
};
