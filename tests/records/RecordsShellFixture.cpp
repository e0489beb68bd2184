#include "RecordsShellFixture.h"

#include "base/Clock.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordKeeper.h"

#include <QTest>

void RecordsShellFixture::SetUp()
{
    SetEnglish(true);
    Clock::SetFixed(m_now);
    ASSERT_TRUE(m_dir.isValid());
    RecordLocation location;
    location.path = m_dir.filePath("records.sqlite");
    m_window = std::make_unique<MainWindow>(m_services);
    m_window->Session().Keeper().SetLocation(location);
    m_window->showModal = [](QDialog&) {};
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

void RecordsShellFixture::TearDown()
{
    m_window.reset();
    Clock::SetFixed(QDateTime());
    SetEnglish(true);
}

void RecordsShellFixture::RecordInStore(ExperimentRecord& record)
{
    const auto snapshot = SnapshotOfRecord(record, nullptr);
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(m_window->Session().Keeper().Store()->AddRevision(*snapshot));
}
