#include "plateimport/XlsxWorkbook.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// A reader export is a few kilobytes; these bounds keep a hostile file from taking the memory of the machine.
constexpr zip_uint64_t kMaxEntrySize = 32 * 1024 * 1024;
constexpr int kMaxRows = 10000;
constexpr int kMaxColumns = 256;

// "AB12" gives column 27 (zero-based); -1 when the reference has no column letters.
int ColumnOf(QStringView reference)
{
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

// The text of a string item (<si> or <is>): its <t> elements, phonetic runs left out. The reader stands on the start
// element and ends on its end element.
QString ReadStringItem(QXmlStreamReader& xml)
{
    QString text;
    const QString endName = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

QString ResolvePart(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

void XlsxWorkbook::ZipCloser::operator()(zip* archive) const
{
    zip_discard(archive);
}

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::LooksLikeZip(const QByteArray& bytes)
{
    return bytes.startsWith("PK\x03\x04");
}

XlsxWorkbook::Status XlsxWorkbook::Open(const QByteArray& bytes)
{
    m_archive.reset();
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_sharedStrings.clear();
    m_bytes = bytes;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), static_cast<zip_uint64_t>(m_bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Status::NotZip;
    }
    zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return Status::NotZip;
    }
    m_archive.reset(archive);
    if (!ReadSheetList() || !ReadSharedStrings())
        return Status::NotWorkbook;
    return Status::Opened;
}

bool XlsxWorkbook::ReadEntry(const QString& name, QByteArray& data) const
{
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_archive.get(), utf8.constData(), 0);
    if (index < 0)
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxEntrySize)
        return false;
    zip_file_t* file = zip_fopen_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return false;
    data.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    return read >= 0 && static_cast<zip_uint64_t>(read) == stat.size;
}

bool XlsxWorkbook::ReadSheetList()
{
    QByteArray rels;
    QHash<QString, QString> targets;
    if (ReadEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const auto attributes = xml.attributes();
                targets.insert(attributes.value(QLatin1String("Id")).toString(),
                               attributes.value(QLatin1String("Target")).toString());
            }
        }
    }
    QByteArray workbook;
    if (!ReadEntry(QStringLiteral("xl/workbook.xml"), workbook))
        return false;
    QXmlStreamReader xml(workbook);
    int number = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        ++number;
        QString relation;
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                relation = attribute.value().toString();
        const QString target = targets.value(relation);
        m_sheetNames << xml.attributes().value(QLatin1String("name")).toString();
        // Without the relations part, sheets are numbered as every spreadsheet program writes them.
        m_sheetParts << (target.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)
                                          : ResolvePart(target));
    }
    return !xml.hasError() && !m_sheetNames.isEmpty();
}

bool XlsxWorkbook::ReadSharedStrings()
{
    QByteArray data;
    if (!ReadEntry(QStringLiteral("xl/sharedStrings.xml"), data))
        return true; // a workbook of numbers only has none
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            m_sharedStrings << ReadStringItem(xml);
    }
    return !xml.hasError();
}

bool XlsxWorkbook::ReadSheet(int index, CellTable& table) const
{
    table.clear();
    QByteArray data;
    if (index < 0 || index >= m_sheetParts.size() || !ReadEntry(m_sheetParts[index], data))
        return false;
    QXmlStreamReader xml(data);
    int rowIndex = -1;
    int column = -1;
    QString type;
    QString value;
    bool inCell = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"row") {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                rowIndex = ok && r >= 1 ? r - 1 : rowIndex + 1;
                column = -1;
            } else if (name == u"c") {
                const int c = ColumnOf(xml.attributes().value(QLatin1String("r")));
                column = c >= 0 ? c : column + 1;
                type = xml.attributes().value(QLatin1String("t")).toString();
                value.clear();
                inCell = true;
            } else if (inCell && name == u"v") {
                value = xml.readElementText();
            } else if (inCell && name == u"is") {
                value = ReadStringItem(xml);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"c" && inCell) {
            inCell = false;
            if (rowIndex < 0 || rowIndex >= kMaxRows || column < 0 || column >= kMaxColumns)
                continue;
            if (type == u"s") {
                bool ok = false;
                const int shared = value.toInt(&ok);
                value = ok && shared >= 0 && shared < m_sharedStrings.size() ? m_sharedStrings[shared] : QString();
            }
            if (table.size() <= rowIndex)
                table.resize(rowIndex + 1);
            QStringList& row = table[rowIndex];
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
    }
    return !xml.hasError();
}
