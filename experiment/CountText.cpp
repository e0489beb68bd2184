#include "experiment/CountText.h"

#include "base/UiServices.h"
#include "lang/Language.h"

QString CountText(std::optional<int> count)
{
    return count ? QString::number(*count) : QString();
}

bool EnterCount(ExperimentRecord& record, ExperimentRecord::CountField field, const QString& text)
{
    const std::optional<int> count = ExperimentRecord::ParseInt(text);
    if (!count && !text.isEmpty() && field == ExperimentRecord::SampleCount) {
        record.Services().ShowMessage(Translate(QStringLiteral("“%1”不是有效的整数值")).arg(text));
        return false;
    }
    record.SetCount(field, count);
    return true;
}
