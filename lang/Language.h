#pragma once

#include <QHash>
#include <QString>

// The current language, one value for the whole process: true shows English. Starts true at every program start; only
// the language command (and tests) change it.
bool IsEnglish();
// Sets the flag alone, for code without windows (the command-line tool, core tests). Windows follow SwitchLanguage.
void SetEnglish(bool english);

// Switches the whole application to a language: sets the flag, installs our dictionary as a translator of the
// application while English (removes it in Chinese), and delivers the QEvent::LanguageChange that follows to every
// widget before it returns, so each window has re-labelled itself in its changeEvent by then. Without an
// application object only the flag changes.
void SwitchLanguage(bool english);

// Builds the Chinese-to-English dictionary. Runs once before any window; later calls do nothing.
// Throws std::logic_error if two rows, of one layer's table or of two, share a key.
void BuildDictionary();

// The dictionary, built on first use. Read-only.
const QHash<QString, QString>& Dictionary();

// The English text of a Chinese key while IsEnglish() is set; the key itself otherwise or when the key is unknown.
QString Translate(const QString& key);
QString Translate(const char16_t* key);
