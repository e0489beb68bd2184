/*
 * Holds the process-wide language flag and a Chinese-to-English dictionary built once from the
 * fixed row table, and looks texts up in it while the flag is English.
 */
#include "lang/uLanguages.h"

#include "lang/LangDictTable.h"

#include <stdexcept>

bool IsEnglish = true;

namespace {

QHash<QString, QString> BuildDict()
{
    std::size_t count = 0;
    const LangDictRow* rows = LangDictRows(count);
    QHash<QString, QString> dict;
    dict.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const QString key = QString::fromUtf16(rows[i].chinese);
        if (dict.contains(key))
            throw std::logic_error("duplicate dictionary key: " + key.toStdString());
        dict.insert(key, QString::fromUtf16(rows[i].english));
    }
    return dict;
}

} // namespace

const QHash<QString, QString>& LangDict()
{
    // Built on the first call only; if BuildDict throws, the static stays unbuilt and the next
    // call tries again.
    static const QHash<QString, QString> dict = BuildDict();
    return dict;
}

void InitLangDict()
{
    LangDict();
}

QString GetLangText(const QString& key)
{
    if (!IsEnglish)
        return key;
    return LangDict().value(key, key);
}
