/*
 * Builds the shared data for the report tests: result rows whose texts all follow from their
 * index, a histogram, a record with fixed kit texts and test time, a guard that switches the
 * report language for one scope, and a printer for QString in failure messages. MakeRows attaches
 * the histogram from MakeHistogram, and MakeRowsWithTiters starts from MakeRows.
 */
#include "ReportFixtures.h"

#include "lang/Language.h"

CalculationResult MakeRows(int n)
{
    static const char* const kControls[] = {"B", "N", "P"};
    CalculationResult result;
    for (int i = 0; i < n; ++i) {
        // The first three rows (B, N, P) are controls without value or judgment, and samples count
        // from S1 at index 3. For example, index 4 gives S2, wells A5,B5, OD 0.1004, value 0.24
        // and, being even, a negative judgment.
        const bool control = i < 3;
        ResultRow row;
        row.id = control ? QString::fromLatin1(kControls[i]) : QStringLiteral("S%1").arg(i - 2);
        // The well number wraps after 12, so index 12 is back at A1,B1.
        row.wells = QStringLiteral("A%1,B%1").arg(i % 12 + 1);
        row.averageOd = 0.1 + i / 10000.0;
        if (!control) {
            row.value = (20 + i) / 100.0;
            row.judgment = i % 2 ? Judgment::Positive : Judgment::Negative;
            row.judgmentText = i % 2 ? QStringLiteral("+") : QStringLiteral("-");
        }
        row.remark = QStringLiteral("remark %1").arg(i);
        result.rows << row;
    }
    result.cv = 0.125;
    result.histogram = MakeHistogram();
    return result;
}

CalculationResult MakeRowsWithTiters(int n)
{
    CalculationResult result = MakeRows(n);
    // Only the flag changes; no row gets a titer.
    result.withTiters = true;
    return result;
}

QStringList RowIds(const CalculationResult& result)
{
    QStringList ids;
    for (const ResultRow& row : result.rows)
        ids << row.id;
    return ids;
}

HistogramData MakeHistogram()
{
    HistogramData data;
    const int counts[] = {1, 4, 9, 12, 6, 3, 2};
    for (int q = 0; q < 7; ++q)
        data.bars.append({0.05 + q * 0.35, counts[q]});
    data.axisMin = 0.05;
    data.axisMax = 2.5;
    return data;
}

void FillKitFields(ExperimentRecord& record)
{
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("DH-0421"));
    record.SetText(ExperimentRecord::KitName, QStringLiteral("猪瘟病毒抗体快速检测试剂盒"));
    record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("L2026-11"));
    record.SetText(ExperimentRecord::KitBrand, QStringLiteral("Corvane"));
    record.SetText(ExperimentRecord::Tester, QStringLiteral("Li Wei"));
    record.SetText(ExperimentRecord::Reviewer, QStringLiteral("Zhang Min"));
    record.SetText(ExperimentRecord::TestMethod, QStringLiteral("ELISA"));
    record.SetText(ExperimentRecord::Reference1, QStringLiteral("N<=0.3"));
    record.SetText(ExperimentRecord::Reference2, QStringLiteral("P>=0.6"));
    record.SetText(ExperimentRecord::ThresholdFormula, QStringLiteral("SP=(S-N)/(P-N)"));
    record.SetText(ExperimentRecord::NegativeJudgment, QStringLiteral("SP<0.4"));
    record.SetText(ExperimentRecord::PositiveJudgment, QStringLiteral("SP>=0.4"));
    record.SetMethod(JudgmentMethod::FromIndex(0));
    record.SetTestDate(QDateTime(QDate(2026, 12, 5), QTime(9, 30)));
}

// The current language is saved before switching, and the destructor restores that saved value,
// which need not be English.
LanguageScope::LanguageScope(bool english) : m_saved(IsEnglish())
{
    SetEnglish(english);
}

LanguageScope::~LanguageScope()
{
    SetEnglish(m_saved);
}

// googletest calls this to print a QString in failure output, as UTF-8 between quotes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
