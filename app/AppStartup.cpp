#include "app/AppStartup.h"

#include "app/Artwork.h"
#include "experiment/WindowFont.h"
#include "lang/Language.h"

#include <QApplication>
#include <QFont>

void PrepareApplication()
{
    BuildDictionary();
    // The dictionary as the application's translator, in the language the program starts in; no window exists yet to
    // re-label.
    SwitchLanguage(IsEnglish());
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), substitutes);
}

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("corvane-elisa"));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane-elisa"));
    QApplication::setWindowIcon(Artwork::ApplicationIcon());
    PrepareApplication();
    // One family for the whole window, one that draws Chinese and Latin alike: every text then comes from the same
    // font files, with no search for a fallback font per script.
    QFont font = QApplication::font();
    font.setFamilies({WindowFontFamily()});
    QApplication::setFont(font);
}
