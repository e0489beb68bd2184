#include "plateimport/PlateFile.h"

#include "plateimport/XlsxWorkbook.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Reader exports are a few kilobytes; a multi-plate workbook may reach a few hundred.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

int WellsFound(const QVector<PlateReading>& plates)
{
    int wells = 0;
    for (const PlateReading& plate : plates)
        wells += PlateReading::kRows * PlateReading::kCols - plate.CountOf(WellState::Missing);
    return wells;
}

int SummaryWeight(const TableSummary& summary)
{
    return summary.longestValueRun * summary.widestValueRow + summary.wellRows;
}

void FindInTable(const CellTable& table, PlateFileContents& contents)
{
    contents.decimalMark = DetectDecimalMark(table);
    contents.plates = FindPlates(table, contents.decimalMark);
    if (contents.plates.isEmpty()) {
        contents.problem = PlateFileProblem::NoPlate;
        contents.found = SummarizeTable(table, contents.decimalMark);
    }
}

void ReadText(const QByteArray& bytes, PlateFileContents& contents)
{
    DecodedText decoded;
    if (!DecodeText(bytes, decoded) || decoded.text.contains(QChar(u'\0'))) {
        contents.problem = PlateFileProblem::NotText;
        return;
    }
    contents.encoding = decoded.encoding;
    if (decoded.text.trimmed().isEmpty()) {
        contents.problem = PlateFileProblem::Empty;
        return;
    }
    static const CellDelimiter kDelimiters[] = {CellDelimiter::Tab, CellDelimiter::Semicolon, CellDelimiter::Comma,
                                                CellDelimiter::Blanks};
    PlateFileContents best;
    int bestWells = -1;
    int bestWeight = -1;
    for (CellDelimiter delimiter : kDelimiters) {
        PlateFileContents candidate = contents;
        candidate.delimiter = delimiter;
        FindInTable(SplitText(decoded.text, delimiter), candidate);
        const int wells = WellsFound(candidate.plates);
        const int weight = SummaryWeight(candidate.found);
        if (wells > bestWells || (wells == 0 && bestWells == 0 && weight > bestWeight)) {
            best = candidate;
            bestWells = wells;
            bestWeight = weight;
        }
    }
    contents = best;
}

void ReadWorkbook(const QByteArray& bytes, const QString& sheet, PlateFileContents& contents)
{
    contents.isWorkbook = true;
    XlsxWorkbook workbook;
    if (workbook.Open(bytes) != XlsxWorkbook::Status::Opened) {
        contents.problem = PlateFileProblem::BadWorkbook;
        return;
    }
    contents.sheets = workbook.SheetNames();
    const int index = sheet.isEmpty() ? 0 : static_cast<int>(contents.sheets.indexOf(sheet));
    if (index < 0) {
        contents.problem = PlateFileProblem::NoSuchSheet;
        return;
    }
    contents.sheet = contents.sheets[index];
    CellTable table;
    if (!workbook.ReadSheet(index, table)) {
        contents.problem = PlateFileProblem::BadWorkbook;
        return;
    }
    FindInTable(table, contents);
}

} // namespace

PlateFileContents ReadPlateData(const QByteArray& bytes, const QString& sheet)
{
    PlateFileContents contents;
    if (bytes.size() > kMaxFileSize)
        contents.problem = PlateFileProblem::TooLarge;
    else if (bytes.isEmpty())
        contents.problem = PlateFileProblem::Empty;
    else if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        contents.problem = PlateFileProblem::LegacyWorkbook;
    else if (XlsxWorkbook::LooksLikeZip(bytes))
        ReadWorkbook(bytes, sheet, contents);
    else
        ReadText(bytes, contents);
    return contents;
}

PlateFileContents ReadPlateFile(const QString& path, const QString& sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PlateFileContents contents;
        contents.problem = PlateFileProblem::CannotOpen;
        contents.detail = file.errorString();
        return contents;
    }
    if (file.size() > kMaxFileSize) {
        PlateFileContents contents;
        contents.problem = PlateFileProblem::TooLarge;
        return contents;
    }
    return ReadPlateData(file.read(kMaxFileSize + 1), sheet);
}

std::optional<BlockChoice> ParseBlockChoice(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})\\s*(?:-\\s*(\\d{1,4})\\s*)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    BlockChoice choice;
    choice.first = match.captured(1).toInt() - 1;
    if (match.hasCaptured(2))
        choice.second = match.captured(2).toInt() - 1;
    if (choice.first < 0 || (match.hasCaptured(2) && choice.second < 0))
        return std::nullopt;
    return choice;
}

std::optional<PlateReading> ChooseBlock(const QVector<PlateReading>& plates, const BlockChoice& choice)
{
    const int count = static_cast<int>(plates.size());
    if (choice.first < 0 || choice.first >= count)
        return std::nullopt;
    if (!choice.IsDifference())
        return plates[choice.first];
    if (choice.second >= count || choice.second == choice.first)
        return std::nullopt;
    return DifferenceOf(plates[choice.first], plates[choice.second]);
}
