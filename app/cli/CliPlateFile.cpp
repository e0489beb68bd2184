/*
 * Reads a plate reader's export given with --od, picks one block of it, checks that block against
 * the experiment's layout and writes its readings into the record. Problems with the file or with
 * the block choice go to stderr only and end in Refused, leaving messages untouched. Once a block
 * is accepted, warnings and notes go through Say to both stderr and messages, so the caller's
 * result carries them. Wells that the layout uses but that are missing or failed in the block end
 * in Stopped before anything is written.
 */
#include "app/cli/CliPlateFile.h"

#include "experiment/ExperimentRecord.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/PlateWriting.h"

#include <QTextStream>

namespace {

// Each note is written at once and also kept, so the same text reaches the terminal and the
// collected messages.
void Say(const QString& text, QStringList& messages)
{
    QTextStream(stderr) << text << "\n";
    messages << text;
}

} // namespace

PlateFileOutcome ApplyPlateFile(const CliPlateOption& plate, ExperimentRecord& record, QStringList& messages)
{
    QTextStream err(stderr);
    const PlateFileContents contents = ReadPlateFile(plate.file, plate.sheet);
    if (!contents.ok()) {
        err << PlateProblemMessage(contents, plate.file) << "\n";
        return PlateFileOutcome::Refused;
    }
    const QStringList warnings = PlateFileWarnings(contents);
    BlockChoice choice;
    // An explicit --block is resolved by FindBlockChoice, which fills candidates with the blocks
    // it matched: more than one candidate is reported as an ambiguous choice and listed with their
    // labels, otherwise as a choice that fits nothing.
    if (!plate.block.isEmpty()) {
        QVector<int> candidates;
        const std::optional<BlockChoice> found = FindBlockChoice(contents.plates, plate.block, candidates);
        if (!found) {
            err << "--block takes N or N-M (block numbers) or words of one block's name; \"" << plate.block << "\" "
                << (candidates.size() > 1 ? "fits several blocks of " : "fits no block of ") << plate.file;
            if (candidates.size() > 1) {
                QStringList labels;
                for (int index : candidates)
                    labels << BlockLabel(contents.plates[index], index);
                err << " (" << labels.join(QStringLiteral("; ")) << ")";
            }
            err << "\n" << BlockListHint(plate.file) << "\n";
            return PlateFileOutcome::Refused;
        }
        choice = *found;
    } else if (contents.plates.size() > 1 || !warnings.isEmpty()) {
        for (const QString& warning : warnings)
            err << warning << "\n";
        err << plate.file << " holds " << contents.plates.size()
            << (contents.plates.size() == 1 ? " block (" : " blocks (") << BlockListText(contents.plates)
            << "); choose one with --block N or words of its name, or a difference with --block N-M\n"
            << BlockListHint(plate.file) << "\n";
        return PlateFileOutcome::Refused;
    }
    // Even a choice that FindBlockChoice accepted, or the default one, can fail to yield a reading
    // here, so this failure is reported separately with the file's block list.
    const std::optional<PlateReading> chosen = ChooseBlock(contents.plates, choice);
    if (!chosen) {
        err << "--block " << plate.block << " does not fit " << plate.file << ", which holds " << contents.plates.size()
            << " blocks (" << BlockListText(contents.plates) << ")\n"
            << BlockListHint(plate.file) << "\n";
        return PlateFileOutcome::Refused;
    }
    if (const QString refusal = BlockRefusal(*chosen); !refusal.isEmpty()) {
        err << refusal << "\n";
        return PlateFileOutcome::Refused;
    }
    // Warnings are collected only after every refusal is ruled out, so a refused file adds nothing
    // to messages.
    for (const QString& warning : warnings)
        Say(warning, messages);
    const QStringList missingInUse = WellsInLayout(record, chosen->WellsIn(PlateWell::State::Missing));
    const QStringList failedInUse = WellsInLayout(record, chosen->WellsIn(PlateWell::State::Failed));
    if (!missingInUse.isEmpty())
        Say(MissingWellsInUseMessage(missingInUse), messages);
    if (!failedInUse.isEmpty())
        Say(FailedWellsInUseMessage(failedInUse), messages);
    // Both lists are reported before stopping, so the user sees every unusable well at once; the
    // record is left unwritten.
    if (!missingInUse.isEmpty() || !failedInUse.isEmpty())
        return PlateFileOutcome::Stopped;
    if (const QString note = CorrectedBlockNote(*chosen); !note.isEmpty())
        Say(note, messages);
    // Writing comes last, after any correction note; an empty write message adds nothing to
    // messages.
    const QString message = PlateWriteMessage(WritePlateReading(record, *chosen));
    if (!message.isEmpty())
        Say(message, messages);
    return PlateFileOutcome::Written;
}
