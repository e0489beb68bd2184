/*
 * Lays a band template out on pages in two passes. LayoutReport first gives each band a page and a
 * top offset (a Placement), flowing the title, the header, one row band per record and the footer
 * down the printable area, and opening a page when a band's ink would pass that page's bottom.
 * Only then, with the page count known, does it turn every placed object into a PageItem,
 * expanding bracketed names for its record and page, and add the page footer to every page and the
 * overlay to the first.
 */
#include "report/ReportBands.h"

#include "report/RenderedReport.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Positions are given to 0.1 mm; sums of band heights must not miss a fit by a rounding error.
constexpr double kEpsilon = 1e-6;

const QString kPageMacro = QStringLiteral("PAGE#");
const QString kTotalPagesMacro = QStringLiteral("TOTALPAGES#");

struct Placement
{
    const ReportBand* band;
    double top;
    int record; // -1 outside the row band
};

QString ExpandNames(const QString& text, const VariableLookup& lookup, int record, int page, int pageCount)
{
    // A name is a bracketed run without inner brackets: in "[a[b]]" only "[b]" matches, so "[a"
    // and the last "]" stay as typed.
    static const QRegularExpression name(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = name.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString key = match.captured(1);
        std::optional<QString> value;
        if (key.compare(kPageMacro, Qt::CaseInsensitive) == 0)
            value = QString::number(page + 1);
        else if (key.compare(kTotalPagesMacro, Qt::CaseInsensitive) == 0)
            value = QString::number(pageCount);
        else if (lookup)
            value = lookup(key, record);
        // A name nobody resolves, or any name but the two page macros when lookup is empty, is
        // kept with its brackets.
        out += value ? *value : match.captured(0);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

void EmitBand(RenderedPage& page, const ReportBand& band, QPointF origin, const VariableLookup& lookup, int record,
              int pageIndex, int pageCount)
{
    for (const ReportObject& object : band.objects) {
        PageItem item;
        item.objectName = object.name;
        item.kind = object.kind;
        // The origin already holds the margin and the band's top, so the item's rect is measured
        // from the paper's corner.
        item.rect = object.rect.translated(origin);
        item.style = object.style;
        item.text = object.expandNames ? ExpandNames(object.text, lookup, record, pageIndex, pageCount) : object.text;
        item.picture = object.picture;
        page.items.append(item);
    }
}

// The header's cells that repeat on later pages, moved up so the first of them stands at the band's top.
ReportBand RepeatedHeads(const ReportBand& header)
{
    ReportBand heads;
    heads.name = header.name;
    double top = header.height;
    double bottom = 0;
    for (const ReportObject& object : header.objects) {
        if (object.repeatsOnLaterPages) {
            heads.objects.append(object);
            top = std::min(top, object.rect.top());
            bottom = std::max(bottom, object.rect.bottom());
        }
    }
    // Example: repeating cells spanning 12 to 20 mm move to 0 to 8 mm and the band becomes 8 mm
    // high; with none it is 0 high and empty.
    for (ReportObject& object : heads.objects)
        object.rect.translate(0, -top);
    heads.height = heads.objects.isEmpty() ? 0 : bottom - top;
    return heads;
}

} // namespace

void CellStyle::SetFrame(std::initializer_list<Side> sides, const QColor& color)
{
    for (Side side : sides)
        frame[side] = color;
}

double ReportObject::InkBottom() const
{
    // Only an empty, unfilled text cell with no left, right or bottom line counts as top-line
    // only, whether or not it draws that line; pictures and charts always reach their bottom.
    const bool onlyTopLine = kind == Text && text.isEmpty() && !style.fill.isValid() &&
                             !style.HasFrame(CellStyle::Left) && !style.HasFrame(CellStyle::Right) &&
                             !style.HasFrame(CellStyle::Bottom);
    return onlyTopLine ? rect.top() : rect.bottom();
}

double ReportBand::InkHeight() const
{
    double ink = 0;
    for (const ReportObject& object : objects)
        ink = std::max(ink, object.InkBottom());
    // Objects that stick out below the band do not raise its need above its height; a band with no
    // objects needs 0.
    return std::min(ink, height);
}

ReportObject* ReportTemplate::Find(const QString& name)
{
    return const_cast<ReportObject*>(static_cast<const ReportTemplate*>(this)->Find(name));
}

const ReportObject* ReportTemplate::Find(const QString& name) const
{
    // Bands are searched in this order, so with a name used twice the first one found is returned.
    for (const ReportBand* band : {&title, &header, &rows, &footer, &pageFooter, &overlay}) {
        for (const ReportObject& object : band->objects) {
            if (object.name == name)
                return &object;
        }
    }
    return nullptr;
}

RenderedReport LayoutReport(const ReportTemplate& design, const VariableLookup& lookup)
{
    // Offsets here are from the printable area's top: with a 297 mm page, 10 mm margins and a 15
    // mm page footer, content may reach 262 mm.
    const double contentBottom = design.page.PrintableHeight() - design.pageFooter.height;
    double firstPageBottom = contentBottom;
    // Every overlay object pulls the first page's limit up to its own top: overlayTop 200 and an
    // object at 5 mm stop page 1's content at 205 mm.
    for (const ReportObject& object : design.overlay.objects)
        firstPageBottom = std::min(firstPageBottom, design.overlayTop + object.rect.top());

    const ReportBand heads = RepeatedHeads(design.header);
    QVector<QVector<Placement>> pages(1);
    double y = 0;
    auto place = [&](const ReportBand& band, int record) {
        const double bottom = pages.size() == 1 ? firstPageBottom : contentBottom;
        // A band that does not fit starts a new page, unless the page is still empty (it would never fit).
        if (y > 0 && y + band.InkHeight() > bottom + kEpsilon) {
            pages.append(QVector<Placement>());
            y = 0;
            // Only row bands bring the repeated column heads along; a footer pushed onto a new
            // page starts at its top.
            if (record >= 0 && !heads.objects.isEmpty()) {
                pages.last().append({&heads, 0, -1});
                y = heads.height;
            }
        }
        pages.last().append({&band, y, record});
        y += band.height;
    };

    place(design.title, -1);
    place(design.header, -1);
    for (int record = 0; record < design.recordCount; ++record)
        place(design.rows, record);
    place(design.footer, -1);

    RenderedReport report;
    report.paperSize = QSizeF(design.page.width, design.page.height);
    // The page count is fixed before any text is expanded, so "[TOTALPAGES#]" reads the same on
    // every page.
    const int pageCount = static_cast<int>(pages.size());
    const QPointF printable(design.page.margin, design.page.margin);
    for (int p = 0; p < pageCount; ++p) {
        RenderedPage page;
        for (const Placement& placement : pages[p])
            EmitBand(page, *placement.band, printable + QPointF(0, placement.top), lookup, placement.record, p,
                     pageCount);
        EmitBand(page, design.pageFooter, printable + QPointF(0, contentBottom), lookup, -1, p, pageCount);
        // The overlay is appended after the page's other items, and items are painted in order, so
        // it lies on top.
        if (p == 0)
            EmitBand(page, design.overlay, printable + QPointF(0, design.overlayTop), lookup, -1, p, pageCount);
        report.pages.append(page);
    }
    return report;
}
