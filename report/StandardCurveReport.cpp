/*
 * Turns a result-report design into its standard-curve variant. The overlay's histogram gives way
 * to the curve picture and to a panel with the fit line, the parameters and a table of standard
 * levels. The value column becomes a concentration column, a dilution column goes in before the
 * remarks, and the threshold shows the quantitation range. AddStandardCurveSection applies these
 * steps once per design; the other public functions build the panel texts and the picture
 * description.
 */
#include "report/StandardCurveReport.h"

#include "base/NumberFormat.h"
#include "lang/Language.h"
#include "report/ReportBands.h"
#include "report/ReportStyle.h"

#include <algorithm>

namespace {

using ReportStyle::kTablePoints;
using ReportStyle::kTextPoints;

// The overlay's picture area (page 1, from 203.1 mm): the curve on the left, the text panel on the right.
constexpr double kTop = 41.1;
constexpr double kBottom = 100.1;
constexpr double kPictureWidth = 106.0;
constexpr double kPanelX = 108.0;
constexpr double kPanelWidth = 190.0 - kPanelX;
constexpr double kHeadTop = kTop + 11.0;
constexpr double kHeadHeight = 9.0; // two lines: the word and the unit
constexpr double kRowHeight = 4.4;
// The first four columns take 65 mm, so the last gets the remaining 17 and the table fills the
// panel exactly.
const double kColumnWidths[] = {11.0, 17.0, 15.0, 22.0, kPanelWidth - 65.0};

// Concentration column in place of the calculated value; dilution column before the remarks.
constexpr double kDilutionX = 139.0;
constexpr double kDilutionWidth = 16.0;
// Remarks start 0.1 mm right of the dilution column, at 155.1.
constexpr double kRemarksX = kDilutionX + kDilutionWidth + 0.1;

// Cells shrink their font down to the value floor and then elide, keeping long numbers on one
// line.
ReportObject Cell(const QString& name, const QRectF& rect, const QString& text, double points = kTextPoints)
{
    ReportObject object;
    object.name = name;
    object.rect = rect;
    object.style.fontPoints = points;
    object.style.fit = TextFit::ShrinkThenElide;
    object.style.minFontScale = ReportStyle::kValueFloor;
    object.text = text;
    return object;
}

ReportObject Head(const QString& name, const QRectF& rect, const QString& text, double points)
{
    ReportObject object = Cell(name, rect, text, points);
    // Heads keep their unit on a line of its own.
    object.style.fit = TextFit::Wrap;
    ReportStyle::SetLabelLook(object.style);
    return object;
}

// "浓度", and the unit in parentheses on a second line.
QString ConcentrationHeadLines(const QString& unit)
{
    const QString word = Translate(QStringLiteral("浓度"));
    // "\r(" puts the unit on its own line in a wrapping head; ConcentrationHead uses a space for
    // the picture's one-line axis title.
    return unit.isEmpty() ? word : word + QStringLiteral("\r(") + unit + QLatin1Char(')');
}

QString OrDash(const std::optional<double>& value, const QString& suffix = {})
{
    return value ? SignificantText(*value) + suffix : QStringLiteral("-");
}

// None, and any value outside the listed cases, falls through to the unweighted text.
QString WeightingText(CurveWeighting weighting)
{
    switch (weighting) {
    case CurveWeighting::None:
        break;
    case CurveWeighting::InverseResponse:
        return Translate(QStringLiteral("权重 %1")).arg(QStringLiteral("1/y"));
    case CurveWeighting::InverseSquared:
        return Translate(QStringLiteral("权重 %1")).arg(QStringLiteral("1/y²"));
    }
    return Translate(QStringLiteral("不加权"));
}

void AddPanel(ReportTemplate& design, const StandardCurve& curve)
{
    auto& overlay = design.overlay.objects;
    ReportObject caption =
        Cell(QStringLiteral("StdCurveFit"), QRectF(kPanelX, kTop, kPanelWidth, 5.0), CurveFitLine(curve));
    caption.style.bold = true;
    caption.style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    ReportObject parameters = Cell(QStringLiteral("StdCurveParameters"), QRectF(kPanelX, kTop + 5.0, kPanelWidth, 5.0),
                                   CurveParameterLine(curve), kTablePoints + 0.5);
    parameters.style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    overlay << caption << parameters;

    // Only the two concentration heads carry the unit, on a second line, or none when it is empty.
    const QString unitLine = curve.unit.isEmpty() ? QString() : QStringLiteral("\r(") + curve.unit + QLatin1Char(')');
    const QString heads[] = {Translate(QStringLiteral("水平")), Translate(QStringLiteral("标称浓度")) + unitLine,
                             Translate(QStringLiteral("平均OD")), Translate(QStringLiteral("回算浓度")) + unitLine,
                             Translate(QStringLiteral("回收率"))};
    double x = kPanelX;
    for (int c = 0; c < 5; ++c) {
        overlay << Head(QStringLiteral("StdHead%1").arg(c), QRectF(x, kHeadTop, kColumnWidths[c], kHeadHeight),
                        heads[c], kTablePoints);
        x += kColumnWidths[c];
    }

    const int levels = static_cast<int>(curve.standards.size());
    const bool anyLeftOut = std::any_of(curve.standards.cbegin(), curve.standards.cend(),
                                        [](const StandardLevelResult& level) { return level.LeftOut(); });
    // Many levels share the room in thinner rows; the note on left-out levels keeps its line below them.
    const double noteHeight = 4.0;
    const double room = kBottom - kHeadTop - kHeadHeight - (anyLeftOut ? noteHeight : 0.0);
    // Example: 8 levels with one left out share 100.1 − 52.1 − 9 − 4 = 35 mm, giving 4.375 mm
    // rows; 6 levels with none would get 6.5 mm, which is capped at 4.4.
    const double rowHeight = levels > 0 ? std::min(kRowHeight, room / levels) : kRowHeight;
    for (int r = 0; r < levels; ++r) {
        const StandardLevelResult& level = curve.standards[r];
        // The star marks a left-out level and matches the note below the rows; missing values
        // print as "-".
        const QString texts[] = {
            level.id + (level.LeftOut() ? QStringLiteral("*") : QString()),
            SignificantText(level.concentration),
            FormatFixed(level.meanResponse, 4),
            OrDash(level.backCalculated),
            level.recoveryPercent ? FormatFixed(*level.recoveryPercent, 1) + QLatin1Char('%') : QStringLiteral("-"),
        };
        x = kPanelX;
        const double y = kHeadTop + kHeadHeight + r * rowHeight;
        for (int c = 0; c < 5; ++c) {
            ReportObject cell = Cell(QStringLiteral("StdCell%1_%2").arg(r).arg(c),
                                     QRectF(x, y, kColumnWidths[c], rowHeight), texts[c], kTablePoints);
            // Each row cell gets only a bottom rule in the accent colour.
            cell.style.SetFrame({CellStyle::Bottom}, ReportAccentColor());
            overlay << cell;
            x += kColumnWidths[c];
        }
    }
    if (anyLeftOut) {
        ReportObject note =
            Cell(QStringLiteral("StdCurveNote"), QRectF(kPanelX, kBottom - noteHeight, kPanelWidth, noteHeight),
                 Translate(QStringLiteral("* 未参与拟合（对数轴上无法表示）")), kTablePoints);
        note.style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        overlay << note;
    }
}

// Removes every histogram-kind overlay object, not just the first, and puts the picture from the
// page's left edge to 106 mm, as tall as the panel.
void ReplaceHistogram(ReportTemplate& design)
{
    auto& overlay = design.overlay.objects;
    overlay.erase(std::remove_if(overlay.begin(), overlay.end(),
                                 [](const ReportObject& object) { return object.kind == ReportObject::Histogram; }),
                  overlay.end());
    ReportObject picture;
    picture.name = QStringLiteral("StdCurvePicture");
    picture.kind = ReportObject::StandardCurve;
    picture.rect = QRectF(0.0, kTop, kPictureWidth, kBottom - kTop);
    overlay << picture;
}

void AddColumns(ReportTemplate& design, const StandardCurve& curve)
{
    // Each object changes only when Find locates it, so a design lacking one is left as it is
    // there.
    if (ReportObject* head = design.Find(QStringLiteral("ValueHead")))
        head->text = ConcentrationHeadLines(curve.unit);
    if (ReportObject* cell = design.Find(QStringLiteral("ValueCell")))
        cell->text = QStringLiteral("[concentration]");

    ReportObject head = Head(QStringLiteral("DilutionHead"), QRectF(kDilutionX, 83.6, kDilutionWidth, 10.0),
                             Translate(QStringLiteral("稀释倍数")), kTextPoints);
    head.style.SetFrame({CellStyle::Left, CellStyle::Right}, Qt::white);
    head.repeatsOnLaterPages = true;
    design.header.objects << head;
    ReportObject row = Cell(QStringLiteral("DilutionCell"), QRectF(kDilutionX, 0.0, kDilutionWidth, 4.4),
                            QStringLiteral("[dilution]"));
    row.expandNames = true;
    design.rows.objects << row;
    for (const char* name : {"RemarkHead", "RemarkCell"}) {
        // The remarks head and cell are narrowed from the left to start after the dilution column,
        // keeping their right edge.
        if (ReportObject* remarks = design.Find(QLatin1String(name))) {
            const double right = remarks->rect.right();
            remarks->rect.setLeft(kRemarksX);
            remarks->rect.setRight(right);
        }
    }
}

void ShowRange(ReportTemplate& design, const StandardCurve& curve)
{
    if (ReportObject* label = design.Find(QStringLiteral("ThresholdLabel")))
        label->text = Translate(QStringLiteral("定量范围"));
    if (ReportObject* value = design.Find(QStringLiteral("ThresholdValue"))) {
        // The range reads lower–upper limit, then the unit when there is one.
        value->text = SignificantText(curve.lloq) + QStringLiteral("–") + SignificantText(curve.uloq);
        if (!curve.unit.isEmpty())
            value->text += QLatin1Char(' ') + curve.unit;
    }
}

} // namespace

