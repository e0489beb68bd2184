/*
 * Builds a fully populated experiment record for the file tests, and flattens any record into one
 * list of texts that can be compared. FillFullExperiment sets the kit and staff texts, applies
 * method preset 2, sets the repeat counts and 93 samples, and gives each sample row a remark. It
 * then fills every plate well with a layout code and an absorbance. Snapshot reads the record back
 * in a fixed order, so two records compare with a single list equality.
 */
#include "tests/files/FullExperiment.h"
#include "experiment/CountText.h"

void FillFullExperiment(ExperimentRecord& record, const QStringList& remarks)
{
    EnterCount(record, ExperimentRecord::SampleCount, QString());
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("DH-CSF-01"));
    record.SetText(ExperimentRecord::KitName, QStringLiteral("猪瘟病毒抗体检测试剂盒（阻断ELISA）"));
    record.SetText(ExperimentRecord::KitBrand, QStringLiteral("岱禾"));
    record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("20260301"));
    record.SetText(ExperimentRecord::Tester, QStringLiteral("张三"));
    record.SetText(ExperimentRecord::Reviewer, QStringLiteral("李四"));
    record.SetText(ExperimentRecord::TestMethod, QStringLiteral("ELISA"));
    // Preset 2 also fills the judgment texts and the additional condition, which the template
    // tests read back as "if N<0.1 then N=0.1".
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(2));
    EnterCount(record, ExperimentRecord::NegativeCtrlRepeats, QStringLiteral("1"));
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("1"));
    // The count is set after the preset and the repeats, and the sample rows it creates are the
    // ones the remark loop below walks through.
    EnterCount(record, ExperimentRecord::SampleCount, QStringLiteral("93"));
    for (int row = 0; row < record.SampleRowCount(); ++row) {
        // Given remarks take the first rows in order, and the rest are generated. For example, row
        // 10 gives farm 3 (10 % 7), pen 10 and ear tag 1010.
        const QString remark = row < remarks.size()
                                   ? remarks[row]
                                   : QStringLiteral("猪场%1 第%2栏 耳号%3").arg(row % 7).arg(row).arg(1000 + row);
        record.SetSampleCell(row, ExperimentRecord::RemarkColumn, remark);
    }
    // Plate order walks down each column first.
    QStringList codes = {QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("N")};
    // Two positive codes, one negative code and 93 sample codes make 96 entries, and the well loop
    // indexes them up to kWells.
    for (int k = 1; k <= 93; ++k)
        codes << QStringLiteral("S%1").arg(k);
    for (int i = 0; i < ExperimentRecord::kWells; ++i) {
        const int row = i % ExperimentRecord::kRows;
        // For example, i = kRows lands on row 0 of column 1, so codes fill one column before
        // moving to the next.
        const int col = i / ExperimentRecord::kRows;
        record.SetLayoutCode(row, col, codes[i]);
        // Each well gets its own value to four decimals: well 0 gets "0.0500" and well 10 gets
        // "0.2630". A well that loads into the wrong place therefore shows up as a mismatch.
        record.SetAbsorbance(row, col, QString::number(0.05 + i * 0.0213, 'f', 4));
    }
}

QStringList Snapshot(const ExperimentRecord& record)
{
    QStringList all;
    // Text fields come first in enum order, so a Field value is also its index in the list. After
    // them come the date at FieldCount, the method index at FieldCount+1, the switch at
    // FieldCount+2 and the order id.
    for (int f = 0; f < ExperimentRecord::FieldCount; ++f)
        all << record.Text(static_cast<ExperimentRecord::Field>(f));
    // The date is formatted without milliseconds, and the switch is written as "on" or "off".
    all << record.TestDate().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << QString::number(record.Method().Index())
        << (record.AdditionalConditionSwitch() ? QStringLiteral("on") : QStringLiteral("off")) << record.OrderId();
    for (int f = 0; f < ExperimentRecord::CountFieldCount; ++f)
        all << CountText(record.Count(static_cast<ExperimentRecord::CountField>(f)));
    // Each sample row adds four entries: id, remark, repeat count text and dilution text.
    for (const SampleRow& row : record.SampleTable())
        all << row.id << row.remark << CountText(row.repeats) << row.dilution.text;
    for (int row = 0; row < ExperimentRecord::kRows; ++row) {
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            all << record.LayoutCode(row, col) << record.Absorbance(row, col);
    }
    return all;
}
