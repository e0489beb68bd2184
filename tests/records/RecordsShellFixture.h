#pragma once

#include "app/MainWindow.h"
#include "support/ScriptedServices.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class ExperimentRecord;

// The whole program's main window on a records database of its own in a temporary folder, shown, in English, with the
// clock pinned to now; modal windows are not shown.
class RecordsShellFixture : public ::testing::Test
{
protected:
    explicit RecordsShellFixture(const QDateTime& now) : m_now(now) {}

    void SetUp() override;
    void TearDown() override;

    // Records an experiment straight into the window's database, as a calculation would.
    void RecordInStore(ExperimentRecord& record);

    ScriptedServices m_services;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

private:
    QDateTime m_now;
};
