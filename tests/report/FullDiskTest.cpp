// Every writer of the program on a file system that is full: a small tmpfs mounted by the test (root only) and the
// device /dev/full. A failed write must say so with the system's reason and leave the old file byte for byte.
#include "ReportFixtures.h"

#include "files/ExperimentFile.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"
#include "report/ReportCsv.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {

const QString kNoSpace = QStringLiteral("No space left on device");

// One writer of the program. `round` changes what is written, so a second write never repeats the first. Returns
// false when the write failed; `shown` receives what the user is told (the message, or the error the caller shows).
using Writer = std::function<bool(const QString& path, int round, QString& shown)>;

struct Fixture
{
    ScriptedServices services;
    ExperimentRecord record{services};
    CalculationResult result = MakeRows(5);
    RenderedReport report;

    Fixture()
    {
        FillKitFields(record);
        ResultReport filled;
        FillResultReport(filled, record, result);
        report = RenderResultReport(filled);
    }

    void Change(int round) { record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("LOT-%1").arg(round)); }
};

using WriterFactory = Writer (*)(Fixture&);

Writer ExperimentWriter(Fixture& f)
{
    return [&f](const QString& path, int round, QString& shown) {
        f.Change(round);
        f.services.messages.clear();
        const bool ok = SaveToFile(f.record, path, f.services);
        shown = f.services.messages.join(QLatin1Char('\n'));
        return ok;
    };
}

Writer TemplateWriter(Fixture& f)
{
    return [&f](const QString& path, int round, QString& shown) {
        f.record.SetText(ExperimentRecord::KitBrand, QStringLiteral("Brand %1").arg(round));
        f.services.messages.clear();
        const bool ok = SaveTemplate(f.record, path, f.services);
        shown = f.services.messages.join(QLatin1Char('\n'));
        return ok;
    };
}

Writer CsvWriter(Fixture& f)
{
    return [&f](const QString& path, int round, QString& shown) {
        f.Change(round);
        return ExportCsv(f.record, f.result, path, &shown);
    };
}

Writer PdfWriter(Fixture& f)
{
    return [&f](const QString& path, int round, QString& shown) {
        f.report.title = QStringLiteral("Report %1").arg(round);
        return ExportPdf(f.report, path, &shown);
    };
}

Writer JpegWriter(Fixture& f)
{
    // 100 dpi keeps the test quick; the writing path is the same.
    return [&f](const QString& path, int round, QString& shown) {
        return ExportJpeg(f.report, path, &shown, 100.0 + round, 80);
    };
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes zeros into a new file until the file system refuses more.
void FillUp(const QString& path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size()) {
    }
}

bool IsCharacterDevice(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

} // namespace

Q_DECLARE_METATYPE(WriterFactory)

class FullDiskTest : public QObject
{
    Q_OBJECT

private:
    void addWriters()
    {
        QTest::addColumn<WriterFactory>("writer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("namesTheFile"); // the writer's own message names the file
        QTest::newRow("experiment") << WriterFactory(ExperimentWriter) << QStringLiteral("plate.ezz") << true;
        QTest::newRow("template") << WriterFactory(TemplateWriter) << QStringLiteral("kit.etm") << true;
        QTest::newRow("csv") << WriterFactory(CsvWriter) << QStringLiteral("rows.csv") << false;
        QTest::newRow("pdf") << WriterFactory(PdfWriter) << QStringLiteral("report.pdf") << false;
        QTest::newRow("jpeg") << WriterFactory(JpegWriter) << QStringLiteral("report.jpg") << false;
    }

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;

private Q_SLOTS:
    void initTestCase()
    {
        BuildDictionary();
        SetEnglish(true);
    }

    void cleanup()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
#endif
        m_mounted = false;
    }

    void fullFileSystemKeepsTheOldFile_data()
    {
        addWriters();
    }