QString ConcentrationHead(const QString& unit)
{
    const QString word = Translate(QStringLiteral("浓度"));
    return unit.isEmpty() ? word : word + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString CurveFitLine(const StandardCurve& curve)
{
    // A point-to-point curve is drawn, not fitted: no weights to name.
    if (curve.model == CurveModel::PointToPoint)
        return Translate(QStringLiteral("模型 %1，R² = %2"))
            .arg(CurveModelName(curve.model), FormatFixed(curve.rSquared, 4));
    // Other models name the model, the weighting and R² to 4 decimals.
    return Translate(QStringLiteral("模型 %1，%2，R² = %3"))
        .arg(CurveModelName(curve.model), WeightingText(curve.weighting), FormatFixed(curve.rSquared, 4));
}

QString CurveParameterLine(const StandardCurve& curve)
{
    const FittedCurve& fitted = curve.curve;
    QStringList parts;
    const auto add = [&parts](const char* name, double value) {
        parts << QLatin1String(name) + QStringLiteral(" = ") + SignificantText(value);
    };
    // Logistic curves list a to d, plus g for five parameters; point-to-point returns a fixed
    // sentence; every other model shows k0 and k1, joined with two spaces.
    if (fitted.IsLogistic()) {
        add("a", fitted.A());
        add("b", fitted.B());
        add("c", fitted.C());
        add("d", fitted.D());
        if (fitted.Model() == CurveModel::FiveParameter)
            add("g", fitted.G());
    } else if (fitted.Model() == CurveModel::PointToPoint) {
        return Translate(QStringLiteral("各水平平均OD间的折线"));
    } else {
        add("k0", fitted.K0());
        add("k1", fitted.K1());
    }
    return parts.join(QStringLiteral("  "));
}

void AddStandardCurveSection(ReportTemplate& design, const StandardCurve& curve)
{
    // A design that already holds the picture is returned unchanged, so a second call adds no
    // second panel or dilution column.
    if (design.Find(QStringLiteral("StdCurvePicture")))
        return;
    ReplaceHistogram(design);
    AddPanel(design, curve);
    AddColumns(design, curve);
    ShowRange(design, curve);
}

// Copies the curve and samples, and titles the picture with the model name in parentheses.
StandardCurvePicture StandardCurvePictureOf(const StandardCurve& curve, const QVector<QPointF>& samples)
{
    StandardCurvePicture picture;
    picture.curve = curve;
    picture.samples = samples;
    picture.title =
        Translate(QStringLiteral("标准曲线")) + QStringLiteral(" (") + CurveModelName(curve.model) + QLatin1Char(')');
    picture.concentrationAxis = ConcentrationHead(curve.unit);
    return picture;
}
