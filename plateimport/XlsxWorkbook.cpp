/*
 * Reads an .xlsx workbook held in memory. Open keeps the bytes and opens them as a zip archive
 * through libzip. It then maps each sheet name to its part from the relations and workbook parts,
 * and gathers the shared strings into one text with start offsets. ReadSheet streams one worksheet
 * part and hands its rows to a callback, resolving shared strings on the way. Every part is read
 * through PartReader, which inflates 64 KiB at a time into a QXmlStreamReader and stops on a size,
 * depth or parse failure. m_bytes is declared before m_archive, so it is destroyed after the
 * archive that reads from it.
 */
#include "plateimport/XlsxWorkbook.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// A reader export's workbook nests a handful of elements; this bounds what a hostile one can make the parser keep.
constexpr int kMaxDepth = 64;
// Shared strings of a reader export are a few kilobytes, a few hundred of them.
constexpr qsizetype kMaxSharedText = 4 * 1024 * 1024;
constexpr qsizetype kMaxSharedStrings = 100000;
// No cell of a plate is longer; longer texts are cut.
constexpr qsizetype kMaxCellText = 1024;
// The amount inflated per read; the total is checked against kMaxPartSize after each one.
constexpr int kChunkSize = 64 * 1024;

// "AB12" gives column 27 (zero-based); -1 when the reference has no column letters.
int ColumnOf(QStringView reference)
{
    // Letters are read as a base-26 number with A as 1, and reading stops at the first non-letter.
    // For "AB12": A gives 1, B gives 1*26+2 = 28, and 28-1 = 27. Lowercase letters count too. A
    // fourth letter gives -1.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// A relation target is relative to xl/ unless it starts with '/', which is the archive root:
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet2.xml"
// becomes "xl/worksheets/sheet2.xml".
QString ResolvePart(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// Appends only up to limit characters in total, and nothing once the limit is reached. With a
// limit of 1024, text of 1000 and 50 more, 24 are appended.
void AppendCut(QString& text, QStringView more, qsizetype limit)
{
    if (text.size() < limit)
        text += more.left(limit - text.size());
}

} // namespace

// One part of the workbook as a stream of XML tokens, inflated a chunk at a time.
class XlsxWorkbook::PartReader final
{
public:
    // Missing: no such part. NotReadable: opening, inflating or parsing failed. TooLarge: the
    // declared or inflated size passed kMaxPartSize.
    enum class Result { Ok, Missing, NotReadable, TooLarge };

    // The part is located by its exact name. A declared size over the limit is refused before
    // anything is inflated. If the size cannot be read, the part is opened anyway and Feed counts
    // what is inflated.
    PartReader(zip* archive, const QString& name)
    {
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(archive, utf8.constData(), 0);
        if (index < 0) {
            m_result = Result::Missing;
            return;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > static_cast<zip_uint64_t>(kMaxPartSize)) {
            m_result = Result::TooLarge;
            return;
        }
        m_file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (!m_file)
            m_result = Result::NotReadable;
    }

    // Closes only the part's entry; the archive stays with the workbook.
    ~PartReader()
    {
        if (m_file)
            zip_fclose(m_file);
    }

    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    Result result() const { return m_result; }
    QXmlStreamReader& Xml() { return m_xml; }

    // The next token; NoToken at the end of the part or when reading stopped (see result()).
    QXmlStreamReader::TokenType Next()
    {
        // The parser reports PrematureEndOfDocumentError whenever it runs out of data; Feed then
        // adds a chunk and parsing resumes. When Feed has nothing more to give, the part counts as
        // complete only if the root element has closed (m_ended). Any other parse error, or data
        // that ends with the root still open, makes the part NotReadable. A TooLarge or
        // NotReadable already set by Feed is kept.
        while (m_file && m_result == Result::Ok) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && Feed())
                    continue;
                if (m_result == Result::Ok &&
                    (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || !m_ended))
                    m_result = Result::NotReadable;
                break;
            }
            // Depth is counted on every start element; passing kMaxDepth stops reading as
            // NotReadable.
            if (token == QXmlStreamReader::StartElement && ++m_depth > kMaxDepth) {
                m_result = Result::NotReadable;
                break;
            }
            // Depth back to 0 means the root element closed, so an end of data after this point is
            // a complete part.
            if (token == QXmlStreamReader::EndElement && --m_depth == 0)
                m_ended = true;
            // EndDocument ends reading like the end of the part: NoToken with the result still Ok.
            if (token == QXmlStreamReader::EndDocument)
                break;
            return token;
        }
        return QXmlStreamReader::NoToken;
    }

