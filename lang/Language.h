#pragma once

#include <QHash>
#include <QString>

// The current language, one value for the whole process: true shows English. Starts true at every program start; only
// the language command (and tests) change it.
bool IsEnglish();
void SetEnglish(bool english);

// Builds the Chinese-to-English dictionary. Runs once before any window; later calls do nothing.
// Throws std::logic_error if the table holds a key twice.
void BuildDictionary();

// The dictionary, built on first use. Read-only.
const QHash<QString, QString>& Dictionary();

// The English text of a Chinese key while IsEnglish() is set; the key itself otherwise or when the key is unknown.
QString Translate(const QString& key);
