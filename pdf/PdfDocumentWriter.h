#pragma once

#include "pdf/TrueTypeSubset.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

class QGradient;

// Assembles a PDF file from pages whose content streams the caller writes, and the resources they name: fonts,
// images, shadings and transparency states. Fonts are embedded as TrueType programs holding the glyphs the pages
// use; each glyph is paired with the character it was drawn for, so copying or searching the PDF gives back the text
// as it was printed, also where a font draws two characters with one glyph.
class PdfDocumentWriter
{
public:
    // `pagePoints` is the size of every page in points.
    explicit PdfDocumentWriter(const QSizeF& pagePoints);
    ~PdfDocumentWriter();
    PdfDocumentWriter(const PdfDocumentWriter&) = delete;
    PdfDocumentWriter& operator=(const PdfDocumentWriter&) = delete;

    void SetTitle(const QString& title) { m_title = title; }
    void SetCreator(const QString& creator) { m_creator = creator; }
    void SetXmpMetadata(const QByteArray& xmp) { m_xmp = xmp; }

    // The embedded font of the face of `font` (any size; `faceKey` as PdfGlyphStore names the face), added on first
    // use: an index for Glyph() and FontName().
    int Font(const QString& faceKey, const QRawFont& font);
    QByteArray FontName(int font) const;

    // Where a glyph is to be shown in its font: the two-byte code and the width the document records for it.
    struct GlyphCode
    {
        int code = 0;
        int width = 0; // in thousandths of the font size
    };
    // The code for glyph `glyph` of embedded font `font` standing for the character `character`.
    GlyphCode Glyph(int font, quint32 glyph, char32_t character);
    // The same for a glyph of a shaped text standing for the characters `text` (a cluster: several characters, or
    // none for the further glyphs of a cluster whose first glyph stands for it).
    GlyphCode Glyph(int font, quint32 glyph, const QString& text);

    QByteArray ImageName(const QImage& image);
    // An axial shading for a linear gradient, in the coordinates the gradient is given in.
    QByteArray ShadingName(const QGradient& gradient);
    // A transparency state; alphas from 0 to 255.
    QByteArray AlphaStateName(int fillAlpha, int strokeAlpha);

    // Adds a page with its (uncompressed) content stream.
    void AddPage(const QByteArray& content);
    // The whole file.
    QByteArray Finish();

private:
    struct EmbeddedFont;

    int NewObject();
    void SetObject(int number, const QByteArray& body);
    int AddObject(const QByteArray& body);
    int AddStream(const QByteArray& dictionary, const QByteArray& data, bool compress);
    int AddDeflatedStream(const QByteArray& dictionary, const QByteArray& deflated);
    void WriteFont(EmbeddedFont& font);

    QSizeF m_pagePoints;
    QString m_title;
    QString m_creator;
    QByteArray m_xmp;
    QVector<QByteArray> m_objects; // bodies by object number - 1
    QVector<int> m_pages;
    QVector<std::shared_ptr<EmbeddedFont>> m_fonts;
    QHash<QString, int> m_fontByFace;
    QHash<QByteArray, QByteArray> m_resources[4]; // fonts, images, shadings, states: name -> reference
    QHash<qint64, QByteArray> m_imageByKey;
    QHash<int, QByteArray> m_stateByAlphas;
};

// A number as PDF content writes it: at most `decimals` decimals, no trailing zeros, no exponent.
void AppendPdfNumber(QByteArray& out, double value, int decimals = 3);
