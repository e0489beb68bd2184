/*
 * Builds a minimal .xlsx in memory for the import tests. AddSheet only records each sheet; Build
 * then writes the workbook part, its relations, one worksheet part per sheet and the shared-string
 * table, and hands all entries to BuildZip. BuildZip writes them into a libzip archive in a
 * temporary folder and returns the file's bytes. Any libzip failure gives an empty QByteArray.
 */
#include "XlsxBuilder.h"

#include "base/NumberFormat.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// QString::toHtmlEscaped replaces &, <, > and the double quote, so one helper serves for both XML
// text and the name attribute.
QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Turns a zero-based column index into spreadsheet letters, counting with base 26 and no zero
// digit: col 0 gives n=1 and "A", col 25 gives "Z", col 26 gives n=27, first 'A' from 26%26, then
// n=1 gives another 'A', so "AA"; col 27 gives "AB".
QString ColumnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace

// Nothing is encoded here, so sheets keep the order they were added in, and Build gives sheet s
// the sheetId and relation id s+1.
void XlsxBuilder::AddSheet(const QString& name, const QVector<QStringList>& rows, bool inlineStrings)
{
    m_sheets.append({name, rows, inlineStrings});
}

// The shared-string list spans all sheets, so equal texts on different sheets share one index.
// Worksheet entries are appended in the loop, and the workbook, relations and strings parts only
// after it, once every sheet has been seen.
QByteArray XlsxBuilder::Build() const
{
    QStringList shared;
    QVector<QPair<QString, QByteArray>> entries;
    QString workbook =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>");
    QString rels =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (int s = 0; s < m_sheets.size(); ++s) {
        const Sheet& sheet = m_sheets[s];
        // Parts are numbered backwards so that a reader that guesses part names instead of following the
        // relations reads the wrong sheet.
        const int part = static_cast<int>(m_sheets.size()) - s;
        workbook +=
            QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(Escaped(sheet.name)).arg(s + 1);
        // Relation rId(s+1) points at the backward part number. With two sheets, the first is rId1
        // pointing at sheet2.xml and the second is rId2 pointing at sheet1.xml.
        rels += QStringLiteral("<Relationship Id=\"rId%1\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet%2.xml\"/>")
                    .arg(s + 1)
                    .arg(part);
        QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
        for (int r = 0; r < sheet.rows.size(); ++r) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const QString& text = sheet.rows[r][c];
                // An empty text writes no <c> element, so the reader sees a gap, but the <row>
                // element is still written even when every cell in it is empty.
                if (text.isEmpty())
                    continue;
                const QString ref = ColumnName(c) + QString::number(r + 1);
                bool number = false;
                // Only the flag set by ParseDecimal is used. A numeric cell keeps the text exactly
                // as given, so "2" is stored as <v>2</v> and is not reformatted.
                ParseDecimal(text, &number);
                if (number) {
                    xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, text);
                } else if (sheet.inlineStrings) {
                    xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, Escaped(text));
                } else {
                    // The first use of a text appends it to the list, and later uses reuse its
                    // position. That position is the index of its <si> in sharedStrings.xml, which
                    // is written afterwards in the same order.
                    qsizetype index = shared.indexOf(text);
                    if (index < 0) {
                        index = shared.size();
                        shared << text;
                    }
                    xml += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(index);
                }
            }
            xml += QStringLiteral("</row>");
        }
        xml += QStringLiteral("</sheetData></worksheet>");
        // The entry name uses the same backward number as the relation target; the target is
        // resolved from the xl/ folder of the workbook part, so it lands on
        // xl/worksheets/sheetN.xml.
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(part), xml.toUtf8()});
    }
    workbook += QStringLiteral("</sheets></workbook>");
    rels += QStringLiteral("</Relationships>");
    QString strings = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString& text : shared)
        strings += QStringLiteral("<si><t>%1</t></si>").arg(Escaped(text));
    strings += QStringLiteral("</sst>");
    // The content-types part is an empty Types element. sharedStrings.xml is added even when no
    // cell used it, and then it holds an empty <sst>.
    entries.append({QStringLiteral("[Content_Types].xml"),
                    QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                               "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")});
    entries.append({QStringLiteral("xl/workbook.xml"), workbook.toUtf8()});
    entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()});
    entries.append({QStringLiteral("xl/sharedStrings.xml"), strings.toUtf8()});
    return BuildZip(entries);
}

// libzip builds archives by path, so the zip is written inside a QTemporaryDir and read back. The
// folder is removed when dir goes out of scope at return, after readAll has taken the bytes.
QByteArray BuildZip(const QVector<QPair<QString, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("book.zip")).toLocal8Bit();
    int error = 0;
    // ZIP_TRUNCATE together with ZIP_CREATE starts an empty archive whether or not the file
    // already exists.
    zip* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return QByteArray();
    for (const auto& entry : entries) {
        // libzip reads the buffers when the archive is closed; entries outlives that.
        zip_source_t* source =
            zip_source_buffer(archive, entry.second.constData(), static_cast<zip_uint64_t>(entry.second.size()), 0);
        // If zip_file_add fails, libzip has not taken ownership of the source, so it is freed
        // here; zip_discard then drops the archive without writing it.
        if (!source || zip_file_add(archive, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return QByteArray();
        }
    }
    // A failed zip_close leaves the archive open, so it still has to be released with zip_discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return QByteArray();
    }
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
