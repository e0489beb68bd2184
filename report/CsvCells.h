#pragma once

#include "base/SpreadsheetText.h"

#include <QString>
#include <QStringList>

// The cells of the CSV files this program writes: RFC 4180 quoting of the text SpreadsheetCellText makes (a text
// that a spreadsheet would run as a formula gets a leading single quote; numbers and judgment signs stay as they are).
using CsvColumn = CellKind;

QString CsvCell(const QString& text, CsvColumn column = CsvColumn::Text);
// One line of cells already made by CsvCell, ended by CRLF.
QString CsvLine(const QStringList& cells);
// The bytes of a CSV document: UTF-8 with a byte-order mark, so spreadsheets read Chinese texts right.
QByteArray CsvBytes(const QString& text);
