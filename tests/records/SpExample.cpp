/*
 * Fills a record with the plate of the S/P example: the record is reset, given kit and tester
 * fields, method 0 with its preset, two samples of two repeats each, and one well per row in
 * column 0, top to bottom.
 */
#include "SpExample.h"
#include "experiment/CountText.h"

void FillSpExample(ExperimentRecord& record, const QString& kitName, const QString& kitLot)
{
    record.ResetToNew();
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("PR-01"));
    record.SetText(ExperimentRecord::KitName, kitName);
    record.SetText(ExperimentRecord::KitLotNo, kitLot);
    record.SetText(ExperimentRecord::Tester, QStringLiteral("王芳"));
    record.SetTestDate(QDateTime(QDate(2024, 5, 14), QTime(10, 30, 0)));
    record.SetMethod(JudgmentMethod::FromIndex(0));
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("2"));
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("2"));
    record.SetSampleCell(0, ExperimentRecord::RemarkColumn, QStringLiteral("猪场7 耳号1001"));
    // Indexed by row, so each array holds one entry per plate row; the S1 wells average 0.48 and
    // the S2 wells 0.18.
    const char* const codes[] = {"P", "P", "N", "N", "S1", "S1", "S2", "S2"};
    const char* const ods[] = {"1.25", "1.15", "0.11", "0.09", "0.50", "0.46", "0.20", "0.16"};
    for (int row = 0; row < ExperimentRecord::kRows; ++row) {
        record.SetLayoutCode(row, 0, QString::fromLatin1(codes[row]));
        record.SetAbsorbance(row, 0, QString::fromLatin1(ods[row]));
    }
}
