#pragma once

#include "experiment/CalculationResult.h"
#include "report/RenderedReport.h"
#include "report/ReportBands.h"

#include <QDate>

#include <memory>
#include <optional>

class ExperimentRecord;
class HistogramPainter;
struct StandardCurvePicture;

// The result report's design: A4 portrait, the title with the logo, the header with the kit, judgment and column
// heads, one row per result entry, the closing rule, the page footer and the histogram over page 1. Value cells are
// empty until filled.
ReportTemplate ResultReportTemplate();

// Where the report's experiment stands in the records, for the page footer and the PDF's metadata.
struct ReportSignOff
{
    // "Released by NAME, TIME (revision N)" in the language of the report; empty: not released, which every page
    // then says.
    QString signature;
    // The first 12 hex digits of the recorded revision's hash; empty when the experiment is not recorded.
    QString fingerprint;
};

// A filled result report: its template with every cell written, and a copy of the results (rows, CV, histogram) it
// shows.
struct ResultReport
{
    ReportTemplate design = ResultReportTemplate();
    CalculationResult result;
    QString histogramTitle;
    HistogramData titerProfile; // kits with titer settings only
    QString titerProfileTitle;
    // The standard-curve method: the curve picture in the histogram's place.
    std::shared_ptr<const StandardCurvePicture> curvePicture;
    QString title;
    QDate testDate;
    ReportSignOff signOff;
};

// Writes every filled cell from the record and its results, in the language current now: the report does not follow
// a later language switch.
void FillResultReport(ResultReport& report, const ExperimentRecord& record, const CalculationResult& result);

// Writes the sign-off into the page footer (FillResultReport leaves it "Not released" with no fingerprint).
void SetReportSignOff(ResultReport& report, const ReportSignOff& signOff);

// Lays out and renders the filled report. The histogram painter may be null (the picture area stays white).
RenderedReport RenderResultReport(const ResultReport& report,
                                  std::shared_ptr<const HistogramPainter> histogramPainter = nullptr);

// The kit name without "快速", "检测试剂盒" and "ELISA Kit", followed by the report-title words.
QString ReportTitle(const QString& kitName);

// "计算值" in the current language, a line break, and the threshold formula's left-hand side in parentheses.
QString CalculatedValueHead(const QString& thresholdFormula);

// The CV as a percentage with one decimal ("12.5%"), or "-" when it has no value.
QString CvText(const std::optional<double>& cv);

// The test date as year, month, day with the regional date separator ("2026/12/15" under most settings).
QString ReportDateText(const QDate& date);

// A row variable (sampleId, wells, averageOd, value, judgment, remark, titer, concentration and dilution, in any
// letter case) for one record,
// as the row shows it; nullopt for other names.
std::optional<QString> ResultRowVariable(const CalculationResult& result, const QString& name, int record);
