#pragma once

#include "experiment/HistogramData.h"
#include "qc/TiterStatistics.h"

struct ReportTemplate;

// The result report's titer parts, added to its template only for a kit with titer settings, so every other report
// keeps its layout: a titer column between the judgment and the remarks (the remarks give up its width), the titer
// statistics beside the calculation parameters, a footnote under the table on which rows have no titer, and the
// titer-group chart (the flock profile) left of the OD histogram on page 1. Texts in the current language.
void AddTiterSection(ReportTemplate& design, const std::optional<TiterSummary>& summary);

// The titer groups as bars for the chart: one per group, labelled by their upper edges ("396", "1000") and the
// last one by its lower edge (">1000"); no bars without a
// summary.
HistogramData TiterProfileData(const std::optional<TiterSummary>& summary);
