/*
 * Tests RecentExperiments over an INI-backed QSettings in a temporary folder: newest entry first,
 * one entry per file however its path is written, a cap of kLimit, persistence through the
 * settings file, and the dropping of entries whose files are gone.
 */
#include "desktop/RecentExperiments.h"

#include "support/GTestQt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class RecentExperimentsTest : public ::testing::Test
{
protected:
    QString Touch(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    // Declaration order matters: m_dir must exist before m_settings takes a path inside it, and
    // m_settings before m_recent is built on it.
    QTemporaryDir m_dir;
    QSettings m_settings{m_dir.filePath("settings.ini"), QSettings::IniFormat};
    RecentExperiments m_recent{m_settings};
};

TEST_F(RecentExperimentsTest, NewestFirstEachFileOnceAndNoMoreThanTen)
{
    // Twelve adds leave e12 down to e3 (ten entries). Re-adding e5 moves it to the front, giving
    // e5, e12 … e6, e4, e3, so e2 is gone and e3 is last. The "sub" folder never exists, so the
    // path is normalized without being looked up on disk.
    for (int i = 1; i <= 12; ++i)
        m_recent.Add(m_dir.filePath(QStringLiteral("e%1.ezz").arg(i)));
    // Reached again by another path: moves to the front instead of appearing twice.
    m_recent.Add(m_dir.filePath("sub/../e5.ezz"));

    const QStringList files = m_recent.Files();
    ASSERT_EQ(files.size(), RecentExperiments::kLimit);
    EXPECT_EQ(files.first(), m_dir.filePath("e5.ezz"));
    EXPECT_EQ(files.at(1), m_dir.filePath("e12.ezz"));
    EXPECT_EQ(files.count(m_dir.filePath("e5.ezz")), 1);
    EXPECT_FALSE(files.contains(m_dir.filePath("e2.ezz")));
    EXPECT_EQ(files.last(), m_dir.filePath("e3.ezz"));
}

TEST_F(RecentExperimentsTest, KeptAcrossRuns)
{
    m_recent.Add(m_dir.filePath("kept.ezz"));
    QSettings reopened(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(RecentExperiments(reopened).Files(), QStringList{m_dir.filePath("kept.ezz")});
}

TEST_F(RecentExperimentsTest, MissingFilesAreDroppedAndNamed)
{
    // Touch makes a and b exist as empty files, while gone is never created. Adding a, gone, b
    // gives b, gone, a, so DropMissing must return only gone and keep the order of the rest.
    const QString a = Touch("a.ezz");
    const QString gone = m_dir.filePath("gone.ezz");
    const QString b = Touch("b.ezz");
    m_recent.Add(a);
    m_recent.Add(gone);
    m_recent.Add(b);

    EXPECT_EQ(m_recent.DropMissing(), QStringList{gone});
    EXPECT_EQ(m_recent.Files(), (QStringList{b, a}));
    EXPECT_TRUE(m_recent.DropMissing().isEmpty());

    m_recent.Remove(a);
    EXPECT_EQ(m_recent.Files(), QStringList{b});
}

} // namespace
