// Arbitrary bytes as a reader's export file: detection, splitting, the plate search, block choices and the
// workbook reader must never crash or hang, and what they find must hold together.
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"

#include "lang/Language.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    BuildDictionary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PlateFileContents contents = ReadPlateData(bytes);

    if (contents.ok() == contents.plates.isEmpty())
        std::abort();
    if (!contents.ok() && PlateProblemMessage(contents, QStringLiteral("f")).isEmpty())
        std::abort();
    for (const PlateReading& plate : contents.plates) {
        int present = 0;
        for (int row = 0; row < PlateReading::kRows; ++row)
            for (int col = 0; col < PlateReading::kCols; ++col) {
                const PlateWell& well = plate.At(row, col);
                if (well.state == PlateWell::State::Value && !std::isfinite(well.od))
                    std::abort();
                present += well.state != PlateWell::State::Missing ? 1 : 0;
            }
        // Every block holds at least one reading.
        if (present < 1)
            std::abort();
    }
    for (int i = 0; i < contents.plates.size() && i < 8; ++i) {
        if (BlockLabel(contents.plates[i], i).isEmpty())
            std::abort();
        // Blocks never share a name, so each is found by its own.
        const QString& name = contents.plates[i].name;
        QVector<int> candidates;
        const std::optional<BlockChoice> found = FindBlockChoice(contents.plates, name, candidates);
        if (!name.isEmpty() && !ParseBlockChoice(name) && !(found && found->first == i && !found->IsDifference()))
            std::abort();
        BlockRefusal(contents.plates[i]);
        CorrectedBlockNote(contents.plates[i]);
    }
    PlateFileWarnings(contents);
    BlockListText(contents.plates);
    if (contents.plates.size() >= 2 && !ChooseBlock(contents.plates, {1, 0}))
        std::abort();
    if (contents.isWorkbook && contents.sheets.size() > 1)
        ReadPlateData(bytes, contents.sheets.last());
    return 0;
}
