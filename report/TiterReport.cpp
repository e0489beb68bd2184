/*
 * Adds the titer parts to a result report's template and turns a titer summary into chart bars.
 * AddTiterSection places a titer head in the header and a per-row titer cell in the rows, narrows
 * the remarks to make room, adds six statistic label/value pairs to the header, a footnote to the
 * footer and the profile chart to the overlay. Missing statistics show as "-". TiterProfileData
 * gives the profile chart one bar per titer group.
 */
#include "report/TiterReport.h"

#include "lang/Language.h"
#include "qc/TiterEquation.h"
#include "report/ReportBands.h"
#include "report/ReportStyle.h"

namespace {

using ReportStyle::kCaptionPoints;
using ReportStyle::kNotePoints;
using ReportStyle::kTextPoints;
using ReportStyle::kValueFloor;

// Titer column: between the judgment (ends at 139.3) and the remarks, which keep the rest of the width.
constexpr double kTiterX = 139.0;
constexpr double kTiterWidth = 18.0;
// The remarks start just past the titer column, at 157.1, and are 32.9 wide, so they still end at
// 190.
constexpr double kRemarksX = kTiterX + kTiterWidth + 0.1;
constexpr double kRemarksWidth = 190.0 - kRemarksX;

// A plain text cell at the body text size; Label and Value build on it.
ReportObject Cell(const char* name, const QRectF& rect, const QString& text = {})
{
    ReportObject object;
    object.name = QLatin1String(name);
    object.rect = rect;
    object.style.fontPoints = kTextPoints;
    object.text = text;
    return object;
}

ReportObject Label(const char* name, const QRectF& rect, const QString& text)
{
    ReportObject object = Cell(name, rect, text);
    ReportStyle::SetLabelLook(object.style);
    return object;
}

ReportObject Value(const char* name, const QRectF& rect, const QString& text)
{
    // Values shrink toward kValueFloor and then wrap, inside a frame on all four sides in the
    // accent colour.
    ReportObject object = Cell(name, rect, text);
    object.style.fit = TextFit::ShrinkThenWrap;
    object.style.minFontScale = kValueFloor;
    object.style.SetFrame({CellStyle::Left, CellStyle::Top, CellStyle::Right, CellStyle::Bottom}, ReportAccentColor());
    return object;
}

QString TiterOrDash(const std::optional<double>& titer)
{
    return titer ? TiterText(*titer) : QStringLiteral("-");
}

QString PercentOrDash(const std::optional<double>& percent)
{
    // One decimal, for example 87.54 gives "87.5%".
    return percent ? QString::number(*percent, 'f', 1) + QLatin1Char('%') : QStringLiteral("-");
}

void AddColumn(ReportTemplate& design)
{
    ReportObject head = Label("TiterHead", QRectF(kTiterX, 83.6, kTiterWidth, 10.0), Translate(QStringLiteral("滴度")));
    head.style.SetFrame({CellStyle::Left, CellStyle::Right}, Qt::white);
    // The head stays on every page, so later pages still name the column.
    head.repeatsOnLaterPages = true;
    design.header.objects << head;
    // The placeholder is expanded for each row; rows are only 4.4 tall, so a long titer shrinks
    // and is then cut with "…" instead of wrapping.
    ReportObject row = Cell("TiterCell", QRectF(kTiterX, 0.0, kTiterWidth, 4.4), QStringLiteral("[titer]"));
    row.expandNames = true;
    row.style.fit = TextFit::ShrinkThenElide;
    row.style.minFontScale = kValueFloor;
    design.rows.objects << row;
    for (const char* name : {"RemarkHead", "RemarkCell"}) {
        // A template without these cells is left as it is.
        if (ReportObject* remarks = design.Find(QLatin1String(name))) {
            remarks->rect.setLeft(kRemarksX);
            remarks->rect.setWidth(kRemarksWidth);
        }
    }
}

// Three rows of two label/value pairs, level with the calculation parameters.
void AddStatistics(ReportTemplate& design, const std::optional<TiterSummary>& summary)
{
    ReportObject caption = Cell("TiterCaption", QRectF(62.0, 24.1, 48.5, 5.0), Translate(QStringLiteral("滴度统计")));
    caption.style.fontPoints = kCaptionPoints;
    caption.style.bold = true;
    caption.style.alignment = Qt::AlignLeft | Qt::AlignTop;
    design.header.objects << caption;

    // Without a summary, a default-constructed TiterSummary fills the cells.
    const TiterSummary s = summary.value_or(TiterSummary());
    // The CV arrives as a fraction: 0.125 becomes 12.5 and is shown as "12.5%".
    const std::optional<double> cvPercent = s.cv ? std::optional<double>(*s.cv * 100) : std::nullopt;
    const struct
    {
        const char* label;
        const char* value;
        const char16_t* chinese;
        QString text;
    } cells[] = {
        {"TiterGmtLabel", "TiterGmt", u"几何平均滴度", TiterOrDash(s.gmt)},
        {"TiterMeanLabel", "TiterMean", u"平均滴度", TiterOrDash(s.mean)},
        {"TiterCvLabel", "TiterCv", u"滴度CV", PercentOrDash(cvPercent)},
        {"TiterPositiveLabel", "TiterPositive", u"阳性率", PercentOrDash(s.positivePercent)},
        {"TiterMinLabel", "TiterMin", u"最小滴度", TiterOrDash(s.min)},
        {"TiterMaxLabel", "TiterMax", u"最大滴度", TiterOrDash(s.max)},
    };
    for (int i = 0; i < 6; ++i) {
        // Even entries go in the left column (x 62), odd ones in the right (x 128); the right
        // value ends at 128 + 24 + 38 = 190.
        const double x = i % 2 ? 128.0 : 62.0;
        // Rows lie 8 apart: 31.3, 39.3 and 47.3. For example, i = 3 (positive rate) gives x 128
        // and y 39.3.
        const double y = 31.3 + (i / 2) * 8.0;
        design.header.objects << Label(cells[i].label, QRectF(x, y, 24.0, 8.0),
                                       Translate(QString::fromUtf16(cells[i].chinese)))
                              << Value(cells[i].value, QRectF(x + 24.0, y, 38.0, 8.0), cells[i].text);
    }
}

void AddFootnote(ReportTemplate& design)
{
    ReportObject note = Cell("TiterNote", QRectF(0.0, 2.6, 190.0, 7.0),
                             Translate(QStringLiteral("注：计算值≤0或出错的样本无滴度，显示为“-”，不计入滴度统计。")));
    note.style.fontPoints = kNotePoints;
    note.style.alignment = Qt::AlignLeft | Qt::AlignTop;
    design.footer.objects << note;
    // The note reaches 2.6 + 7 = 9.6, so the footer is kept at least 10 tall.
    design.footer.height = std::max(design.footer.height, 10.0);
}

void AddProfileChart(ReportTemplate& design)
{
    ReportObject chart;
    chart.name = QStringLiteral("TiterProfile");
    chart.kind = ReportObject::TiterProfile;
    chart.rect = QRectF(0.0, 41.1, 58.5, 59.0);
    design.overlay.objects << chart;
}

} // namespace

