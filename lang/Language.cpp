#include "lang/Language.h"

#include "lang/DictionaryTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool g_english = true;

struct TableRegistry
{
    std::vector<DictionaryTable> tables;
    bool built = false;
};

// Filled by the layers' static initialisers, so it is made on first use rather than in an order of its own.
TableRegistry& Registry()
{
    static TableRegistry registry;
    return registry;
}

QHash<QString, QString> BuildDict()
{
    TableRegistry& registry = Registry();
    registry.built = true;
    std::size_t count = 0;
    for (const DictionaryTable& table : registry.tables)
        count += table.count;
    QHash<QString, QString> dict;
    dict.reserve(static_cast<qsizetype>(count));
    for (const DictionaryTable& table : registry.tables) {
        for (std::size_t i = 0; i < table.count; ++i) {
            const QString key = QString::fromUtf16(table.rows[i].chinese);
            if (dict.contains(key))
                throw std::logic_error("duplicate dictionary key: " + key.toStdString() + " (" + table.layer + ")");
            dict.insert(key, QString::fromUtf16(table.rows[i].english));
        }
    }
    return dict;
}

// Our dictionary as Qt sees a translation: a source text written in Chinese, whatever its context, comes back in
// English while the flag says English. Unknown texts (Qt's own English ones among them) come back empty, which lets
// Qt ask the next translator or keep the source text. One lives as a child of the application; it knows whether it
// is installed, which Qt does not say.
class DictionaryTranslator final : public QTranslator
{
public:
    explicit DictionaryTranslator(QObject* parent) : QTranslator(parent) {}

    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        if (!sourceText)
            return {};
        const QString source = QString::fromUtf8(sourceText);
        const QString text = Translate(source);
        return text == source ? QString() : text;
    }
    bool isEmpty() const override { return false; }

    bool installed = false;
};

DictionaryTranslator& ApplicationTranslator(QCoreApplication& app)
{
    auto* translator = app.findChild<DictionaryTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    return translator ? *translator : *new DictionaryTranslator(&app);
}

} // namespace

bool RegisterDictionaryTable(const DictionaryTable& table)
{
    TableRegistry& registry = Registry();
    if (registry.built)
        throw std::logic_error(std::string("dictionary table registered after the dictionary was built: ") +
                               table.layer);
    registry.tables.push_back(table);
    return true;
}

std::vector<DictionaryTable> DictionaryTables()
{
    return Registry().tables;
}

bool IsEnglish()
{
    return g_english;
}

void SetEnglish(bool english)
{
    g_english = english;
}

void SwitchLanguage(bool english)
{
    SetEnglish(english);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    DictionaryTranslator& translator = ApplicationTranslator(*app);
    if (translator.installed != english) {
        // Either call sends the application a LanguageChange, which Qt posts on to every top-level window.
        if (english)
            translator.installed = QCoreApplication::installTranslator(&translator);
        else
            translator.installed = !QCoreApplication::removeTranslator(&translator);
    } else {
        // The flag had been set on its own: the translator is already right, but the windows still have to hear.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &change);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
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

QString Translate(const char16_t* key)
{
    return Translate(QString::fromUtf16(key));
}
