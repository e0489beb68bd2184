/*
 * Imports a sample list from a text or workbook file into an experiment record. ImportSampleList
 * asks for a file, reads its bytes and passes them to ReadSampleWorklist. That function feeds the
 * first three cells of each line to WorklistLines, whose Judge turns them into samples or an error
 * message. Once the user confirms a summary, ApplySampleWorklist replaces the sample count and
 * writes the IDs, dilutions and replicate counts into the sample rows.
 */
#include "plateimport/SampleWorklist.h"

#include "base/AppFolders.h"
#include "base/CommandRunner.h"
#include "base/NumberFormat.h"
#include "base/UiServices.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/JudgmentMethod.h"
#include "files/TextEncoding.h"
#include "lang/Language.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/TextTable.h"
#include "plateimport/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kColumns = 3;

// Accepts digits 0–9 only, with no sign, blank or decimal point, and never an empty text: "3"
// passes, but "+3" and "3.0" do not.
bool IsWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// Collects the lines of a list from either kind of file, then judges them.
class WorklistLines
{
public:
    void Add(int number, const QVector<QStringView>& cells)
    {
        QStringList row;
        // Only the first kColumns cells are kept, trimmed. Trailing empty cells are dropped, so a
        // line of blanks or stray separators is not recorded at all.
        for (int i = 0; i < std::min<int>(cells.size(), kColumns); ++i)
            row << cells.at(i).trimmed().toString();
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        if (!row.isEmpty())
            m_lines.append({number, row});
    }

    std::optional<SampleWorklist> Judge(QString* error) const
    {
        SampleWorklist list;
        for (int i = 0; i < m_lines.size(); ++i) {
            const auto& [number, cells] = m_lines.at(i);
            // A first line whose replicates are words, not a count, names the columns.
            if (i == 0 && cells.size() >= 2 && !IsWholeNumber(cells.at(1))) {
                list.skippedHeader = true;
                continue;
            }
            WorklistSample sample;
            // value() gives an empty text for an absent cell, so a one-cell line has no replicates
            // and no dilution.
            sample.id = cells.value(0);
            sample.repeats = cells.value(1);
            sample.dilution = cells.value(2);
            if (sample.id.isEmpty()) {
                *error = Translate(u"第 %1 行：没有样本编号。").arg(number);
                return std::nullopt;
            }
            // An empty replicate count is allowed; ApplySampleWorklist then leaves that row's
            // replicates as they are.
            if (!sample.repeats.isEmpty() && !IsWholeNumber(sample.repeats)) {
                *error = Translate(u"第 %1 行：重复数“%2”不是整数。").arg(number).arg(sample.repeats);
                return std::nullopt;
            }
            list.samples.append(sample);
        }
        if (list.samples.isEmpty()) {
            *error = Translate(u"文件中没有样本。");
            return std::nullopt;
        }
        if (list.samples.size() > SampleWorklist::kMaxSamples) {
            *error = Translate(u"文件中有 %1 个样本，一块板最多 %2 个。")
                         .arg(list.samples.size())
                         .arg(SampleWorklist::kMaxSamples);
            return std::nullopt;
        }
        return list;
    }

private:
    QVector<std::pair<int, QStringList>> m_lines;
};

// The separator is chosen from the whole text: any tab wins, then any semicolon, else a comma. A
// comma list with one semicolon inside a note is therefore split on semicolons.
CellDelimiter WorklistDelimiter(const QString& text)
{
    if (text.contains(QLatin1Char('\t')))
        return CellDelimiter::Tab;
    if (text.contains(QLatin1Char(';')))
        return CellDelimiter::Semicolon;
    return CellDelimiter::Comma;
}

QString Summary(const SampleWorklist& list, const QString& fileName)
{
    QStringList first;
    // Shows at most the first five samples, numbered S1 onwards, with replicates and dilution when
    // given, and an ellipsis if more follow.
    for (int i = 0; i < std::min<int>(list.samples.size(), 5); ++i) {
        const WorklistSample& sample = list.samples.at(i);
        QString line = QStringLiteral("S%1  %2").arg(i + 1).arg(sample.id);
        if (!sample.repeats.isEmpty())
            line += QStringLiteral("  ×%1").arg(sample.repeats);
        if (!sample.dilution.isEmpty())
            line += QStringLiteral("  (%1)").arg(sample.dilution);
        first << line;
    }
    if (list.samples.size() > first.size())
        first << QStringLiteral("…");
    return Translate(u"从“%1”导入 %2 个样本，样本数量和样本表将被替换：\n\n%3\n\n是否导入？")
        .arg(fileName)
        .arg(list.samples.size())
        .arg(first.join(QLatin1Char('\n')));
}

} // namespace