private:
    // Returns false at the end of the entry, on a read error, or when the inflated total passes
    // the limit; it returns true only after data has been added.
    bool Feed()
    {
        QByteArray chunk(kChunkSize, Qt::Uninitialized);
        const zip_int64_t read = zip_fread(m_file, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
        if (read < 0) {
            m_result = Result::NotReadable;
            return false;
        }
        if (read == 0)
            return false;
        // The size in the zip directory may lie (a zip bomb): what is inflated counts.
        m_total += read;
        if (m_total > kMaxPartSize) {
            m_result = Result::TooLarge;
            return false;
        }
        // The chunk is cut to what was actually inflated before the parser gets it.
        chunk.resize(static_cast<qsizetype>(read));
        m_xml.addData(chunk);
        return true;
    }

    zip_file_t* m_file = nullptr;
    QXmlStreamReader m_xml;
    Result m_result = Result::Ok;
    qint64 m_total = 0;
    int m_depth = 0;
    bool m_ended = false;
};

// The archive was opened read-only, so discarding it only closes and frees it.
void XlsxWorkbook::ZipCloser::operator()(zip* archive) const
{
    zip_discard(archive);
}

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

// Checks for the zip local-file-header signature.
bool XlsxWorkbook::LooksLikeZip(const QByteArray& bytes)
{
    return bytes.startsWith("PK\x03\x04");
}

// Every result of a previous Open is dropped first, so a failed Open leaves nothing from an
// earlier workbook.
XlsxWorkbook::Status XlsxWorkbook::Open(const QByteArray& bytes)
{
    // The old archive reads from the old m_bytes, so it is closed before m_bytes is replaced.
    m_archive.reset();
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_sharedText.clear();
    m_sharedStarts.clear();
    m_bytes = bytes;

    zip_error_t error;
    zip_error_init(&error);
    // libzip reads straight from m_bytes, which must stay unchanged while the archive is open;
    // flag 0 means libzip never frees that buffer.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), static_cast<zip_uint64_t>(m_bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Status::NotZip;
    }
    zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // On failure the source still belongs to the caller; on success at 426 the archive takes
        // it over and frees it when discarded.
        zip_source_free(source);
        return Status::NotZip;
    }
    m_archive.reset(archive);
    // Shared strings are read only when the sheet list is good; TooLarge or NotWorkbook from the
    // sheet list is returned as it is. The archive stays set in either case.
    const Status sheets = ReadSheetList();
    return sheets == Status::Opened ? ReadSharedStrings() : sheets;
}

