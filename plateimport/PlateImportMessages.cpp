/*
 * Builds the user-facing texts of plate import: why a file gave no plate, warnings about unread
 * tables beside a plate, what writing a plate left unfilled, the labels of blocks, and why a block
 * is refused. The sentences go through Translate with Chinese keys that match rows registered in
 * plateimport/PlateImportTexts.cpp. The helpers in the anonymous namespace turn one UnreadTable
 * into clauses for its place, size, expected content and found content. PlateProblemMessage and
 * PlateFileWarnings join those clauses into sentences. No function keeps state; each reads only
 * its arguments and the constants shown.
 */
#include "plateimport/PlateImportMessages.h"

#include "base/NumberFormat.h"
#include "experiment/AbsorbanceEditing.h"
#include "lang/Language.h"
#include "plateimport/BlockTexts.h"
#include "plateimport/XlsxWorkbook.h"

#include <QLocale>

namespace {

// PlateFileWarnings names at most this many unread tables, then adds one line that counts the
// rest.
constexpr int kWarningsShown = 3;
// SheetList quotes at most this many sheet names, then appends the total number of sheets.
constexpr int kSheetsShown = 20;

// What a block holds that is not absorbances, as the refusal says it.
QString HoldingText(const BlockIdentity& identity)
{
    // Only the fluorescence text carries the filter suffix; an empty wavelength adds nothing.
    const QString filter = identity.wavelength.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(identity.wavelength);
    switch (identity.kind) {
    case BlockKind::Fluorescence:
        return Translate(u"荧光计数") + filter;
    case BlockKind::Luminescence:
        return Translate(u"发光计数");
    case BlockKind::Computed:
        return Translate(u"计算所得的数值（浓度、稀释倍数等）");
    case BlockKind::Time:
        return Translate(u"时间值");
    case BlockKind::Temperature:
        return Translate(u"温度值");
    case BlockKind::Layout:
        return Translate(u"板布局信息");
    case BlockKind::Index:
        return Translate(u"板号、重复或循环的编号");
    // The absorbance kinds give no text; BlockRefusal calls this only for kinds that IsAbsorbance
    // rejects.
    case BlockKind::Absorbance:
    case BlockKind::RawAbsorbance:
    case BlockKind::BlankCorrected:
    case BlockKind::Reduced:
        break;
    }
    return QString();
}

// Turns a 1-based column number into spreadsheet letters in bijective base 26: 28 gives 'B' from
// (27 % 26), then n = 27 / 26 = 1 gives 'A', so "AB"; 26 gives "Z". A column of 0 or less gives an
// empty string.
QString ColumnLetters(int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Matrix breaks out of the switch, so it shares the fallback text after it with any value the
// switch does not name.
QString LayoutText(UnreadTable::Layout layout)
{
    switch (layout) {
    case UnreadTable::Layout::Matrix:
        break;
    case UnreadTable::Layout::WellList:
        return Translate(u"孔位列表");
    case UnreadTable::Layout::WellRow:
        return Translate(u"每孔一列的表格");
    case UnreadTable::Layout::Kinetic:
        return Translate(u"动力学表格");
    }
    return Translate(u"板矩阵");
}

// What the table is when it is a whole plate or block of another size.
QString SizeText(const UnreadTable& table)
{
    // A well list with zero columns counts its wells in rows, so it is described by that count
    // alone.
    if (table.layout == UnreadTable::Layout::WellList && table.cols == 0)
        return Translate(u"只有 %1 个孔的孔位列表").arg(table.rows);
    // When IsPlateShape accepts the size, the well count is rows × cols, e.g. 16 × 24 gives "a
    // 384-well plate (16 × 24)" followed by the layout word.
    if (IsPlateShape(table.rows, table.cols))
        return Translate(u"%1 孔板（%2 × %3）的%4")
            .arg(table.rows * table.cols)
            .arg(table.rows)
            .arg(table.cols)
            .arg(LayoutText(table.layout));
    return Translate(u"%1 × %2 的数值块").arg(table.rows).arg(table.cols);
}

// For RowWidth and RowLines the expected number is read from table.cols; BadCell and OtherSize
// fall through to the plain "an absorbance".
QString ExpectedText(const UnreadTable& table)
{
    switch (table.reason) {
    case UnreadTable::Reason::NextRow:
        return Translate(u"板的第 %1 行").arg(table.expected);
    case UnreadTable::Reason::RowWidth:
        return Translate(u"%1 个吸光度").arg(table.cols);
    case UnreadTable::Reason::RowLines:
        return Translate(u"与 A 行相同的行数（%1 行）").arg(table.cols);
    case UnreadTable::Reason::NoData:
        return Translate(u"孔位名称下方的一行吸光度");
    case UnreadTable::Reason::BadCell:
    case UnreadTable::Reason::OtherSize:
        break;
    }
    return Translate(u"一个吸光度值");
}

// RowWidth and RowLines report table.count. Other reasons quote the text found, or else name the
// end of the file or an empty line according to atEnd.
QString FoundText(const UnreadTable& table)
{
    switch (table.reason) {
    case UnreadTable::Reason::RowWidth:
        return Translate(u"%1 个读数").arg(table.count);
    case UnreadTable::Reason::RowLines:
        return Translate(u"%1 行数据").arg(table.count);
    default:
        break;
    }
    if (!table.found.isEmpty())
        return Translate(u"文字“%1”").arg(table.found);
    return table.atEnd ? Translate(u"文件的结尾") : Translate(u"一个空行");
}

// Why the table was not read, as a clause: "at line 7, cell 3 the program expected … and found …", or "from line 3
// it holds a 384-well plate …".
QString ReasonText(const UnreadTable& table, bool workbook)
{
    // OtherSize passes cell 0, so the place names only the line or row where the other-sized table
    // begins.
    if (table.reason == UnreadTable::Reason::OtherSize)
        return Translate(u"%1起是%2").arg(PlaceText(table.line, 0, workbook), SizeText(table));
    return Translate(u"%1处应为%2，实为%3")
        .arg(PlaceText(table.line, table.cell, workbook), ExpectedText(table), FoundText(table));
}

// Appended after a newline to each message that reports no readable plate, so the user learns
// which export format works.
QString Advice()
{
    return Translate(u"请在酶标仪软件中把板导出为矩阵（A–H 行，1–12 列）或孔位列表（A1;0.123）。");
}

// Used only when the search kept no unread table to point at; the four figures come from the
// search summary of the whole file.
QString SummaryMessage(const PlateFileContents& contents, const QString& fileName)
{
    const TableSummary& found = contents.search.summary;
    return Translate(
               u"文件“%1”中没有 8 × 12 的吸光度板。文件中有 %2 行文字，最多 %3 行连续的数值（每行最多 %4 个），%5 "
               u"行以孔位（如 "
               u"A1）开头。")
        .arg(fileName)
        .arg(found.lines)
        .arg(found.longestValueRun)
        .arg(found.widestValueRow)
        .arg(found.wellRows);
}

// With 25 sheets, the first 20 names are quoted and ", … (25)" follows; the number in brackets is
// the total, not the remainder.
QString SheetList(const QStringList& sheets)
{
    QStringList shown = sheets.mid(0, kSheetsShown);
    for (QString& sheet : shown)
        sheet = Translate(u"文字“%1”").arg(sheet);
    QString text = shown.join(QStringLiteral(", "));
    if (sheets.size() > kSheetsShown)
        text += QStringLiteral(", … (%1)").arg(sheets.size());
    return text;
}

} // namespace

QString PlaceText(int line, int cell, bool workbook)
{
    if (workbook)
        return cell > 0 ? Translate(u"工作表单元格 %1").arg(ColumnLetters(cell) + QString::number(line))
                        : Translate(u"工作表第 %1 行").arg(line);
    return cell > 0 ? Translate(u"文件第 %1 行第 %2 格").arg(line).arg(cell) : Translate(u"文件第 %1 行").arg(line);
}

// None gives an empty string, and each fixed problem returns its own sentence. OtherPlateSize
// without a strongest table, and NoPlate, fall through to the generic explanation after the
// switch.
QString PlateProblemMessage(const PlateFileContents& contents, const QString& fileName)
{
    switch (contents.problem) {
    case PlateFileProblem::None:
        return QString();
    case PlateFileProblem::CannotOpen:
        return Translate(u"无法读取文件“%1”。\n%2").arg(fileName, contents.detail);
    case PlateFileProblem::NotRegularFile:
        return Translate(u"“%1”不是普通文件（而是文件夹、管道或设备），无法导入。").arg(fileName);
    case PlateFileProblem::TooLarge:
        // The limit is shown in whole megabytes by integer division of the byte constant.
        return Translate(u"文件“%1”太大（超过 %2 MB），无法导入。")
            .arg(fileName)
            .arg(kMaxPlateFileSize / (1024 * 1024));
    case PlateFileProblem::Empty:
        return Translate(u"文件“%1”是空的。").arg(fileName);
    case PlateFileProblem::NotText:
        return Translate(u"文件“%1”既不是文本文件，也不是 .xlsx 工作簿。").arg(fileName);
    case PlateFileProblem::LegacyWorkbook:
        return Translate(u"文件“%1”是 Excel 97-2003 工作簿（.xls），请另存为 .xlsx 或 CSV 后导入。").arg(fileName);
    case PlateFileProblem::BadWorkbook:
        return Translate(u"文件“%1”不是可读取的 .xlsx 工作簿。").arg(fileName);
    case PlateFileProblem::WorkbookTooLarge:
        return Translate(u"文件“%1”太大：工作簿中有部件解压后超过 %2 MB，不是酶标仪导出的工作簿。")
            .arg(fileName)
            .arg(XlsxWorkbook::kMaxPartSize / (1024 * 1024));
    case PlateFileProblem::NoSuchSheet:
        return Translate(u"工作簿“%1”中没有工作表“%2”。工作簿中的工作表：%3")
            .arg(fileName, contents.sheet, SheetList(contents.sheets));
    case PlateFileProblem::TooManyBlocks:
        return Translate(u"文件“%1”中的数据块超过 %2 个，无法从中选择。")
            .arg(fileName, QLocale::c().toString(PlateSearch::kMaxBlocks));
    case PlateFileProblem::OtherPlateSize:
        // Only the place where the strongest table starts and its size are named, without the
        // expected or found clause.
        if (const UnreadTable* table = contents.search.Strongest())
            return Translate(u"文件“%1”%2起是%3。只能导入 96 孔板（8 × 12）。")
                .arg(fileName, PlaceText(table->line, 0, contents.isWorkbook), SizeText(*table));
        break;
    case PlateFileProblem::NoPlate:
        break;
    }
    // The strongest unread table explains the failure with its reason; without one, the statistics
    // of the whole file are given instead.
    if (const UnreadTable* table = contents.search.Strongest())
        return Translate(u"文件“%1”中没有可读取的 96 孔板：%2。")
                   .arg(fileName, ReasonText(*table, contents.isWorkbook)) +
               u'\n' + Advice();
    return SummaryMessage(contents, fileName) + u'\n' + Advice();
}

// Gives nothing for a file that failed or has no unread tables. For a good file, it lists up to
// kWarningsShown tables and then a count of the rest.
QStringList PlateFileWarnings(const PlateFileContents& contents)
{
    QStringList warnings;
    if (!contents.ok() || !contents.HasUnreadTables())
        return warnings;
    int shown = 0;
    for (const UnreadTable& table : contents.search.unread) {
        // A table is skipped only when its weight is below both a quarter of the strongest and 12.
        // With a strongest weight of 100 the cutoff is 25, so weight 10 is skipped while weight 20
        // is still shown because it is not below 12.
        if (table.weight < contents.search.Strongest()->weight / 4 && table.weight < 12)
            continue; // a stray line of numbers beside real tables says nothing
        // The limit is checked after the weight filter, so skipped tables do not use up any of the
        // shown places.
        if (shown == kWarningsShown)
            break;
        // The sentence names where the table begins (firstLine), while the reason clause names
        // where reading stopped (table.line).
        const QString place = PlaceText(table.firstLine, 0, contents.isWorkbook);
        warnings << (table.reason == UnreadTable::Reason::OtherSize
                         ? Translate(u"%1起的%2没有读入：只能导入 96 孔板（8 × 12）。").arg(place, SizeText(table))
                         : Translate(u"%1起的表格没有读入：%2。").arg(place, ReasonText(table, contents.isWorkbook)));
        ++shown;
    }
    // The remainder counts from unreadCount, which also includes the skipped weak tables. With 7
    // unread and 3 shown, it says 4 more. Nothing is added when no table was shown.
    if (contents.search.unreadCount > shown && shown > 0)
        warnings << Translate(u"另有 %1 个表格没有读入。").arg(contents.search.unreadCount - shown);
    return warnings;
}

// Gives one paragraph per non-empty list, in the order saturated, failed, missing, joined by
// newlines; it is empty when all three lists are empty.
QString PlateWriteMessage(const PlateWriteSummary& summary)
{
    QStringList parts;
    if (!summary.saturated.isEmpty())
        parts << Translate(u"以下孔饱和（超出酶标仪量程），已标记为 OVER：%1")
                     .arg(summary.saturated.join(QStringLiteral(", ")));
    if (!summary.failed.isEmpty())
        parts << Translate(u"以下孔没有读数（酶标仪报告错误或漏读），已标记为 %2：%1。板布局用到这些孔时计算将停止。")
                     .arg(summary.failed.join(QStringLiteral(", ")), NoReadingMark());
    if (!summary.missing.isEmpty())
        parts << Translate(u"文件中没有以下孔的吸光度，这些孔保持原值：%1")
                     .arg(summary.missing.join(QStringLiteral(", ")));
    return parts.join(u'\n');
}

QString KeepMissingWellsQuestion(const QStringList& wells)
{
    return Translate(
               u"文件中没有以下孔的吸光度，但板布局用到了它们：%1。\n是否写入文件中的其他孔，并让这些孔保持原值？")
        .arg(wells.join(QStringLiteral(", ")));
}

QString MissingWellsInUseMessage(const QStringList& wells)
{
    return Translate(u"文件中没有以下孔的吸光度，但板布局用到了它们：%1。计算已停止。")
        .arg(wells.join(QStringLiteral(", ")));
}

QString FailedWellsInUseMessage(const QStringList& wells)
{
    return Translate(u"以下孔没有读数（酶标仪报告错误或漏读），但板布局用到了它们：%1。计算已停止。")
        .arg(wells.join(QStringLiteral(", ")));
}

QString BlockLabel(const PlateReading& plate, int index)
{
    if (!plate.name.isEmpty())
        return QString::number(index + 1) + QStringLiteral(": ") + plate.name;
    QString name = plate.title;
    if (plate.read > 0)
        name = plate.readTime.isEmpty() ? Translate(u"第 %1 次读数").arg(plate.read)
                                        : Translate(u"第 %1 次读数（%2）").arg(plate.read).arg(plate.readTime);
    else if (plate.groupLine > 0 && name.isEmpty())
        name = Translate(u"每行的第 %1 行").arg(plate.groupLine + 1);
    const QString number = QString::number(index + 1);
    return name.isEmpty() ? number : number + QStringLiteral(": ") + name;
}

// With 2400 plates and shown = 5, five labels are listed and then "; … (2400 blocks)"; the count
// is the total. A negative shown lists every plate with no tail.
QString BlockListText(const QVector<PlateReading>& plates, int shown)
{
    QStringList labels;
    const int count = static_cast<int>(plates.size());
    for (int i = 0; i < count && (shown < 0 || i < shown); ++i)
        labels << BlockLabel(plates[i], i);
    QString text = labels.join(QStringLiteral("; "));
    if (shown >= 0 && count > shown)
        text += Translate(u"; …（共 %1 个数据块）").arg(QLocale::c().toString(count));
    return text;
}

// The name falls back to the title. The kind is checked before the values, so a non-absorbance
// block is refused for its kind even if its numbers would fit.
QString BlockRefusal(const PlateReading& plate)
{
    const QString name = plate.name.isEmpty() ? plate.title : plate.name;
    if (!IsAbsorbance(plate.identity.kind))
        return Translate(u"数据块“%1”是%2，不是吸光度，不能作为 OD 导入。").arg(name, HoldingText(plate.identity));
    const QStringList outside = plate.WellsOutsideAbsorbanceRange();
    // The wells come from WellsOutsideAbsorbanceRange, which lists them column by column. The
    // range bounds are shown with one decimal.
    if (!outside.isEmpty())
        return Translate(u"数据块“%1”中以下孔的数值超出酶标仪能给出的吸光度（%2 到 %3），不是吸光度，导入已停止：%4")
            .arg(name, FormatFixed(PlateReading::kLowestOd, 1), FormatFixed(PlateReading::kHighestOd, 1),
                 outside.join(QStringLiteral(", ")));
    return QString();
}

// Only blank-corrected and reduced blocks get a note; plain and raw absorbances give an empty
// string, which UpdatePreview drops.
QString CorrectedBlockNote(const PlateReading& plate)
{
    if (!IsCorrectedAbsorbance(plate.identity.kind))
        return QString();
    return Translate(u"导入的是酶标仪软件处理过的吸光度（%1），不是原始读数。").arg(KindWords(plate.identity.kind));
}

QString BlockListHint(const QString& fileName)
{
    return Translate(u"所有数据块：corvane-elisa-cli plate \"%1\"").arg(fileName);
}
