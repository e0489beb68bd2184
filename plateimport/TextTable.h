#pragma once

#include "plateimport/CellTable.h"

#include <QString>

// How the cells of a line are separated in a text export.
enum class CellDelimiter { Tab, Semicolon, Comma, Blanks };

// Splits text into lines (LF, CR LF or a lone CR end a line) and each line into cells. With Tab, Semicolon and
// Comma every delimiter separates one cell, and a cell that begins with a double quote runs to the matching quote
// ("" inside stands for "), so "0,123" stays one cell in a comma-separated file. With Blanks, runs of spaces and
// TABs separate cells and quotes have no meaning. Cells keep their blanks; readers trim them.
CellTable SplitText(const QString& text, CellDelimiter delimiter);
