/*
 * Builds, fills and renders the A4 result report. ResultReportTemplate lays out named cells: a
 * title with the logo, a header of basics and calculation parameters with the column heads, a row
 * band repeated once per result row, the footers and a histogram band. FillResultReport writes the
 * experiment record and calculation result into those cells by name, and SetReportSignOff sets the
 * sign-off line. RenderResultReport then lays out the pages. During layout, each row cell's
 * bracketed variable is answered by ResultRowVariable for that row's record. Every name that is
 * filled must exist in the template; RenderResultReport reads SignOffValue without checking that
 * it does.
 */
#include "report/ResultReport.h"

#include "base/NumberFormat.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/JudgmentMethod.h"
#include "lang/Language.h"
#include "report/ReportStyle.h"
#include "report/StandardCurveReport.h"
#include "report/TiterReport.h"

#include <QLocale>

#include <utility>

namespace {

using ReportStyle::kValueFloor;

// The roles a cell can play; StyleOf turns each into a CellStyle.
enum class Look { Caption, Label, Value, Row, FooterLabel, FooterValue };

// Every look starts at the 9-point text size and then changes only what its role needs. Values,
// rows and footer values may shrink to 0.75 of their size, which is 6.75 points, before wrapping
// (values) or eliding (rows and footer values).
CellStyle StyleOf(Look look)
{
    CellStyle style;
    style.fontPoints = ReportStyle::kTextPoints;
    switch (look) {
    case Look::Caption:
        style.fontPoints = ReportStyle::kCaptionPoints;
        style.bold = true;
        style.alignment = Qt::AlignLeft | Qt::AlignTop;
        break;
    case Look::Label:
        ReportStyle::SetLabelLook(style);
        break;
    case Look::Value:
        style.fit = TextFit::ShrinkThenWrap;
        style.minFontScale = kValueFloor;
        break;
    case Look::Row:
        // A row is one line: a long remark must not reach into its neighbours.
        style.fit = TextFit::ShrinkThenElide;
        style.minFontScale = kValueFloor;
        break;
    // Footer labels sit right-aligned and their values left-aligned, so each pair meets at the
    // shared edge. TestDateLabel ends at 61.4, and TestDateValue starts at 61.3.
    case Look::FooterLabel:
        style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Look::FooterValue:
        style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        style.fit = TextFit::ShrinkThenElide;
        style.minFontScale = kValueFloor;
        break;
    }
    return style;
}

// The name is the key that SetText and Find use later. Most label texts start empty and are
// written from kLabelTexts once the template is complete.
ReportObject Cell(const char* name, double x, double y, double w, double h, Look look, const QString& text = {})
{
    ReportObject object;
    object.name = QLatin1String(name);
    object.rect = QRectF(x, y, w, h);
    object.style = StyleOf(look);
    object.text = text;
    return object;
}

// Frames only the sides given. Several value cells leave out Left (the rtb list) and rely on the
// right edge of the cell before them, so each shared edge is drawn only once.
ReportObject ValueCell(const char* name, double x, double y, double w, double h,
                       std::initializer_list<CellStyle::Side> sides)
{
    ReportObject object = Cell(name, x, y, w, h, Look::Value);
    object.style.SetFrame(sides, ReportAccentColor());
    return object;
}

// Every column head sits at y 83.6 with height 10, at the bottom of the 94-high header band. The
// white sides draw the dividers between neighbouring accent-filled heads. The heads repeat on
// every later page so continued rows keep their column titles.
ReportObject HeadCell(const char* name, double x, double w, const QString& text,
                      std::initializer_list<CellStyle::Side> whiteSides)
{
    ReportObject object = Cell(name, x, 83.6, w, 10.0, Look::Label, text);
    object.style.SetFrame(whiteSides, Qt::white);
    object.repeatsOnLaterPages = true;
    return object;
}

// y is 0 within the row band, and the height 4.4 equals the band's height. The text is a bracketed
// variable such as "[value]", which expandNames has replaced with the record's value for each row.
ReportObject RowCell(const char* name, double x, double w, const char* variable)
{
    ReportObject object = Cell(name, x, 0.0, w, 4.4, Look::Row, QLatin1String(variable));
    object.expandNames = true;
    return object;
}

// The label, caption and footer-label cells and their Chinese texts.
const std::pair<const char*, const char16_t*> kLabelTexts[] = {
    {"BasicsCaption", u"一、基本参数"},
    {"ProductCodeLabel", u"试剂盒货号"},
    {"KitNameLabel", u"试剂盒名称"},
    {"KitLotLabel", u"试剂盒批号"},
    {"KitBrandLabel", u"试剂盒品牌"},
    {"TestMethodLabel", u"检测方法"},
    {"JudgmentMethodLabel", u"判断方法"},
    {"CalculationCaption", u"二、计算参数"},
    {"ValidityLabel", u"实验成立条件"},
    {"ThresholdLabel", u"阈值公式"},
    {"NegativeLabel", u"阴性条件"},
    {"PositiveLabel", u"阳性条件"},
    {"DispersionLabel", u"离散度"},
    {"ResultsCaption", u"三、结果数据"},
    {"SampleIdHead", u"编号"},
    {"WellsHead", u"孔位置"},
    {"AverageOdHead", u"平均OD"},
    {"JudgmentHead", u"判断结果"},
    {"RemarkHead", u"备注"},
    {"TesterLabel", u"检测人："},
    {"ReviewerLabel", u"复核人："},
    {"TestDateLabel", u"检测时间："},
};

QString Chinese(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A name with no object leaves the design unchanged, so a misspelt name fails without error and
// leaves its cell as it was.
void SetText(ReportTemplate& design, const char* name, const QString& text)
{
    if (ReportObject* object = design.Find(QLatin1String(name)))
        object->text = text;
}

} // namespace

// Outside the unnamed namespace: the resource initialiser is a global function.
static QImage LogoPicture()
{
    // Registers the "report" resource bundle before the logo is read from it. The static image
    // loads once, on the first call; a missing resource yields a null image.
    Q_INIT_RESOURCE(report);
    static const QImage logo(QStringLiteral(":/report/logo.png"));
    return logo;
}

// Each column's head and row cells share the same x and width, so the values line up under their
// heads. For example, AverageOd uses 57.6 and 25.9 in both places.
ReportTemplate ResultReportTemplate()
{
    ReportTemplate design;
    // The four-sided frame, and right-top-bottom for cells whose left edge comes from their
    // neighbour.
    const auto all = {CellStyle::Left, CellStyle::Top, CellStyle::Right, CellStyle::Bottom};
    const auto rtb = {CellStyle::Right, CellStyle::Top, CellStyle::Bottom};

    design.title.name = QStringLiteral("TitleBand");
    design.title.height = 17.0;
    ReportObject logo;
    logo.name = QStringLiteral("Logo");
    logo.kind = ReportObject::Picture;
    logo.rect = QRectF(1.2, 3.7, 39.0, 10.0);
    logo.picture = LogoPicture();
    // The title cell starts at 40, just right of the logo, which ends at 1.2 + 39 = 40.2. Because
    // it is added last, last() below refers to it.
    design.title.objects = {logo, Cell("ReportTitle", 40.0, 0.0, 149.4, 16.4, Look::Value)};
    design.title.objects.last().style.fontPoints = ReportStyle::kTitlePoints;
    design.title.objects.last().style.bold = true;
    // The title may shrink from 18 points to 12/18 of that, which is 12 points.
    design.title.objects.last().style.minFontScale = ReportStyle::kTitleFloor;

    design.header.name = QStringLiteral("ResultsHeader");
    design.header.height = 94.0;
    auto& head = design.header.objects;
    head = {
        Cell("BasicsCaption", 0.0, 1.6, 48.5, 5.0, Look::Caption),
        Cell("ProductCodeLabel", 0.0, 7.6, 22.5, 5.0, Look::Label),
        Cell("KitNameLabel", 22.6, 7.6, 78.9, 5.0, Look::Label),
        Cell("KitLotLabel", 101.6, 7.6, 21.0, 5.0, Look::Label),
        Cell("KitBrandLabel", 122.6, 7.6, 19.5, 5.0, Look::Label),
        Cell("TestMethodLabel", 141.9, 7.6, 19.7, 5.0, Look::Label),
        Cell("JudgmentMethodLabel", 161.4, 7.6, 28.4, 5.0, Look::Label),
        ValueCell("ProductCodeValue", 0.0, 12.8, 22.5, 8.0, all),
        ValueCell("KitNameValue", 22.6, 12.8, 78.9, 8.0, rtb),
        ValueCell("KitLotValue", 101.6, 12.8, 21.0, 8.0, rtb),
        ValueCell("KitBrandValue", 122.6, 12.8, 19.6, 8.0, all),
        ValueCell("TestMethodValue", 141.9, 12.8, 19.7, 8.0, rtb),
        ValueCell("JudgmentMethodValue", 161.4, 12.8, 28.4, 8.0, rtb),
        Cell("CalculationCaption", 0.0, 24.1, 48.5, 5.0, Look::Caption),
        Cell("ValidityLabel", 0.0, 31.3, 24.0, 8.0, Look::Label),
        ValueCell("ValidityValue", 24.0, 31.3, 34.6, 8.0, all),
        Cell("ThresholdLabel", 0.0, 39.3, 24.0, 8.0, Look::Label),
        ValueCell("ThresholdValue", 24.0, 39.3, 34.6, 8.0, all),
        Cell("NegativeLabel", 0.0, 47.3, 24.0, 8.0, Look::Label),
        ValueCell("NegativeValue", 24.0, 47.3, 34.6, 8.0, all),
        Cell("PositiveLabel", 0.0, 55.3, 24.0, 8.0, Look::Label),
        ValueCell("PositiveValue", 24.0, 55.3, 34.6, 8.0, all),
        Cell("DispersionLabel", 0.0, 63.3, 24.0, 8.0, Look::Label),
        ValueCell("DispersionValue", 24.0, 63.3, 34.6, 8.0, all),
        Cell("ResultsCaption", 0.0, 77.0, 48.5, 5.0, Look::Caption),
        HeadCell("SampleIdHead", 0.0, 24.2, {}, {CellStyle::Right}),
        HeadCell("WellsHead", 24.3, 33.2, {}, {CellStyle::Left, CellStyle::Right}),
        HeadCell("AverageOdHead", 57.6, 25.9, {}, {CellStyle::Left, CellStyle::Right}),
        HeadCell("ValueHead", 83.6, 27.9, {}, {CellStyle::Left, CellStyle::Right}),
        HeadCell("JudgmentHead", 111.6, 27.7, {}, {CellStyle::Left, CellStyle::Right}),
        HeadCell("RemarkHead", 139.0, 51.0, {}, {CellStyle::Left}),
    };
    // The kit name is the one value cell read from the left.
    design.Find(QStringLiteral("KitNameValue"))->style.alignment = Qt::AlignLeft | Qt::AlignVCenter;

    // One band 4.4 high per record, as many as design.recordCount asks for.
    design.rows.name = QStringLiteral("ResultRows");
    design.rows.height = 4.4;
    design.rows.objects = {
        RowCell("SampleIdCell", 0.0, 24.2, "[sampleId]"),    RowCell("WellsCell", 24.3, 33.2, "[wells]"),
        RowCell("AverageOdCell", 57.6, 25.9, "[averageOd]"), RowCell("ValueCell", 83.6, 27.9, "[value]"),
        RowCell("JudgmentCell", 111.6, 27.7, "[judgment]"),  RowCell("RemarkCell", 139.0, 51.0, "[remark]"),
    };

    design.footer.name = QStringLiteral("ResultsFooter");
    design.footer.height = 8.0;
    // An otherwise empty cell whose top frame draws the closing rule across the 190.2 width that
    // the column heads span.
    ReportObject rule = Cell("FooterRule", 0.0, 2.0, 190.2, 6.0, Look::Value);
    rule.style.fontFamily = QStringLiteral("Arial");
    rule.style.SetFrame({CellStyle::Top}, ReportAccentColor());
    design.footer.objects = {rule};

    design.pageFooter.name = QStringLiteral("PageFooter");
    design.pageFooter.height = 7.4;
    // expandNames turns the page markers into numbers at layout, giving for example "2 / 3".
    ReportObject pages =
        Cell("PageNumber", 165.0, 0.9, 25.0, 5.0, Look::FooterLabel, QStringLiteral("[PAGE#] / [TOTALPAGES#]"));
    pages.expandNames = true;
    design.pageFooter.objects = {
        Cell("TestDateLabel", 40.4, 1.0, 21.0, 5.0, Look::FooterLabel),
        Cell("TestDateValue", 61.3, 1.0, 21.0, 5.0, Look::FooterValue),
        Cell("TesterLabel", 82.5, 1.0, 21.0, 5.0, Look::FooterLabel),
        Cell("TesterValue", 103.5, 1.0, 21.0, 5.0, Look::FooterValue),
        Cell("ReviewerLabel", 124.2, 1.0, 21.0, 5.0, Look::FooterLabel),
        Cell("ReviewerValue", 145.1, 1.0, 21.0, 5.0, Look::FooterValue),
        pages,
        // Below the line of people and pages, in the page's bottom margin, so the rows flow as they always did.
        Cell("SignOffValue", 0.0, 6.0, 150.0, 4.4, Look::FooterValue),
        Cell("FingerprintValue", 150.0, 6.0, 40.2, 4.4, Look::FooterLabel),
    };
    // The sign-off and fingerprint use the smaller note size of 8 points.
    for (const char* name : {"SignOffValue", "FingerprintValue"})
        design.Find(QLatin1String(name))->style.fontPoints = ReportStyle::kNotePoints;

    design.overlay.name = QStringLiteral("HistogramOverlay");
    design.overlay.height = 109.1;
    design.overlayTop = 162.0;
    // The histogram object holds no data here; RenderResultReport hands the result's histogram and
    // its painter to the rendered pages.
    ReportObject chart;
    chart.name = QStringLiteral("OdHistogram");
    chart.kind = ReportObject::Histogram;
    chart.rect = QRectF(60.5, 41.1, 128.5, 59.0);
    design.overlay.objects = {chart};

    // The template alone shows the Chinese labels; FillResultReport later replaces them in the
    // current language.
    for (const auto& [name, chinese] : kLabelTexts)
        SetText(design, name, Chinese(chinese));
    return design;
}

// The result is copied into the report, because RenderResultReport reads the rows from there and
// not from the caller. Labels are translated at fill time, so the language at this moment is the
// language of the printed report.
void FillResultReport(ResultReport& report, const ExperimentRecord& record, const CalculationResult& result)
{
    ReportTemplate& design = report.design;
    report.result = result;
    report.histogramTitle = Translate(QStringLiteral("OD分布直方图"));
    report.testDate = record.TestDate().date();

    // The layout makes this many row bands. Since it equals the row count, every record index that
    // ResultRowVariable receives is a valid row.
    design.recordCount = result.RowCount();
    SetText(design, "TestDateValue", ReportDateText(report.testDate));
    SetText(design, "TestMethodValue", record.Text(ExperimentRecord::TestMethod));
    SetText(design, "TesterValue", record.Text(ExperimentRecord::Tester));
    SetText(design, "ReviewerValue", record.Text(ExperimentRecord::Reviewer));
    SetText(design, "ProductCodeValue", record.Text(ExperimentRecord::ProductCode));
    SetText(design, "KitBrandValue", record.Text(ExperimentRecord::KitBrand));
    SetText(design, "KitLotValue", record.Text(ExperimentRecord::KitLotNo));
    SetText(design, "JudgmentMethodValue", record.Method().Name());
    SetText(design, "KitNameValue", record.Text(ExperimentRecord::KitName));
    // A method whose plates may stand without validity conditions shows none; the others always show the separator.
    const bool noConditions = record.Method().ConditionsOptional() &&
                              record.Text(ExperimentRecord::Reference1).isEmpty() &&
                              record.Text(ExperimentRecord::Reference2).isEmpty();
    SetText(design, "ValidityValue",
            noConditions ? QString()
                         : record.Text(ExperimentRecord::Reference1) + QLatin1Char(';') +
                               record.Text(ExperimentRecord::Reference2));
    SetText(design, "ThresholdValue", record.Text(ExperimentRecord::ThresholdFormula));
    SetText(design, "NegativeValue", record.Text(ExperimentRecord::NegativeJudgment));
    SetText(design, "PositiveValue", record.Text(ExperimentRecord::PositiveJudgment));
    SetText(design, "DispersionValue", CvText(result.cv));
    report.title = ReportTitle(record.Text(ExperimentRecord::KitName));
    SetText(design, "ReportTitle", report.title);
    // Takes the formula's left side, so a formula "X=Y" gives "计算值", then '\r', then "(X)". A
    // formula without '=' gives empty parentheses.
    SetText(design, "ValueHead", CalculatedValueHead(record.Text(ExperimentRecord::ThresholdFormula)));
    for (const auto& [name, chinese] : kLabelTexts)
        SetText(design, name, Translate(Chinese(chinese)));
    // Starts every fill as not released; the caller passes the real sign-off through
    // SetReportSignOff afterwards.
    SetReportSignOff(report, {});
    if (result.withTiters) {
        AddTiterSection(design, result.titerSummary);
        report.titerProfile = TiterProfileData(result.titerSummary);
        report.titerProfileTitle = Translate(QStringLiteral("滴度分组"));
    }
    // The curve section needs both a standard-curve method and a fitted curve; without either, the
    // report has no curve section or picture.
    if (record.Method().Section() == JudgmentMethod::ReportSection::StandardCurve && result.curve) {
        AddStandardCurveSection(design, *result.curve);
        // The samples sit on the curve at the concentration in the well, before their dilution.
        QVector<QPointF> samples;
        // Rows without a concentration or OD are left off the plot. A concentration of 40 at
        // dilution 10 plots at 4, and a row without a dilution counts as 1.
        for (const ResultRow& row : result.rows) {
            if (row.concentration && row.averageOd)
                samples << QPointF(*row.concentration / row.dilution.value_or(1), *row.averageOd);
        }
        report.curvePicture =
            std::make_shared<const StandardCurvePicture>(StandardCurvePictureOf(*result.curve, samples));
    }
}

// Can be called again after FillResultReport to change only the footer's sign-off. With no
// signature the line reads "未签发" (translated); with no fingerprint that cell is emptied.
void SetReportSignOff(ResultReport& report, const ReportSignOff& signOff)
{
    report.signOff = signOff;
    SetText(report.design, "SignOffValue",
            signOff.signature.isEmpty() ? Translate(QStringLiteral("未签发")) : signOff.signature);
    SetText(report.design, "FingerprintValue",
            signOff.fingerprint.isEmpty() ? QString() : Translate(QStringLiteral("指纹 %1")).arg(signOff.fingerprint));
}

// Row variables are answered from the copy of the result held in the report. For a record below
// zero the callback returns std::nullopt without looking at the result.
RenderedReport RenderResultReport(const ResultReport& report, std::shared_ptr<const HistogramPainter> histogramPainter)
{
    const CalculationResult& result = report.result;
    RenderedReport rendered = LayoutReport(report.design, [&result](const QString& name, int record) {
        return record < 0 ? std::nullopt : ResultRowVariable(result, name, record);
    });
    rendered.title = report.title;
    // The sign-off line is copied as FillResultReport or SetReportSignOff wrote it, in the
    // language used then.
    rendered.signOff = report.design.Find(QStringLiteral("SignOffValue"))->text;
    rendered.fingerprint = report.signOff.fingerprint;
    rendered.histogram = result.histogram;
    rendered.histogramTitle = report.histogramTitle;
    rendered.titerProfile = report.titerProfile;
    rendered.titerProfileTitle = report.titerProfileTitle;
    rendered.histogramPainter = std::move(histogramPainter);
    rendered.standardCurve = report.curvePicture;
    return rendered;
}

// Strips the kit phrases and adds the report words. In Chinese the parts are joined directly, so
// "甲快速检测试剂盒" gives "甲" followed by "检测数据分析报告". In English, "Foo ELISA Kit" becomes "Foo Test Data
// Analysis Report", and an empty kit name gives the report words alone.
QString ReportTitle(const QString& kitName)
{
    QString title = kitName;
    title.remove(QStringLiteral("快速"));
    title.remove(QStringLiteral("检测试剂盒"));
    title.remove(QStringLiteral("ELISA Kit"));
    const QString words = Translate(QStringLiteral("检测数据分析报告"));
    if (!IsEnglish())
        return title + words;
    // English words stand apart: one space between the kit and the report words, and none left doubled where a
    // phrase was taken out.
    title = title.simplified();
    return title.isEmpty() ? words : title + QLatin1Char(' ') + words;
}

QString CalculatedValueHead(const QString& thresholdFormula)
{
    const qsizetype equals = thresholdFormula.indexOf(QLatin1Char('='));
    const QString lhs = equals < 0 ? QString() : thresholdFormula.left(equals);
    return Translate(QStringLiteral("计算值")) + QLatin1Char('\r') + QLatin1Char('(') + lhs + QLatin1Char(')');
}

// 0.0523 gives "5.2%"; a missing CV gives "-".
QString CvText(const std::optional<double>& cv)
{
    return cv ? FormatFixed(*cv * 100.0, 1) + QLatin1Char('%') : QStringLiteral("-");
}

// Always yields year, month and day in that order, changing only the separator. "dd.MM.yyyy" gives
// "yyyy.MM.dd". "M/d/yy" keeps '/'. A format containing "MMM", or whose first non-letter is a
// blank, falls back to '/'.
QString ReportDateText(const QDate& date)
{
    // The separator of the regional short date format: its first character that is no date letter or quote. A
    // format that names the month or separates by blanks (the C locale's "d MMM yyyy") has none to lend.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    QString separator = QStringLiteral("/");
    if (!format.contains(QLatin1String("MMM"))) {
        for (QChar c : format) {
            if (!c.isLetter() && c != QLatin1Char('\'')) {
                if (!c.isSpace())
                    separator = c;
                break;
            }
        }
    }
    return date.toString(QStringLiteral("yyyy") + separator + QStringLiteral("MM") + separator + QStringLiteral("dd"));
}

// A comma typed into a remark is kept as the full-width "，" (commas separate a saved experiment's values); an
// English report prints it as the comma it was.
static QString RemarkText(const ResultRow& row)
{
    // A Chinese report prints the remark exactly as it was stored.
    if (!IsEnglish())
        return row.remark;
    QString text = row.remark;
    return text.replace(QChar(0xFF0C), QLatin1Char(','));
}

// Looks the name up case-insensitively in a fixed table of row texts. An unknown name gives
// std::nullopt. A known name with a record outside 0 to RowCount()-1 gives an empty string. The
// titer text also depends on whether the result carries titers.
std::optional<QString> ResultRowVariable(const CalculationResult& result, const QString& name, int record)
{
    using Text = QString (*)(const CalculationResult&, const ResultRow&);
    // Captureless lambdas convert to plain function pointers, so the table can be a static array
    // built only once.
    static const std::pair<QLatin1String, Text> kVariables[] = {
        {QLatin1String("sampleId"), [](const CalculationResult&, const ResultRow& row) { return row.id; }},
        {QLatin1String("wells"), [](const CalculationResult&, const ResultRow& row) { return row.wells; }},
        {QLatin1String("averageOd"),
         [](const CalculationResult&, const ResultRow& row) { return row.AverageOdText(); }},
        {QLatin1String("value"), [](const CalculationResult&, const ResultRow& row) { return row.ValueText(); }},
        {QLatin1String("judgment"), [](const CalculationResult&, const ResultRow& row) { return row.judgmentText; }},
        {QLatin1String("remark"), [](const CalculationResult&, const ResultRow& row) { return RemarkText(row); }},
        {QLatin1String("titer"),
         [](const CalculationResult& r, const ResultRow& row) { return row.TiterText(r.withTiters); }},
        {QLatin1String("concentration"),
         [](const CalculationResult&, const ResultRow& row) { return row.ConcentrationText(); }},
        {QLatin1String("dilution"), [](const CalculationResult&, const ResultRow& row) { return row.DilutionText(); }},
    };
    for (const auto& [variable, text] : kVariables) {
        if (name.compare(variable, Qt::CaseInsensitive) == 0)
            return record >= 0 && record < result.RowCount() ? text(result, result.rows.at(record)) : QString();
    }
    return std::nullopt;
}
