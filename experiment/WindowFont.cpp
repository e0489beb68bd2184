#include "experiment/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

QString WindowFontFamily()
{
    // The plain family list: asking for a missing family by name makes fontconfig search for a stand-in.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString& candidate : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}) {
            if (installed.contains(candidate))
                return candidate;
        }
        return QStringLiteral("Microsoft YaHei");
    }();
    return family;
}
