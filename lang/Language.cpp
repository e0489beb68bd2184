#include "lang/Language.h"

#include "lang/DictionaryTable.h"

#include <stdexcept>

namespace {

bool g_english = true;

QHash<QString, QString> BuildDict()
{
    std::size_t count = 0;
    const DictionaryRow* rows = DictionaryRows(count);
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

bool IsEnglish()
{
    return g_english;
}

void SetEnglish(bool english)
{
    g_english = english;
}

const QHash<QString, QString>& Dictionary()
{
    static const QHash<QString, QString> dict = BuildDict();
    return dict;
}

void BuildDictionary()
{
    Dictionary();
}

QString Translate(const QString& key)
{
    if (!IsEnglish())
        return key;
    return Dictionary().value(key, key);
}
