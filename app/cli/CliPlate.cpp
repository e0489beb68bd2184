// `plate FILE`: every block of a reader's export file with what it is, its size and its first values.
#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"

#include "lang/Language.h"
#include "plateimport/BlockTexts.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/PlateWriting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Only the first row's first four wells are listed, both in the text lines and in JSON.
constexpr int kFirstValuesShown = 4; // wells A1 to A4

// Gives stable lowercase keys for the JSON kind field. A kind not named in the switch yields an
// empty string.
QString KindKey(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Absorbance:
        return QStringLiteral("absorbance");
    case BlockKind::RawAbsorbance:
        return QStringLiteral("absorbance-raw");
    case BlockKind::BlankCorrected:
        return QStringLiteral("absorbance-blank-corrected");
    case BlockKind::Reduced:
        return QStringLiteral("absorbance-reduced");
    case BlockKind::Computed:
        return QStringLiteral("computed");
    case BlockKind::Fluorescence:
        return QStringLiteral("fluorescence");
    case BlockKind::Luminescence:
        return QStringLiteral("luminescence");
    case BlockKind::Time:
        return QStringLiteral("time");
    case BlockKind::Temperature:
        return QStringLiteral("temperature");
    case BlockKind::Layout:
        return QStringLiteral("layout");
    case BlockKind::Index:
        return QStringLiteral("index");
    }
    return QString();
}

// Reads row 0, columns 0 to 3, passing a dash to PlateWellText for its placeholder text.
QStringList FirstValues(const PlateReading& plate)
{
    QStringList values;
    for (int col = 0; col < kFirstValuesShown; ++col)
        values << PlateWellText(plate.At(0, col), QStringLiteral("-"));
    return values;
}

// The number is one-based, so the block at index 0 is number 1.
QJsonObject BlockJson(const PlateReading& plate, int index)
{
    QJsonObject block;
    block[QStringLiteral("number")] = index + 1;
    block[QStringLiteral("name")] = plate.name;
    block[QStringLiteral("plate")] = plate.identity.plate;
    block[QStringLiteral("wavelength")] = plate.identity.wavelength;
    block[QStringLiteral("kind")] = KindKey(plate.identity.kind);
    block[QStringLiteral("absorbance")] = IsAbsorbance(plate.identity.kind);
    block[QStringLiteral("line")] = plate.line;
    // The read and readTime keys appear only when the read is positive, so blocks without a read
    // carry neither key.
    if (plate.read > 0) {
        block[QStringLiteral("read")] = plate.read;
        block[QStringLiteral("readTime")] = plate.readTime;
    }
    block[QStringLiteral("rows")] = PlateReading::kRows;
    block[QStringLiteral("columns")] = PlateReading::kCols;
    block[QStringLiteral("firstValues")] = QJsonArray::fromStringList(FirstValues(plate));
    return block;
}

} // namespace

// The language and sheet options are taken out first, then --json, and exactly one argument must
// remain. A missing file argument or an unreadable file returns CliBadUsage with the problem on
// stderr.
int RunPlateCommand(const QStringList& arguments)
{
    QStringList args = arguments;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    QString sheet;
    if (!TakeLanguageOption(args, error) || !TakeValueOption(args, QStringLiteral("--sheet"), sheet, error)) {
        err << error << "\n";
        return CliBadUsage;
    }
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    if (args.size() != 1) {
        err << "plate takes one reader's export file\n";
        return CliBadUsage;
    }
    const QString file = args.front();
    const PlateFileContents contents = ReadPlateFile(file, sheet);
    if (!contents.ok()) {
        err << PlateProblemMessage(contents, file) << "\n";
        return CliBadUsage;
    }
    const QStringList warnings = PlateFileWarnings(contents);
    // In JSON the warnings go inside the object as messages, so stdout holds one indented
    // document. In text mode they go to stderr after the block lines.
    if (json) {
        QJsonArray blocks;
        for (int i = 0; i < contents.plates.size(); ++i)
            blocks.append(BlockJson(contents.plates[i], i));
        QJsonObject object;
        object[QStringLiteral("file")] = file;
        // The sheet key is written only for workbooks, since other files have no sheet.
        if (contents.isWorkbook)
            object[QStringLiteral("sheet")] = contents.sheet;
        object[QStringLiteral("blocks")] = blocks;
        object[QStringLiteral("messages")] = QJsonArray::fromStringList(warnings);
        out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return CliCompleted;
    }
    // Each block prints as one tab-separated line: its label, its size, where it begins in the
    // file, and its first values followed by an ellipsis.
    for (int i = 0; i < contents.plates.size(); ++i) {
        const PlateReading& plate = contents.plates[i];
        QString line = BlockLabel(plate, i) +
                       QStringLiteral("\t%1 × %2\t").arg(PlateReading::kRows).arg(PlateReading::kCols) +
                       PlaceText(plate.line, 0, contents.isWorkbook) + u'\t' + FirstValues(plate).join(u' ') +
                       QStringLiteral(" …");
        // Blocks that are not absorbances are marked in the chosen language, since --od takes only
        // absorbances.
        if (!IsAbsorbance(plate.identity.kind))
            line += u'\t' + Translate(u"不是吸光度");
        out << line << "\n";
    }
    for (const QString& warning : warnings)
        err << warning << "\n";
    return CliCompleted;
}
