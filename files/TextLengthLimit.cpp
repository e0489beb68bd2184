/*
 * Long texts are cut to kMaxCharacters UTF-16 units, and each key that was cut is recorded once,
 * in the order of its first cut, so that ShowWarning can name them all in one message.
 */
#include "files/TextLengthLimit.h"

#include "base/UiServices.h"
#include "lang/Language.h"

QString TextLengthLimit::Apply(const QString& key, const QString& text)
{
    if (text.size() <= kMaxCharacters)
        return text;
    if (!m_cutKeys.contains(key))
        m_cutKeys.append(key);
    qsizetype length = kMaxCharacters;
    // If unit 1000 is the first half of a surrogate pair, the cut moves one unit earlier, so 999
    // units are kept.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void TextLengthLimit::ShowWarning(UiServices& services) const
{
    if (m_cutKeys.isEmpty())
        return;
    services.ShowMessage(Translate(QStringLiteral("以下内容超过%1个字符，只读入了前%1个字符：%2"))
                             .arg(QString::number(kMaxCharacters), m_cutKeys.join(QStringLiteral(", "))));
}
