/*
 * Registers two Simplified Chinese fonts as substitutes for the report's typeface, under both of
 * its names. The registration runs once per process.
 */
#include "report/ReportFonts.h"

#include <QFont>
#include <QStringList>

#include <mutex>

void EnsureReportFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
        QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"), substitutes);
    });
}
