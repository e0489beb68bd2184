#include "app/AppStartup.h"

#include "lang/Language.h"

#include <QFont>

void PrepareApplication()
{
    BuildDictionary();
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), substitutes);
}
