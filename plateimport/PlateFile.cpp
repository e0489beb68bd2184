/*
 * Turns a plate file's bytes into a PlateFileContents: the file is read under a size limit, sorted
 * by its leading bytes into a rejected legacy workbook, a zip workbook or text, and the matching
 * reader feeds each line's cells to a PlateFinder. TakeSearch then moves the finder's search into
 * the contents and sets a problem when no plate was found. The block-choice functions work on the
 * found plates afterwards, turning a user's number, number pair or name text into one block or the
 * difference of two.
 */
#include "plateimport/PlateFile.h"
#include "base/FileReading.h"

#include "plateimport/BlockNames.h"
#include "plateimport/XlsxWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

void TakeSearch(PlateSearch search, PlateFileContents& contents)
{
    contents.search = std::move(search);
    // With too many blocks the plates are not copied and only the problem is reported.
    if (contents.search.tooManyBlocks) {
        contents.problem = PlateFileProblem::TooManyBlocks;
        return;
    }
    contents.plates = contents.search.plates;
    if (!contents.plates.isEmpty())
        return;
    const UnreadTable* strongest = contents.search.Strongest();
    // With no plate the strongest unread table picks the problem: OtherPlateSize only when it was
    // dropped for its size and still has a plate shape, NoPlate otherwise, also when there is no
    // such table.
    contents.problem = strongest && strongest->reason == UnreadTable::Reason::OtherSize &&
                               IsPlateShape(strongest->rows, strongest->cols)
                           ? PlateFileProblem::OtherPlateSize
                           : PlateFileProblem::NoPlate;
}

void ReadText(QByteArray bytes, PlateFileContents& contents)
{
    DecodedText decoded;
    const bool text = DecodeReaderText(bytes, decoded);
    bytes = QByteArray(); // the file's bytes are not needed beside their text
    // A NUL character in the decoded text marks the file as binary.
    if (!text || decoded.text.contains(QChar(u'\0'))) {
        contents.problem = PlateFileProblem::NotText;
        return;
    }
    contents.encoding = decoded.encoding;
    // Text of blanks alone counts as empty; the detected encoding is kept even then.
    if (QStringView(decoded.text).trimmed().isEmpty()) {
        contents.problem = PlateFileProblem::Empty;
        return;
    }
    const TextLayout layout = DetectTextLayout(decoded.text);
    contents.delimiter = layout.delimiter;
    contents.decimalMark = layout.decimalMark;
    // The second argument is true for every delimiter except Blanks.
    PlateFinder finder(layout.decimalMark, layout.delimiter != CellDelimiter::Blanks);
    ForEachLine(decoded.text, layout.delimiter, PlateFinder::kMaxLineCells,
                [&finder](int number, const QVector<QStringView>& cells, bool cut) {
                    finder.AddLine(number, cells.constData(), static_cast<int>(cells.size()), cut);
                });
    TakeSearch(finder.Finish(), contents);
}

void ReadWorkbook(const QByteArray& bytes, const QString& sheet, PlateFileContents& contents)
{
    contents.isWorkbook = true;
    XlsxWorkbook workbook;
    switch (workbook.Open(bytes)) {
    case XlsxWorkbook::Status::Opened:
        break;
    case XlsxWorkbook::Status::TooLarge:
        contents.problem = PlateFileProblem::WorkbookTooLarge;
        return;
    case XlsxWorkbook::Status::NotZip:
    case XlsxWorkbook::Status::NotWorkbook:
        contents.problem = PlateFileProblem::BadWorkbook;
        return;
    }
    contents.sheets = workbook.SheetNames();
    // An empty sheet name picks the first sheet; an unknown name makes indexOf return -1 and is
    // reported with the name asked for.
    const int index = sheet.isEmpty() ? 0 : static_cast<int>(contents.sheets.indexOf(sheet));
    if (index < 0) {
        contents.sheet = sheet;
        contents.problem = PlateFileProblem::NoSuchSheet;
        return;
    }
    contents.sheet = contents.sheets[index];
    // Numbers in a workbook are written with a point; texts that look like numbers may carry a decimal comma. Both
    // readings are searched side by side, so the sheet is inflated and parsed once.
    PlateFinder point(DecimalMark::Point, true);
    PlateFinder comma(DecimalMark::Comma, true);
    qint64 commas = 0;
    qint64 points = 0;
    const auto status = workbook.ReadSheet(
        index, PlateFinder::kMaxLineCells, [&](int row, const QVector<QStringView>& cells, bool cut) {
            // Each cell is counted at most once, the comma form tested first: "1,5" counts as
            // comma, "1.5" as point, "12" as neither.
            for (QStringView cell : cells) {
                const QStringView text = cell.trimmed();
                if (HasDecimalForm(text, u','))
                    ++commas;
                else if (HasDecimalForm(text, u'.'))
                    ++points;
            }
            point.AddLine(row, cells.constData(), static_cast<int>(cells.size()), cut);
            comma.AddLine(row, cells.constData(), static_cast<int>(cells.size()), cut);
        });
    if (status == XlsxWorkbook::SheetStatus::TooLarge) {
        contents.problem = PlateFileProblem::WorkbookTooLarge;
        return;
    }
    if (status != XlsxWorkbook::SheetStatus::Read) {
        contents.problem = PlateFileProblem::BadWorkbook;
        return;
    }
    // The mark seen in more cells wins and a tie goes to Point: 3 comma cells against 2 point
    // cells choose Comma, and only that finder's search is kept.
    contents.decimalMark = commas > points ? DecimalMark::Comma : DecimalMark::Point;
    TakeSearch(contents.decimalMark == DecimalMark::Comma ? comma.Finish() : point.Finish(), contents);
}

} // namespace

