#include "calc/FormulaMessages.h"

#include "base/NumberFormat.h"
#include "lang/Language.h"

int PreparedFormula::TypedPosition(int position) const
{
    if (position <= 0)
        return 0;
    if (position <= origin.size())
        return origin.at(position - 1);
    return origin.isEmpty() ? 1 : origin.constLast() + 1;
}

PreparedFormula PrepareFormula(const QString& typed, int from, int to,
                               const QVector<QPair<QString, double>>& quantities, bool dropPercent)
{
    PreparedFormula prepared;
    to = std::min<int>(to, static_cast<int>(typed.size()));
    for (int i = std::max(from, 0); i < to;) {
        if (dropPercent && typed.at(i) == QLatin1Char('%')) {
            ++i;
            continue;
        }
        bool replaced = false;
        for (const auto& [name, value] : quantities) {
            if (name.isEmpty() || i + name.size() > to || QStringView(typed).mid(i, name.size()) != name)
                continue;
            const QString number = PlainNumberText(value);
            prepared.text += number;
            for (qsizetype k = 0; k < number.size(); ++k)
                prepared.origin.append(i + 1);
            i += static_cast<int>(name.size());
            replaced = true;
            break;
        }
        if (!replaced) {
            prepared.text += typed.at(i);
            prepared.origin.append(i + 1);
            ++i;
        }
    }
    return prepared;
}

QString FormulaFailureMessage(ExperimentRecord::Field field, const QString& typed, int typedPosition,
                              const QString& reason)
{
    using R = ExperimentRecord;
    QString label;
    switch (field) {
    case R::ThresholdFormula:
        label = Translate(QStringLiteral("阈值公式："));
        break;
    case R::NegativeJudgment:
        label = Translate(QStringLiteral("阴性判断："));
        break;
    case R::PositiveJudgment:
        label = Translate(QStringLiteral("阳性判断："));
        break;
    case R::Reference1:
        label = Translate(QStringLiteral("参考1："));
        break;
    case R::Reference2:
        label = Translate(QStringLiteral("参考2："));
        break;
    default:
        label = Translate(QStringLiteral("附加条件")) + (IsEnglish() ? QStringLiteral(": ") : QStringLiteral("："));
        break;
    }
    QString message = label.trimmed() + (IsEnglish() ? QStringLiteral(" ") : QString()) + Translate(reason);
    if (typedPosition > 0)
        message += Translate(QStringLiteral("（在“%1”的第%2个字符附近）")).arg(typed).arg(typedPosition);
    return message;
}
