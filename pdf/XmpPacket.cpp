/*
 * Builds a PDF's XMP metadata packet. XmlText drops characters XML 1.0 forbids and escapes markup
 * characters in each field; Alternative wraps the title and description in a default-language
 * rdf:Alt, Simple writes keywords and creator tool as plain elements, and XmpPacket joins them in
 * a fixed order inside the packet wrapper.
 */
#include "pdf/XmpPacket.h"

namespace {

// The Char ranges of XML 1.0; surrogate code points, U+FFFE and U+FFFF fall outside all of them.
bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QByteArray Alternative(const char* element, const QString& text)
{
    return QByteArray("<") + element + "><rdf:Alt><rdf:li xml:lang='x-default'>" + XmlText(text).toUtf8() +
           "</rdf:li></rdf:Alt></" + element + ">\n";
}

QByteArray Simple(const char* element, const QString& text)
{
    return QByteArray("<") + element + ">" + XmlText(text).toUtf8() + "</" + element + ">\n";
}

} // namespace

// Walks UTF-16 units and joins each surrogate pair into one code point before filtering: "a<b"
// becomes "a&lt;b", and a high surrogate at the very end is dropped.
QString XmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        } else if (unit.isSurrogate()) {
            continue; // half a character stands for none
        }
        if (!AllowedInXml(c))
            continue;
        switch (c) {
        case U'&':
            out += QLatin1String("&amp;");
            break;
        case U'<':
            out += QLatin1String("&lt;");
            break;
        case U'>':
            out += QLatin1String("&gt;");
            break;
        case U'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// An empty field still yields its element, with empty content.
QByteArray XmpPacket(const XmpFields& fields)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
           " xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n" +
           Alternative("dc:title", fields.title) + Alternative("dc:description", fields.description) +
           Simple("pdf:Keywords", fields.keywords) + Simple("xmp:CreatorTool", fields.creatorTool) +
           "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
}
