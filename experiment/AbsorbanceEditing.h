#pragma once

#include "experiment/AbsorbanceReading.h"
#include "experiment/WellRange.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class ExperimentRecord;

// The absorbance grid's rules, free of any window: reading and writing values, the clipboard formats, the key
// filter and the Enter walk. Values are always written with "." as the decimal point.

// The text a well holds when the reader's export file says it has no reading for it (a missed or failed read):
// "ERROR". Like the saturation mark it is never read as a number.
QString NoReadingMark();
bool IsNoReadingMark(const QString& text);

// The text of an absorbance as the grid keeps it: the value with four decimals ("0.0000" pattern). A value written
// with a decimal comma ("0,512") reads as with a point; the saturation and no-reading marks stay as they are; an
// empty text or one that is not a number gives "0.0000".
QString NormalizeAbsorbance(const QString& text);

// A value typed into a cell, read as pasting reads it (a lone decimal comma counts as the point): its "0.0000" form,
// "0.0000" for an empty text, nothing for a text that is not a number ("1.2.3"), which must not replace the well's
// value.
std::optional<QString> ReadTypedAbsorbance(const QString& text);

// Absorbance readers measure from about -0.5 to 10; a value outside that range is kept but is most likely a typing
// slip (a decimal point too few). False for texts that are not numbers.
bool IsOutsideReaderRange(const QString& text);
constexpr double kLowestReading = -0.5;
constexpr double kHighestReading = 10.0;

// Normalises all 96 wells in plate order (column by column); only wells whose text differs are written.
void NormalizeAllAbsorbances(ExperimentRecord& record);

// Every well of the range becomes "0.0000", column by column. Marks the record changed.
void ClearAbsorbances(ExperimentRecord& record, const WellRange& range);

// The clipboard text of a range: per row, from top to bottom, the cell texts separated by TAB, each row followed by
// CR LF (also the last).
QString CopyAbsorbances(const ExperimentRecord& record, const WellRange& range);

// Splits clipboard text into rows of cell texts. Rows end at CR or LF (CR LF once); a blank (space or another
// control character) between two values also starts a new row, and runs of blanks around values are skipped. Cells
// are separated by TAB: each TAB separates exactly one cell, so two TABs in a row leave an empty cell between them,
// and a minus sign stays part of its value. A separator that is the very last character adds an empty item; an item
// that begins with a double quote runs to the matching closing quote ("" inside stands for ").
QVector<QStringList> SplitPasteText(const QString& text);

// Writes the split text into the wells from (range.left, range.top) on, each value normalised; cells that fall
// beyond column 12 or row H are skipped. Returns the new selection: from the top-left well to the target of the last
// cell processed, limited to the plate; nothing when the text holds no cell at all (then nothing changes). Marks the
// record changed when anything was pasted.
std::optional<WellRange> PasteAbsorbances(ExperimentRecord& record, const WellRange& range, const QString& text);

// What a typed character does in the absorbance grid.
enum class AbsorbanceKey {
    Discard, // dropped: letters, space, "+", every character not listed below
    Copy,    // Ctrl+C (code 3)
    Paste,   // Ctrl+V (code 22)
    Escape,  // code 27
    Clear,   // Backspace (code 8)
    Enter,   // code 13
    Value,   // ".", "," (a decimal comma) or a digit: goes into the cell
    Sign,    // "-": goes into the cell only as its first character
};

// Classifies one typed character. The ideographic full stop "。" and the full-width comma "，" of Chinese input
// methods are turned into "." and "," first (ch is changed in place).
AbsorbanceKey ClassifyAbsorbanceKey(QChar& ch);

// The well that becomes current when Enter is pressed: one well further in plate order (A1, B1, ..., H1, A2, ...,
// H12, then A1 again), counted from the selection's top row in the current column. Returns {row, col}.
std::pair<int, int> NextWellOnEnter(const WellRange& selection, int currentCol);

// True for the characters the sample count and replicate fields accept: digits and Backspace.
bool IsCountKey(QChar ch);
