#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <functional>
#include <memory>

struct zip;

// An .xlsx workbook held in memory: the zip container through libzip, the XML parts streamed through
// QXmlStreamReader as they are inflated, so no part is ever held whole. Only what a plate needs is read: sheet
// names, and a sheet's cells as texts (shared and inline strings, numbers as written in the file, cached formula
// results, booleans and error texts). A part that inflates beyond kMaxPartSize, more shared text than a reader export
// can hold, and XML nested deeper than any workbook is are refused rather than read.
class XlsxWorkbook final
{
public:
    static constexpr qint64 kMaxPartSize = 32 * 1024 * 1024;

    enum class Status { Opened, NotZip, NotWorkbook, TooLarge };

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

    // Hands the rows of sheet `index` to use, top to bottom: each row's 1-based number and its cells (the view at
    // index i is column i; columns beyond maxCells are left out and the row counts as cut). Rows the sheet leaves
    // out are not handed over. The views stay valid while kKeptRows more rows are handed over.
    static constexpr int kKeptRows = 9;
    using RowUse = std::function<void(int row, const QVector<QStringView>& cells, bool cut)>;
    enum class SheetStatus { Read, NotReadable, TooLarge };
    SheetStatus ReadSheet(int index, int maxCells, const RowUse& use) const;

private:
    struct ZipCloser
    {
        void operator()(zip* archive) const;
    };
    class PartReader;

    Status ReadSheetList();
    Status ReadSharedStrings();
    QStringView SharedString(int index) const;

    QByteArray m_bytes;
    std::unique_ptr<zip, ZipCloser> m_archive;
    QStringList m_sheetNames;
    QStringList m_sheetParts;
    // All shared strings in one text, each from its offset to the next one's.
    QString m_sharedText;
    QVector<qsizetype> m_sharedStarts;
};
