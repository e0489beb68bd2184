#pragma once

#include "plateimport/PlateFile.h"
#include "plateimport/PlateWriting.h"

#include <QString>
#include <QStringList>

// The message, in the current language, that says why the file gave no plate: where recognition stopped and what
// was expected there, the size of a plate of another size, the sheets of a workbook without the one asked for.
// Empty when the file gave a plate. fileName is shown as given.
QString PlateProblemMessage(const PlateFileContents& contents, const QString& fileName);

// For a file that gave plates: the tables beside them that were not read and why, the first few and how many more.
// Empty when there are none worth naming.
QStringList PlateFileWarnings(const PlateFileContents& contents);

// What the user must know after a plate was written: saturated wells, wells without a reading and wells the file did
// not cover. Empty when every well received a value.
QString PlateWriteMessage(const PlateWriteSummary& summary);

// Asked before writing a plate that lacks wells the plate layout uses: may they keep their present values?
QString KeepMissingWellsQuestion(const QStringList& wells);
// Why a calculation on the command line stops before it starts: wells the layout uses that the file lacks, or that
// have no reading.
QString MissingWellsInUseMessage(const QStringList& wells);
QString FailedWellsInUseMessage(const QStringList& wells);

// The name of a block in lists and previews: "2: 450 nm", "5: read 4 (00:00:40)", or "2" when the block has no name.
QString BlockLabel(const PlateReading& plate, int index);

// The labels of the first `shown` blocks and how many more there are: "1: 450 nm; 2: 630 nm; … (2,400 blocks)";
// shown < 0 lists them all.
QString BlockListText(const QVector<PlateReading>& plates, int shown = 5);

// Why the chosen plate (a block or a difference of two) must not become ODs: it holds something other than
// absorbances ("block 2 holds fluorescence counts (485/530), not absorbances"), or values no absorbance reader
// reports, naming the wells. Empty when it may be written.
QString BlockRefusal(const PlateReading& plate);
// Said on import when the plate holds absorbances the reader's software changed (blank-corrected, reduced); empty
// otherwise.
QString CorrectedBlockNote(const PlateReading& plate);
// Where the user sees every block of a file: the preview in the program, `plate FILE` on the command line.
QString BlockListHint(const QString& fileName);

// A place in a file: "line 7, cell 3" in a text file, "cell C7" in a workbook; without a cell, the line or row.
QString PlaceText(int line, int cell, bool workbook);
