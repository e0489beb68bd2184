// Starts the real program on the offscreen platform and checks it comes up and stays up.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class SmokeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAndKeepsRunning()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The window placement kept between runs stays out of the user's settings.
        QTemporaryDir config;
        QVERIFY(config.isValid());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(CORVANE_PROGRAM), {});
        QVERIFY(program.waitForStarted(5000));
        QVERIFY2(!program.waitForFinished(1500), program.readAllStandardError().constData());
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(SmokeTest)
#include "SmokeTest.moc"
