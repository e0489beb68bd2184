#pragma once

#include <QHash>
#include <QString>

// The current language: true shows English. Starts true at every program start; only the language command flips it.
extern bool IsEnglish;

// Builds the Chinese-to-English dictionary. Runs once before any window; later calls do nothing.
// Throws std::logic_error if the table holds a key twice.
void InitLangDict();

// The dictionary, built on first use. Read-only.
const QHash<QString, QString>& LangDict();

// The English text of a Chinese key while IsEnglish is set; the key itself otherwise or when the key is unknown.
QString GetLangText(const QString& key);
