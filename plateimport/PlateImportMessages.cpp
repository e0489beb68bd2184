#include "plateimport/PlateImportMessages.h"

#include "lang/Language.h"

QString PlateProblemMessage(const PlateFileContents& contents, const QString& fileName)
{
    switch (contents.problem) {
    case PlateFileProblem::None:
        return QString();
    case PlateFileProblem::CannotOpen:
        return Translate(QStringLiteral("无法读取文件“%1”。\n%2")).arg(fileName, contents.detail);
    case PlateFileProblem::TooLarge:
        return Translate(QStringLiteral("文件“%1”太大，不是酶标仪导出的板数据。")).arg(fileName);
    case PlateFileProblem::Empty:
        return Translate(QStringLiteral("文件“%1”是空的。")).arg(fileName);
    case PlateFileProblem::NotText:
        return Translate(QStringLiteral("文件“%1”既不是文本文件，也不是 .xlsx 工作簿。")).arg(fileName);
    case PlateFileProblem::LegacyWorkbook:
        return Translate(QStringLiteral("文件“%1”是 Excel 97-2003 工作簿（.xls），请另存为 .xlsx 或 CSV 后导入。"))
            .arg(fileName);
    case PlateFileProblem::BadWorkbook:
        return Translate(QStringLiteral("文件“%1”不是可读取的 .xlsx 工作簿。")).arg(fileName);
    case PlateFileProblem::NoSuchSheet:
        return Translate(QStringLiteral("工作簿“%1”中没有这个工作表。")).arg(fileName);
    case PlateFileProblem::NoPlate:
        break;
    }
    const TableSummary& found = contents.found;
    return Translate(QStringLiteral("文件“%1”中没有 8 × 12 的吸光度板。文件中有 %2 行文字，最多 %3 行连续的数值"
                                    "（每行最多 %4 个），%5 行以孔位（如 A1）开头。"))
        .arg(fileName)
        .arg(found.lines)
        .arg(found.longestValueRun)
        .arg(found.widestValueRow)
        .arg(found.wellRows);
}

QString PlateWriteMessage(const PlateWriteSummary& summary)
{
    QStringList parts;
    if (!summary.saturated.isEmpty())
        parts << Translate(QStringLiteral("以下孔饱和（超出酶标仪量程），已标记为 OVER：%1"))
                     .arg(summary.saturated.join(QStringLiteral(", ")));
    if (!summary.missing.isEmpty())
        parts << Translate(QStringLiteral("文件中没有以下孔的吸光度，这些孔保持原值：%1"))
                     .arg(summary.missing.join(QStringLiteral(", ")));
    return parts.join(u'\n');
}

QString BlockLabel(const PlateReading& plate, int index)
{
    const QString number = QString::number(index + 1);
    return plate.title.isEmpty() ? number : number + QStringLiteral(": ") + plate.title;
}
