#include "app/AppStartup.h"
#include "lang/uLanguages.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    PrepareApplication();
    QMainWindow window;
    window.setWindowTitle(GetLangText(QStringLiteral("岱禾动物疫病计算软件")));
    window.resize(1024, 700);
    window.showMaximized();
    return QApplication::exec();
}
