#pragma once

#include "plateimport/CellTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct zip;

// An .xlsx workbook held in memory: the zip container through libzip, the sheet XML through QXmlStreamReader.
// Only what a plate needs is read: sheet names, and a sheet's cells as texts (shared and inline strings, numbers as
// written in the file, cached formula results, booleans and error texts). Entries larger than a reader export can
// be are refused rather than inflated.
class XlsxWorkbook final
{
public:
    enum class Status { Opened, NotZip, NotWorkbook };

    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // True when the bytes begin like a zip container (any .xlsx does).
    static bool LooksLikeZip(const QByteArray& bytes);

    // Reads the workbook's sheet list and shared strings. The bytes are copied.
    Status Open(const QByteArray& bytes);

    // Sheet names in workbook order.
    const QStringList& SheetNames() const { return m_sheetNames; }

    // The cells of sheet `index`; false when the sheet's part is missing, too large or not well-formed XML.
    bool ReadSheet(int index, CellTable& table) const;

private:
    struct ZipCloser
    {
        void operator()(zip* archive) const;
    };

    bool ReadEntry(const QString& name, QByteArray& data) const;
    bool ReadSheetList();
    bool ReadSharedStrings();

    QByteArray m_bytes;
    std::unique_ptr<zip, ZipCloser> m_archive;
    QStringList m_sheetNames;
    QStringList m_sheetParts;
    QStringList m_sharedStrings;
};