    void fullFileSystemKeepsTheOldFile()
    {
#ifndef Q_OS_LINUX
        QSKIP("mounting a small tmpfs is done on Linux only");
#else
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root (CI runs the tests as root); the /dev/full cases still run");
        QVERIFY(m_mountPoint.isValid());
        const QByteArray mountPoint = QFile::encodeName(m_mountPoint.path());
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=4m") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(strerror(errno))));
        m_mounted = true;

        QFETCH(WriterFactory, writer);
        QFETCH(QString, fileName);
        QFETCH(bool, namesTheFile);
        Fixture f;
        const Writer write = writer(f);
        const QString path = QDir(m_mountPoint.path()).filePath(fileName);
        QString shown;
        QVERIFY2(write(path, 1, shown), qPrintable(shown));
        const QByteArray before = Contents(path);
        QVERIFY(!before.isEmpty());

        FillUp(QDir(m_mountPoint.path()).filePath(QStringLiteral("filler")));
        shown.clear();
        QVERIFY2(!write(path, 2, shown), "a write on a full disk reported success");
        QVERIFY2(shown.contains(kNoSpace), qPrintable(shown));
        if (namesTheFile)
            QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
        QCOMPARE(Contents(path), before);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(m_mountPoint.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), fileName}));
#endif
    }

    // A disk that fills up in the middle of a write takes part of the bytes without an error; the reason must still
    // be the system's, not "Unknown error".
    void fillingFileSystemGivesTheSystemsReason_data()
    {
        addWriters();
    }

    void fillingFileSystemGivesTheSystemsReason()
    {
#ifndef Q_OS_LINUX
        QSKIP("mounting a small tmpfs is done on Linux only");
#else
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root (CI runs the tests as root)");
        QVERIFY(m_mountPoint.isValid());
        const QByteArray mountPoint = QFile::encodeName(m_mountPoint.path());
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=4m") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(strerror(errno))));
        m_mounted = true;

        QFETCH(WriterFactory, writer);
        QFETCH(QString, fileName);
        Fixture f;
        // Rows enough that even the CSV and the template outgrow the room left.
        f.result = MakeRows(200);
        for (const auto field : {ExperimentRecord::KitName, ExperimentRecord::Reference1, ExperimentRecord::Reference2,
                                 ExperimentRecord::ThresholdFormula})
            f.record.SetText(field, QString(900, u'N'));
        const Writer write = writer(f);
        const QString path = QDir(m_mountPoint.path()).filePath(fileName);
        QString shown;
        QVERIFY2(write(path, 1, shown), qPrintable(shown));
        constexpr qint64 kRoom = 4096;
        QVERIFY2(QFileInfo(path).size() > kRoom, "the file fits the room left and would not meet the full disk");
        QVERIFY(QFile::remove(path));

        // Room for the first page of the file only.
        QFile filler(QDir(m_mountPoint.path()).filePath(QStringLiteral("filler")));
        FillUp(filler.fileName());
        QVERIFY(filler.resize(filler.size() - kRoom));
        shown.clear();
        QVERIFY2(!write(path, 2, shown), "a write onto a filling disk reported success");
        QVERIFY2(shown.contains(kNoSpace), qPrintable(shown));
        QVERIFY(!QFile::exists(path));
#endif
    }

    void devFullIsReportedAndStaysADevice_data()
    {
        addWriters();
    }

    void devFullIsReportedAndStaysADevice()
    {
        const QString device = QStringLiteral("/dev/full");
        if (!IsCharacterDevice(device))
            QSKIP("this system has no /dev/full device");
        QFETCH(WriterFactory, writer);
        QFETCH(bool, namesTheFile);
        Fixture f;
        QString shown;
        QVERIFY2(!writer(f)(device, 1, shown), "writing to /dev/full reported success");
        QVERIFY2(shown.contains(kNoSpace), qPrintable(shown));
        if (namesTheFile)
            QVERIFY2(shown.contains(device), qPrintable(shown));
        // Renaming a temporary file over it would have replaced the device with a regular file.
        QVERIFY(IsCharacterDevice(device));
    }
};

QTEST_MAIN(FullDiskTest)
#include "FullDiskTest.moc"