void AddTiterSection(ReportTemplate& design, const std::optional<TiterSummary>& summary)
{
    // A template that already has the titer head is left unchanged, so a second call adds nothing
    // twice.
    if (design.Find(QStringLiteral("TiterHead")))
        return;
    AddColumn(design);
    AddStatistics(design, summary);
    AddFootnote(design);
    AddProfileChart(design);
}

HistogramData TiterProfileData(const std::optional<TiterSummary>& summary)
{
    HistogramData data;
    if (!summary)
        return data;
    double previous = 0;
    for (const TiterGroup& group : summary->groups) {
        // The open group has no upper edge, so its bar stands at the previous edge. For example,
        // groups ending at 396, at 1000 and open give bars at 396, 1000 and 1000 with labels
        // "396", "1000" and ">1000".
        const double x = group.upTo.value_or(previous);
        data.bars.append({x, group.count});
        // Upper edges, as the OD histogram names its classes; the open group by its lower edge.
        data.labels << (group.upTo ? TiterText(*group.upTo) : QStringLiteral(">") + TiterText(previous));
        previous = x;
    }
    // A lone group has no neighbour to be compared with, so it is labelled with the word for titer
    // instead of an edge.
    if (summary->groups.size() == 1)
        data.labels.last() = Translate(QStringLiteral("滴度"));
    return data;
}
