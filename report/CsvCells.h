#pragma once

#include <QString>
#include <QStringList>

// The cells of the CSV files this program writes: RFC 4180 quoting, and a leading single quote on a text that a
// spreadsheet would run as a formula (starting with "=", "+", "-", "@", TAB or CR). Numbers and the judgment signs
// "+" and "-" are written as they are.
enum class CsvColumn { Text, Number, Judgment };

QString CsvCell(const QString& text, CsvColumn column = CsvColumn::Text);
// One line of cells already made by CsvCell, ended by CRLF.
QString CsvLine(const QStringList& cells);
// The bytes of a CSV document: UTF-8 with a byte-order mark, so spreadsheets read Chinese texts right.
QByteArray CsvBytes(const QString& text);
