/*
 * Converts counts between optional integers and editor text, and routes typed counts through the
 * record, so a non-integer is reported and leaves the field as it was.
 */
#include "experiment/CountText.h"

#include "base/UiServices.h"
#include "lang/Language.h"

QString CountText(std::optional<int> count)
{
    return count ? QString::number(*count) : QString();
}

QString CountFieldName(ExperimentRecord::CountField field)
{
    // Indexed by the CountField value, so the entries must keep the enum's order.
    static const char16_t* const kNames[ExperimentRecord::CountFieldCount] = {
        u"阳性对照孔数", u"阴性对照孔数",     u"空白对照孔数",      u"样本数",
        u"样本重复孔数", u"标准品浓度水平数", u"每个浓度水平的孔数"};
    return Translate(QString::fromUtf16(kNames[field]));
}

bool EnterCount(ExperimentRecord& record, ExperimentRecord::CountField field, const QString& text)
{
    const std::optional<int> count = ExperimentRecord::ParseInt(text);
    // An empty text is not refused: its empty optional clears the field below.
    if (!count && !text.isEmpty()) {
        // Rounding "1.5" to some count would calculate a plate the user never set up.
        record.Services().ShowMessage(
            Translate(QStringLiteral("%1：“%2”不是整数，未采用。")).arg(CountFieldName(field), text));
        return false;
    }
    record.SetCount(field, count);
    return true;
}
