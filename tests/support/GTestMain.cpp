// Test entry point: an application object for the Qt classes under test, the dictionary, English as at start-up.
#include "lang/Language.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#ifdef CORVANE_TEST_GUI
#include "app/AppStartup.h"
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    // Whatever a test records or keeps goes to a test folder, never into the user's own data.
    QStandardPaths::setTestModeEnabled(true);
#ifdef CORVANE_TEST_GUI
    PrepareApplication();
#else
    BuildDictionary();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
