/*
 * Holds the program's one link to the records database and opens the store lazily at the chosen or
 * configured location. Store, StoreQuietly and RecordExperiment differ only in whether they show a
 * failure and whether they wait out the retry delay. Recording and quiet look-ups share the
 * shown-failure flag and the retry deadline, and SetLocation clears both.
 */
#include "records/RecordKeeper.h"

#include "base/UiServices.h"
#include "lang/Language.h"

namespace {

// The wait after a failed open, in milliseconds: one minute.
constexpr int kRetryDelayMs = 60000;

} // namespace

RecordKeeper::RecordKeeper(UiServices& services) : m_services(services) {}

RecordKeeper::~RecordKeeper() = default;

void RecordKeeper::SetLocation(const RecordLocation& location)
{
    m_location = location;
    // Dropping the store makes the next use open the new location, and clearing the deadline lets
    // that attempt run at once.
    m_store.reset();
    m_failureShown = false;
    m_retryAfter = QDeadlineTimer();
}

RecordLocation RecordKeeper::Location() const
{
    return m_location.value_or(ConfiguredRecordLocation());
}

bool RecordKeeper::OpenStore(QString* error)
{
    auto store = std::make_unique<RecordStore>();
    // The new store replaces the current one only once it opens, so a failed attempt leaves
    // m_store as it was.
    if (!store->Open(Location())) {
        *error = store->LastError();
        return false;
    }
    m_store = std::move(store);
    return true;
}

RecordStore* RecordKeeper::Store()
{
    if (m_store && m_store->IsOpen())
        return m_store.get();
    QString error;
    if (!OpenStore(&error)) {
        m_services.ShowMessage(Translate(QStringLiteral("无法打开实验记录数据库。\n%1")).arg(error));
        return nullptr;
    }
    return m_store.get();
}

RecordStore* RecordKeeper::StoreQuietly()
{
    QString error;
    // A default QDeadlineTimer counts as expired, so the first attempt runs at once. After a
    // failure, attempts within the next minute are skipped.
    if ((!m_store || !m_store->IsOpen()) && m_retryAfter.hasExpired() && !OpenStore(&error))
        m_retryAfter.setRemainingTime(kRetryDelayMs);
    return OpenStore();
}

bool RecordKeeper::RecordExperiment(const StoredExperiment& experiment, const RevisionNote& note)
{
    QString error;
    if ((!m_store || !m_store->IsOpen()) && m_retryAfter.hasExpired() && !OpenStore(&error))
        m_retryAfter.setRemainingTime(kRetryDelayMs);
    if (m_store && m_store->IsOpen()) {
        if (m_store->AddRevision(experiment, note)) {
            m_failureShown = false;
            return true;
        }
        error = m_store->LastError();
    }
    ShowRecordingFailure(error);
    return false;
}

void RecordKeeper::ShowRecordingFailure(const QString& reason)
{
    if (m_failureShown)
        return;
    m_failureShown = true;
    m_services.ShowMessage(Translate(QStringLiteral("实验未能记入实验记录。\n%1")).arg(reason));
}

void RecordKeeper::ShowStoreFailure(const QString& error)
{
    m_services.ShowMessage(Translate(QStringLiteral("实验记录数据库出错。\n%1")).arg(error));
}
