#include "app/AppStartup.h"

#include "lang/uLanguages.h"

#include <QFont>

void PrepareApplication()
{
    InitLangDict();
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), substitutes);
}