XlsxWorkbook::Status XlsxWorkbook::ReadSheetList()
{
    QHash<QString, QString> targets;
    {
        // Relationship Id to Target. A missing or unreadable relations part leaves the map empty;
        // only TooLarge stops the open.
        PartReader rels(m_archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
        while (rels.Next() != QXmlStreamReader::NoToken) {
            QXmlStreamReader& xml = rels.Xml();
            if (xml.tokenType() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const auto attributes = xml.attributes();
                targets.insert(attributes.value(QLatin1String("Id")).toString(),
                               attributes.value(QLatin1String("Target")).toString());
            }
        }
        // The block ends here, so the relations part is closed before the workbook part is opened.
        if (rels.result() == PartReader::Result::TooLarge)
            return Status::TooLarge;
    }
    PartReader workbook(m_archive.get(), QStringLiteral("xl/workbook.xml"));
    int number = 0;
    while (workbook.Next() != QXmlStreamReader::NoToken) {
        QXmlStreamReader& xml = workbook.Xml();
        if (xml.tokenType() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        ++number;
        QString relation;
        // The relation is the attribute named "id" in any namespace, such as r:id; sheetId and an
        // "id" without a namespace are ignored.
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                relation = attribute.value().toString();
        // An unknown or absent relation gives an empty target, and the sheet falls back to its
        // position: the third sheet reads xl/worksheets/sheet3.xml.
        const QString target = targets.value(relation);
        m_sheetNames << xml.attributes().value(QLatin1String("name")).toString();
        // Without the relations part, sheets are numbered as every spreadsheet program writes them.
        m_sheetParts << (target.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)
                                          : ResolvePart(target));
    }
    if (workbook.result() == PartReader::Result::TooLarge)
        return Status::TooLarge;
    // A workbook part that is missing, unreadable, or lists no sheet makes the bytes not a
    // workbook.
    return workbook.result() == PartReader::Result::Ok && !m_sheetNames.isEmpty() ? Status::Opened
                                                                                  : Status::NotWorkbook;
}

// Each si element starts a string at the current length of m_sharedText, and the text of its t
// elements is appended, so several rich-text runs join into one string. For "ab" then "c" the text
// is "abc" and the starts are 0 and 2.
XlsxWorkbook::Status XlsxWorkbook::ReadSharedStrings()
{
    PartReader part(m_archive.get(), QStringLiteral("xl/sharedStrings.xml"));
    if (part.result() == PartReader::Result::Missing)
        return Status::Opened; // a workbook of numbers only has none
    // Nesting depth of phonetic runs; t elements inside rPh are not part of the string.
    int phonetic = 0;
    bool inText = false;
    while (part.Next() != QXmlStreamReader::NoToken) {
        QXmlStreamReader& xml = part.Xml();
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"si") {
                // Checked before adding, so at most kMaxSharedStrings starts are ever kept.
                if (m_sharedStarts.size() >= kMaxSharedStrings)
                    return Status::TooLarge;
                m_sharedStarts << m_sharedText.size();
            } else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t")
                inText = phonetic == 0;
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == u"t")
                inText = false;
            break;
        case QXmlStreamReader::Characters:
            // Text before the first si has no string to belong to and is dropped.
            if (inText && !m_sharedStarts.isEmpty()) {
                // Checked before appending, so m_sharedText never grows past kMaxSharedText.
                if (m_sharedText.size() + xml.text().size() > kMaxSharedText)
                    return Status::TooLarge;
                m_sharedText += xml.text();
            }
            break;
        default:
            break;
        }
    }
    // A part that is present but unreadable makes the whole workbook NotWorkbook; a missing part
    // was accepted before the loop.
    switch (part.result()) {
    case PartReader::Result::Ok:
        return Status::Opened;
    case PartReader::Result::TooLarge:
        return Status::TooLarge;
    default:
        break;
    }
    return Status::NotWorkbook;
}

// An index out of range gives an empty view. The view points into m_sharedText and lasts until the
// next Open.
QStringView XlsxWorkbook::SharedString(int index) const
{
    if (index < 0 || index >= m_sharedStarts.size())
        return {};
    const qsizetype begin = m_sharedStarts[index];
    // A string ends where the next one starts; the last one ends with the text. With starts 0 and
    // 2 in "abc", index 1 gives "c".
    const qsizetype end = index + 1 < m_sharedStarts.size() ? m_sharedStarts[index + 1] : m_sharedText.size();
    return QStringView(m_sharedText).mid(begin, end - begin);
}

