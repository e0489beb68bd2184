#pragma once

#include "records/AuditEntry.h"
#include "report/ResultReport.h"

#include <QString>

#include <optional>

class RecordStore;
class UiServices;

// The person's side of review and sign-off, shared by the records window, the editor and the report preview. Texts
// are in the current language; every question and message goes through the services.

// "草稿", "已审核", "已签发", "已修改" in the current language.
QString ExperimentStateText(ExperimentState state);

// What happened, for a history: "创建", "计算", "保存", "签名：已签发", "修改", ... in the current language.
QString RevisionKindText(const AuditEntry& entry);

// The fields a revision changed as one line, in words: "Tester: Li → Wang; Samples: S3 Remarks TUBE-03 → TUBE-04,
// S7 removed; Plate layout: A1 P → N". Of a grid, the cells that changed are named (six at most, the rest counted).
QString ChangesText(const QVector<FieldChange>& changes);

// Asks for the meaning (and, on PostgreSQL, the role's password again) and signs the experiment's current revision.
// Shows the signature or why there is none; nothing when cancelled or refused.
std::optional<AuditEntry> SignWithServices(RecordStore& store, const QString& orderId, const QString& experimentText,
                                           UiServices& services);

// Asks why a signed experiment is amended; nothing when cancelled, and asks again while the answer is empty.
std::optional<QString> AskAmendmentReason(UiServices& services);

// What the banner over a signed experiment says: its signature, and that a change needs "修改" with a reason.
QString SignedBannerText(const ExperimentStatus& status);

// The sign-off a report of the experiment carries; an experiment not in the records gives the empty one.
ReportSignOff ReportSignOffOf(const std::optional<ExperimentStatus>& status);
