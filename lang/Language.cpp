#include "lang/Language.h"

#include "lang/DictionaryTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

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
