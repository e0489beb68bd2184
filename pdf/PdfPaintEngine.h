#pragma once

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QTransform>
#include <QVarLengthArray>
#include <QVector>

#include <utility>

class PdfDocumentWriter;

// Paints into the content stream of one PDF page at a time, in device pixels. Texts in scripts drawn one glyph per
// character go into the page as text in embedded fonts, each glyph where the layout put it when the font asks for no
// shaping (QFont::PreferNoShaping, as the report's fonts do; otherwise kerning and ligatures are left out). A
// character the font lacks is taken from the font Qt falls back to for its script (Chinese in a Latin font, as
// Qt Charts' texts are). Other texts (right-to-left and complex scripts, combining marks, characters only other
// fallback fonts have) are shaped as Qt shapes them and go in as text too, each glyph in the font that drew it and
// mapped back to its characters; only what even that cannot place is drawn as outlines.
class PdfPaintEngine final : public QPaintEngine
{
public:
    // `pixelsToPoints` maps device pixels to the page's points; `pageHeightPoints` places the origin at the top.
    PdfPaintEngine(PdfDocumentWriter& writer, double pixelsToPoints, double pageHeightPoints);

    // The content of the page painted so far.
    const QByteArray& Content() const { return m_content; }
    // Empties the page for the next one.
    void StartNextPage();

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    void drawTextItem(const QPointF& position, const QTextItem& item) override;
    Type type() const override { return QPaintEngine::User; }

private:
    void Paint(const QPainterPath& path, bool fill, bool stroke);
    void FillWithGradient(const QPainterPath& path);
    void Stroke(const QPainterPath& path);
    void BeginOperation();
    void AddClip(const QPainterPath& devicePath, Qt::ClipOperation operation);
    void AppendMatrix(const QTransform& matrix);
    void AppendColor(const QColor& color, const char* operatorName);
    void AppendAlpha(int fillAlpha, int strokeAlpha);
    struct TextFont
    {
        QRawFont raw;
        int embedded = -1; // the writer's font; -1: not embedded yet (a fallback font nothing was drawn in)
    };
    struct TextGlyph
    {
        char32_t character = 0;
        quint32 glyph = 0;
        TextFont font;
    };
    struct ShapedGlyph
    {
        quint32 glyph = 0;
        QPointF position; // from the start of the line's top
        QString text;     // the characters it stands for; empty for the further glyphs of a cluster
        QRawFont raw;
        QString faceKey;
    };
    bool DrawAsText(const QPointF& position, const QTextItem& item);
    // Texts that need shaping (right-to-left and complex scripts, combining marks, characters taken from fallback
    // fonts Qt picks) laid out as Qt lays them out, each glyph in the font that drew it, mapped back to its cluster.
    bool DrawShaped(const QPointF& position, const QTextItem& item);
    bool ShapedGlyphsOf(const QTextItem& item, double* ascent, QVector<ShapedGlyph>& out);
    // The glyph and font of every character of the item; false when one cannot be drawn as text.
    bool GlyphsOf(const QTextItem& item, QVarLengthArray<TextGlyph, 128>& out);
    void AppendPlacement(const QPointF& position);
    void AppendFakeBold(bool on, double size);
    const TextFont& TextFontFor(const QFont& font);
    TextFont& FallbackFontFor(const QFont& font, char32_t character);

    PdfDocumentWriter& m_writer;
    QByteArray m_pageStart;
    QByteArray m_content;
    QTransform m_matrix;
    QPen m_pen;
    QBrush m_brush;
    double m_opacity = 1;
    bool m_clipEnabled = false;
    QVector<QPainterPath> m_clips; // device pixels, all in force at once
    QByteArray m_clipOperators;
    QHash<QFont, TextFont> m_textFonts;
    QHash<std::pair<QFont, int>, TextFont> m_fallbackFonts; // by font and writing system
};

// Appends a path's drawing operators (m, l, c, h, re) in the path's own coordinates.
void AppendPdfPath(QByteArray& out, const QPainterPath& path);
