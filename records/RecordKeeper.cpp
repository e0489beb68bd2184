#include "records/RecordKeeper.h"

#include "base/UiServices.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"

namespace {

constexpr int kRetryDelayMs = 60000;

} // namespace

RecordKeeper::RecordKeeper(UiServices& services) : m_services(services) {}

RecordKeeper::~RecordKeeper() = default;

void RecordKeeper::SetLocation(const RecordLocation& location)
{
    m_location = location;
    m_store.reset();
    m_failureShown = false;
    m_retryAfter = QDeadlineTimer();
}

RecordLocation RecordKeeper::Location() const
{
    return m_location.value_or(ConfiguredRecordLocation());
}

RecordStore* RecordKeeper::Store()
{
    if (m_store && m_store->IsOpen())
        return m_store.get();
    auto store = std::make_unique<RecordStore>();
    if (!store->Open(Location())) {
        m_services.ShowMessage(Translate(QStringLiteral("无法打开实验记录数据库。\n%1")).arg(store->LastError()));
        return nullptr;
    }
    m_store = std::move(store);
    return m_store.get();
}

bool RecordKeeper::RecordExperiment(ExperimentRecord& record, const ReaderSettings* reader)
{
    QString error;
    std::optional<StoredExperiment> snapshot = SnapshotOfRecord(record, reader, &error);
    if (snapshot) {
        if ((!m_store || !m_store->IsOpen()) && m_retryAfter.hasExpired()) {
            auto store = std::make_unique<RecordStore>();
            if (store->Open(Location())) {
                m_store = std::move(store);
            } else {
                error = store->LastError();
                m_retryAfter.setRemainingTime(kRetryDelayMs);
            }
        }
        if (m_store && m_store->IsOpen()) {
            if (m_store->Record(*snapshot)) {
                m_failureShown = false;
                return true;
            }
            error = m_store->LastError();
        }
    }
    if (!m_failureShown) {
        m_failureShown = true;
        m_services.ShowMessage(Translate(QStringLiteral("实验未能记入实验记录。\n%1")).arg(error));
    }
    return false;
}

void RecordKeeper::ShowStoreFailure(const QString& error)
{
    m_services.ShowMessage(Translate(QStringLiteral("实验记录数据库出错。\n%1")).arg(error));
}
