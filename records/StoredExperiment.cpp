/*
 * A row counts as a control when its sample ID is B, P or N. Two rows are equal when their sample
 * ID, wells, average OD, value, judgment and remark all match.
 */
#include "records/StoredExperiment.h"

bool StoredResultRow::IsControl() const
{
    return sampleId == QLatin1String("B") || sampleId == QLatin1String("P") || sampleId == QLatin1String("N");
}

bool StoredResultRow::operator==(const StoredResultRow& other) const
{
    return sampleId == other.sampleId && wells == other.wells && averageOd == other.averageOd && value == other.value &&
           judgment == other.judgment && remark == other.remark;
}
