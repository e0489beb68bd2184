#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

#include "report/TextFitting.h"

#include <array>
#include <functional>
#include <optional>

class RenderedReport;

// A small band-layout engine. Every length is in millimetres; object positions are relative to the top-left corner
// of their band, band positions relative to the top-left corner of the page's printable area.

// How a cell looks. Font sizes are in points.
struct CellStyle
{
    enum Side { Left, Top, Right, Bottom };

    QString fontFamily = QStringLiteral("Microsoft YaHei");
    double fontPoints = 9.0;
    bool bold = false;
    QColor textColor = Qt::black;
    QColor fill;                 // invalid: transparent
    std::array<QColor, 4> frame; // line colour per Side; invalid: that side is not drawn
    Qt::Alignment alignment = Qt::AlignCenter;
    // How a text too long for the box is fitted into it, and how far (a fraction of fontPoints) it may shrink.
    TextFit fit = TextFit::Wrap;
    double minFontScale = 1.0;
    bool clip = true;

    bool HasFrame(Side side) const { return frame[side].isValid(); }
    void SetFrame(std::initializer_list<Side> sides, const QColor& color);
};

struct ReportObject
{
    enum Kind {
        Text,
        Picture,       // `picture`, scaled into the box keeping its aspect ratio
        Histogram,     // filled in at paint time by the report's HistogramPainter
        TiterProfile,  // the titer groups, drawn by the same painter
        StandardCurve, // the standard curve of the plate (standard-curve method)
    };

    QString name;
    Kind kind = Text;
    QRectF rect;
    CellStyle style;
    QString text;
    // Only template cells set this: their bracketed names ("[sampleId]", "[PAGE#]") are replaced while laying out.
    // Filled texts stay literal, so a kit name holding brackets is shown as typed.
    bool expandNames = false;
    // A header cell that heads the row columns: repeated at the top of every later page on which the rows go on.
    bool repeatsOnLaterPages = false;
    QImage picture;

    // How far down from the band's top the object puts ink: a cell that draws only its top line reaches no lower
    // than that line.
    double InkBottom() const;
};

struct ReportBand
{
    QString name;
    double height = 0;
    QVector<ReportObject> objects;

    // Height the band needs on the page: its full height, or less when its lower part is blank.
    double InkHeight() const;
};

struct PageGeometry
{
    double width = 210.0;
    double height = 297.0;
    double margin = 10.0;

    double PrintableWidth() const { return width - 2 * margin; }
    double PrintableHeight() const { return height - 2 * margin; }
};

// A report design: the six bands and the record count of its data source. Value semantics; holds no pointers.
struct ReportTemplate
{
    PageGeometry page;
    ReportBand title;      // top of page 1
    ReportBand header;     // once, before the first row
    ReportBand rows;       // once per record
    ReportBand footer;     // once, after the last row
    ReportBand pageFooter; // bottom of every page
    ReportBand overlay;    // page 1 only, painted over everything else
    double overlayTop = 0; // the overlay band's distance from the top of the printable area
    int recordCount = 0;

    // The object of that name in any band, or nullptr.
    ReportObject* Find(const QString& name);
    const ReportObject* Find(const QString& name) const;
};

// Resolves a bracketed name for one record (the record is -1 outside the row band). nullopt leaves "[name]" as it
// stands.
using VariableLookup = std::function<std::optional<QString>(const QString& name, int record)>;

// Lays the bands out on pages. Rows flow from page to page; on page 1 they stop above the overlay's opaque
// objects, so no row is ever hidden under them. A later page that goes on with the rows starts with the header's
// cells that repeat on later pages (the column heads). "[PAGE#]" and "[TOTALPAGES#]" give the page number and count.
// The result owns copies of every text and picture.
RenderedReport LayoutReport(const ReportTemplate& design, const VariableLookup& lookup);