// A bad index or a missing part gives NotReadable before any row is handed over. A later failure
// still returns an error after some rows have been handed over.
XlsxWorkbook::SheetStatus XlsxWorkbook::ReadSheet(int index, int maxCells, const RowUse& use) const
{
    if (index < 0 || index >= m_sheetParts.size())
        return SheetStatus::NotReadable;
    PartReader part(m_archive.get(), m_sheetParts[index]);
    if (part.result() == PartReader::Result::Missing)
        return SheetStatus::NotReadable;

    // Rows are kept in a ring so the views handed over stay valid for the rows after them.
    std::vector<QVector<QString>> ring(kKeptRows + 1);
    // slot is the ring entry that holds the row being read. It moves on only when a row is handed
    // over, so a row's strings are cleared only when the tenth row after it starts.
    size_t slot = 0;
    QVector<QStringView> views;
    int rowNumber = 0;
    int columns = 0; // cells used in the current row
    bool cut = false;
    bool inRow = false;
    int column = -1;
    QString type;
    QString value;
    bool inCell = false;
    bool inValue = false;
    int phonetic = 0;

    // inRow makes sure a row closed by </row> is not handed over again by the next <row> or by the
    // end of the part. A row without cells is handed over with no views.
    const auto flushRow = [&]() {
        if (!inRow)
            return;
        inRow = false;
        QVector<QString>& cells = ring[slot];
        views.resize(0);
        for (int i = 0; i < columns; ++i)
            views.append(QStringView(cells[i]));
        use(rowNumber, views, cut);
        slot = (slot + 1) % ring.size();
    };

    while (part.Next() != QXmlStreamReader::NoToken) {
        QXmlStreamReader& xml = part.Xml();
        const auto token = xml.tokenType();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"row") {
                flushRow();
                bool ok = false;
                // Without a usable r, or with one not above the previous row, the row takes the
                // previous number plus 1: rows r=3 then r=2 become 3 and 4. A jump from 3 to 5
                // means row 4 is never handed over.
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // A row numbered out of order is read where it stands.
                rowNumber = ok && r > rowNumber ? r : rowNumber + 1;
                inRow = true;
                columns = 0;
                cut = false;
                column = -1;
                // Only the strings' contents are cleared; the slot keeps its count, and columns
                // limits the views to this row. A column the row leaves out is an empty string:
                // cells at A and C give views "A", "", "C".
                for (QString& cell : ring[slot])
                    cell.resize(0);
            } else if (name == u"c" && inRow) {
                // A cell without a usable reference follows the previous cell: C5 gives 2, and a
                // next cell without r gives 3.
                const int c = ColumnOf(xml.attributes().value(QLatin1String("r")));
                column = c >= 0 ? c : column + 1;
                // Kept until the cell ends. "s" marks a shared-string index; every other type is
                // taken as the text written in the cell.
                type = xml.attributes().value(QLatin1String("t")).toString();
                value.resize(0);
                inCell = true;
            } else if (inCell && (name == u"v" || name == u"t")) {
                inValue = phonetic == 0;
            } else if (inCell && name == u"rPh") {
                ++phonetic;
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (inValue)
                AppendCut(value, xml.text(), kMaxCellText);
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"v" || name == u"t") {
                inValue = false;
            } else if (name == u"rPh") {
                --phonetic;
            } else if (name == u"c" && inCell) {
                inCell = false;
                // With maxCells 13, column 13 (N) and beyond are dropped and the row is marked
                // cut; continue goes straight to the next token.
                if (column >= maxCells) {
                    cut = true;
                    continue;
                }
                QVector<QString>& cells = ring[slot];
                if (cells.size() <= column)
                    cells.resize(column + 1);
                // The cell's value is an index into the shared strings gathered by Open.
                if (type == u"s") {
                    bool ok = false;
                    cells[column] = SharedString(value.toInt(&ok)).toString();
                } else {
                    cells[column] = value;
                }
                columns = std::max(columns, column + 1);
            } else if (name == u"row") {
                flushRow();
            }
        }
    }
    // Hands over a row the part left open when it ended without </row>.
    flushRow();
    switch (part.result()) {
    case PartReader::Result::Ok:
        return SheetStatus::Read;
    case PartReader::Result::TooLarge:
        return SheetStatus::TooLarge;
    default:
        break;
    }
    return SheetStatus::NotReadable;
}