bool PlateFileContents::HasUnreadTables() const
{
    // Unread tables count only when the search can also name a strongest one.
    return search.unreadCount > 0 && search.Strongest() != nullptr;
}

namespace {

PlateFileContents ReadBytes(QByteArray bytes, const QString& sheet)
{
    PlateFileContents contents;
    // Checks run in order: size before emptiness, then the fixed leading signature of a legacy
    // workbook, then the zip test; anything else is read as text.
    if (bytes.size() > kMaxPlateFileSize)
        contents.problem = PlateFileProblem::TooLarge;
    else if (bytes.isEmpty())
        contents.problem = PlateFileProblem::Empty;
    else if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        contents.problem = PlateFileProblem::LegacyWorkbook;
    else if (XlsxWorkbook::LooksLikeZip(bytes))
        ReadWorkbook(bytes, sheet, contents);
    else
        ReadText(std::move(bytes), contents);
    return contents;
}

} // namespace

PlateFileContents ReadPlateData(const QByteArray& bytes, const QString& sheet)
{
    return ReadBytes(bytes, sheet);
}

ImportFileBytes ReadImportFile(const QString& path)
{
    ImportFileBytes read;
    const QFileInfo info(path);
    // A pipe or a device would block the program until something writes to it, or never end.
    if (info.exists() && !info.isFile()) {
        read.problem = PlateFileProblem::NotRegularFile;
        return read;
    }
    // Checking the size first avoids loading an oversized file at all; the read below is still
    // capped.
    if (info.size() > kMaxPlateFileSize) {
        read.problem = PlateFileProblem::TooLarge;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = PlateFileProblem::CannotOpen;
        read.detail = file.errorString();
        return read;
    }
    read.bytes = ReadAtMost(file, kMaxPlateFileSize);
    // After a read error or an oversized read the bytes are cleared, so a reported problem always
    // comes with no bytes.
    if (file.error() != QFileDevice::NoError) {
        read.problem = PlateFileProblem::CannotOpen;
        read.detail = file.errorString();
        read.bytes.clear();
    } else if (read.bytes.size() > kMaxPlateFileSize) {
        // It grew while it was read.
        read.problem = PlateFileProblem::TooLarge;
        read.bytes.clear();
    }
    return read;
}

PlateFileContents ReadPlateFile(const QString& path, const QString& sheet)
{
    // When reading fails only the problem and its detail carry over into the contents.
    ImportFileBytes read = ReadImportFile(path);
    if (read.problem != PlateFileProblem::None) {
        PlateFileContents contents;
        contents.problem = read.problem;
        contents.detail = read.detail;
        return contents;
    }
    return ReadBytes(std::move(read.bytes), sheet);
}

std::optional<BlockChoice> ParseBlockChoice(const QString& text)
{
    // One number, or two joined by a hyphen, of one to five digits each, with blanks allowed
    // around them; the numbers are 1-based.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*(?:-\\s*(\\d{1,5})\\s*)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    BlockChoice choice;
    // "3" gives first 2; "3-5" gives first 2 and second 4; "0" or "2-0" gives nothing.
    choice.first = match.captured(1).toInt() - 1;
    if (match.hasCaptured(2))
        choice.second = match.captured(2).toInt() - 1;
    if (choice.first < 0 || (match.hasCaptured(2) && choice.second < 0))
        return std::nullopt;
    return choice;
}

std::optional<BlockChoice> FindBlockChoice(const QVector<PlateReading>& plates, const QString& text,
                                           QVector<int>& candidates)
{
    candidates.clear();
    // Numbers are tried first, so text of digits is read as block positions even if a block bears
    // that name.
    if (const std::optional<BlockChoice> numbers = ParseBlockChoice(text))
        return numbers;
    // A name that holds " - " itself is one block, not a difference.
    if (const std::optional<int> whole = FindBlock(plates, text, candidates)) {
        // Candidates are cleared on success, so they only hold entries after a failed lookup.
        candidates.clear();
        return BlockChoice{*whole, -1};
    }
    // The minus needs blanks on both sides and may be a hyphen or the Unicode minus sign, so "A-B"
    // is not split.
    static const QRegularExpression minus(QStringLiteral(R"(\s+[-−]\s+)"));
    const QStringList sides = text.split(minus);
    // Exactly two sides are needed: "A" alone or "A - B - C" gives nothing.
    if (sides.size() < 2)
        return std::nullopt;
    if (sides.size() > 2)
        return std::nullopt;
    BlockChoice choice;
    const std::optional<int> first = FindBlock(plates, sides.front(), candidates);
    // When a side is not found, candidates keep what that FindBlock call left, for the caller to
    // offer.
    if (!first)
        return std::nullopt;
    choice.first = *first;
    if (sides.size() == 2) {
        const std::optional<int> second = FindBlock(plates, sides.back(), candidates);
        if (!second)
            return std::nullopt;
        choice.second = *second;
    }
    candidates.clear();
    return choice;
}

std::optional<PlateReading> ChooseBlock(const QVector<PlateReading>& plates, const BlockChoice& choice)
{
    const int count = static_cast<int>(plates.size());
    // The range is checked here because ParseBlockChoice lets through any position up to 99998.
    if (choice.first < 0 || choice.first >= count)
        return std::nullopt;
    if (!choice.IsDifference())
        return plates[choice.first];
    // Taking a block's difference with itself is refused.
    if (choice.second >= count || choice.second == choice.first)
        return std::nullopt;
    return DifferenceOf(plates[choice.first], plates[choice.second]);
}
