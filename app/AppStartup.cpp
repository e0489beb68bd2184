#include "app/AppStartup.h"

#include "app/Artwork.h"
#include "lang/Language.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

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

namespace {

// One family for the whole window, one that draws Chinese and Latin alike: every text then comes from the same font
// files, with no search for a fallback font per script. The desktop's font stays where neither is installed.
void UseOneFontFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}) {
        if (families.contains(family)) {
            QFont font = QApplication::font();
            font.setFamilies({family});
            QApplication::setFont(font);
            return;
        }
    }
}

} // namespace

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("corvane-elisa"));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane-elisa"));
    QApplication::setWindowIcon(Artwork::ApplicationIcon());
    PrepareApplication();
    UseOneFontFamily();
}