std::optional<SampleWorklist> ReadSampleWorklist(const QByteArray& bytes, QString* error)
{
    QString ignored;
    // Lets callers pass no error pointer; messages then go to a local string.
    if (!error)
        error = &ignored;
    WorklistLines lines;
    // Bytes that LooksLikeZip accepts are read as a workbook, whatever the file's name. Only sheet
    // 0 is read, and any open or read failure gives the same workbook error.
    if (XlsxWorkbook::LooksLikeZip(bytes)) {
        XlsxWorkbook workbook;
        if (workbook.Open(bytes) != XlsxWorkbook::Status::Opened || workbook.SheetNames().isEmpty() ||
            workbook.ReadSheet(0, kColumns, [&](int row, const QVector<QStringView>& cells, bool) {
                lines.Add(row, cells);
            }) != XlsxWorkbook::SheetStatus::Read) {
            *error = Translate(u"无法读取该工作簿。");
            return std::nullopt;
        }
        return lines.Judge(error);
    }
    DecodedText decoded;
    if (!DecodeReaderText(bytes, decoded)) {
        *error = Translate(u"无法识别该文件的文字编码。");
        return std::nullopt;
    }
    ForEachLine(decoded.text, WorklistDelimiter(decoded.text), kColumns,
                [&](int number, const QVector<QStringView>& cells, bool) { lines.Add(number, cells); });
    return lines.Judge(error);
}

std::optional<QString> WorklistDilutionFactor(const QString& text)
{
    // Text for which ReadDilution gives no value is refused; otherwise the record's own factor
    // text is returned.
    if (!ExperimentRecord::ReadDilution(text).value)
        return std::nullopt;
    return ExperimentRecord::DilutionFactorText(text);
}

bool ApplySampleWorklist(ExperimentRecord& record, const SampleWorklist& list, QString* error)
{
    // A standard curve multiplies each concentration by the dilution, so the list's dilutions go into their column,
    // every one read before anything changes; the other methods keep them beside the ID as a note.
    const bool curve = record.Method().JudgedBy() == JudgmentMethod::Kind::StandardCurve;
    // factors lines up with list.samples, holding an empty text for a sample without a dilution,
    // so index i below matches sample i.
    QStringList factors;
    if (curve) {
        for (const WorklistSample& sample : list.samples) {
            if (sample.dilution.trimmed().isEmpty()) {
                factors << QString();
                continue;
            }
            const std::optional<QString> factor = WorklistDilutionFactor(sample.dilution);
            if (!factor) {
                *error = Translate(u"样本%1的稀释倍数须为大于0的数字：“%2”").arg(sample.id, sample.dilution);
                return false;
            }
            factors << *factor;
        }
    }
    // The count is set first and the loop is then bounded by SampleRowCount, so samples beyond the
    // rows it reports get no cells written.
    record.SetCount(ExperimentRecord::SampleCount, static_cast<int>(list.samples.size()));
    const int rows = std::min<int>(record.SampleRowCount(), list.samples.size());
    for (int i = 0; i < rows; ++i) {
        const WorklistSample& sample = list.samples.at(i);
        if (curve) {
            record.SetSampleCell(i, ExperimentRecord::RemarkColumn, sample.id);
            record.SetSampleCell(i, ExperimentRecord::DilutionColumn, factors.at(i));
        } else {
            // Without a standard curve the dilution stays as text: ID "S-04" with dilution "1:10"
            // becomes "S-04 (1:10)".
            const QString remark =
                sample.dilution.isEmpty() ? sample.id : QStringLiteral("%1 (%2)").arg(sample.id, sample.dilution);
            record.SetSampleCell(i, ExperimentRecord::RemarkColumn, remark);
        }
        if (!sample.repeats.isEmpty())
            record.SetSampleReplicates(i, ExperimentRecord::ParseInt(sample.repeats));
    }
    record.MarkChanged();
    return true;
}

void ImportSampleList(ExperimentRecord& record, UiServices& services)
{
    FileDialogRequest request;
    request.filter = Translate(u"样本清单 (*.csv *.tsv *.txt *.xlsx)");
    request.initialDir = ImportFolder();
    const QString path = services.OpenFileName(request);
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    // Read as a reader's export is: a pipe, a device or a huge file is refused before anything blocks or grows.
    const ImportFileBytes read = ReadImportFile(path);
    if (read.problem != PlateFileProblem::None) {
        PlateFileContents failed;
        failed.problem = read.problem;
        failed.detail = read.detail;
        // PlateProblemMessage takes a PlateFileContents, so the read problem is wrapped in one to
        // reuse the plate file's messages.
        services.ShowMessage(PlateProblemMessage(failed, shown));
        return;
    }
    QString error;
    const std::optional<SampleWorklist> list = ReadSampleWorklist(read.bytes, &error);
    if (!list) {
        services.ShowMessage(Translate(u"无法读取样本清单“%1”。").arg(shown) + QLatin1Char('\n') + error);
        return;
    }
    // Declining leaves the record untouched, since nothing has been written before this point.
    if (!services.AskYesNo(Summary(*list, QFileInfo(path).fileName())))
        return;
    // A bad dilution found here is reported the same way after the user has agreed, and the record
    // is still unchanged then because the check runs before any write.
    if (!ApplySampleWorklist(record, *list, &error))
        services.ShowMessage(Translate(u"无法读取样本清单“%1”。").arg(shown) + QLatin1Char('\n') + error);
}
