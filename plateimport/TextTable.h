#pragma once

#include "plateimport/PlateCell.h"

#include <QStringView>
#include <QVector>

#include <functional>

// How the cells of a line are separated in a text export.
enum class CellDelimiter { Tab, Semicolon, Comma, Blanks };

// Splits one line into cells, at most maxCells; true when the line held more. With Tab, Semicolon and Comma every
// delimiter separates one cell, and a cell that begins with a double quote runs to the matching quote (the cell is
// the text between the quotes, a doubled quote inside left as it stands), so "0,123" stays one cell in a
// comma-separated file. With Blanks, runs of spaces and TABs separate cells and quotes have no meaning. Cells keep
// their blanks; readers trim them.
bool SplitLine(QStringView line, CellDelimiter delimiter, int maxCells, QVector<QStringView>& cells);

// Calls use for each line of the text (LF, CR LF or a lone CR end a line) with its 1-based number and its cells.
using LineUse = std::function<void(int number, const QVector<QStringView>& cells, bool cut)>;
void ForEachLine(QStringView text, CellDelimiter delimiter, int maxCells, const LineUse& use);

// How a text export is written, judged from the whole text in one pass without keeping any cell: the delimiter under
// which the lines that hold two or more readings or well names hold the most of them (TAB first, then semicolon and
// comma when several do equally well; blanks only with twice as many), and a decimal comma when more of its cells
// read as numbers with a decimal comma ("0,123") than with a decimal point.
struct TextLayout
{
    CellDelimiter delimiter = CellDelimiter::Tab;
    DecimalMark decimalMark = DecimalMark::Point;
};
TextLayout DetectTextLayout(QStringView text);
