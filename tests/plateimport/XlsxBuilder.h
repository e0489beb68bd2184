#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Builds small .xlsx workbooks with libzip, the way spreadsheet programs lay them out: a workbook part with its
// relations, one part per sheet, and shared strings for text cells. Numbers are written as numeric cells.
class XlsxBuilder final
{
public:
    // Adds a sheet; each row is a list of cell texts (an empty text leaves the cell out). Texts that read as numbers
    // become numeric cells, the others shared strings, or inline strings when inlineStrings is set.
    void AddSheet(const QString& name, const QVector<QStringList>& rows, bool inlineStrings = false);
    // The workbook's bytes; empty when libzip failed.
    QByteArray Build() const;

private:
    struct Sheet
    {
        QString name;
        QVector<QStringList> rows;
        bool inlineStrings = false;
    };
    QVector<Sheet> m_sheets;
};

// A zip container holding the given entries (name, content), for files that are zips but not workbooks.
QByteArray BuildZip(const QVector<QPair<QString, QByteArray>>& entries);
