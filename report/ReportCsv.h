#pragma once

#include <QByteArray>
#include <QString>

class ExperimentRecord;
struct CalculationResult;
struct ResultRow;

// The result rows for lab information systems and spreadsheets: UTF-8 with a byte-order mark, CRLF line ends,
// RFC 4180 quoting, a header row in the current language, then one line per result row with order ID, product
// code, kit name, kit lot, test date (yyyy-MM-dd) and the six result columns; a kit with titer settings adds the
// titer after the calculated value ("-" for a sample without one), and the standard-curve method the concentration
// columns after those (see ConcentrationCsvCells).
//
// A text that a spreadsheet would run as a formula (starting with "=", "+", "-", "@", TAB or CR) gets a leading
// single quote; numbers and the judgment signs "+" and "-" are written as they are.
QByteArray ResultRowsCsv(const ExperimentRecord& record, const CalculationResult& result);

// The header row of those columns in the current language, ended by CRLF; with the titer and the concentration
// columns on request.
QString ResultRowsCsvHeadLine(bool withTiters = false, bool withConcentrations = false);

// The standard-curve method's columns: concentration (four significant digits, the dilution applied), its unit, the
// range flag ("<LLOQ", ">ULOQ") and the dilution factor; empty cells for control rows. Heads in the current language.
QStringList ConcentrationCsvHeads();
QStringList ConcentrationCsvCells(const ResultRow& row, const QString& unit);

// Writes ResultRowsCsv to path. Returns false and sets error when the file cannot be written.
bool ExportCsv(const ExperimentRecord& record, const CalculationResult& result, const QString& path,
               QString* error = nullptr);
