#pragma once

#include <QString>

// What a spreadsheet cell of an export holds: a text, a number, or a judgment sign.
enum class CellKind { Text, Number, Judgment };

// Whether a spreadsheet would take the text as a formula or a command: it starts with "=", "+", "-", "@", TAB or CR,
// or with their fullwidth forms "＝＋－＠" (which spreadsheets fold to the plain ones), after any blanks; or it
// starts with an invisible formatting character such as the right-to-left override, which can hide how it starts.
bool RunsAsFormula(const QString& text);

// The text every export (CSV and .xlsx alike) writes into a cell: a text that would run as a formula gets a leading
// single quote, so it shows as typed and never runs. A number in a number column and the judgment signs "+" and "-"
// stay as they are. The one place that decides this for every file the program writes for spreadsheets.
QString SpreadsheetCellText(const QString& text, CellKind kind = CellKind::Text);
