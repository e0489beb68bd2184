#pragma once

#include <QTranslator>

// Qt's own texts (the buttons of message boxes, the file dialogs) in the interface's language: Qt's Simplified
// Chinese translation is installed into the application while the interface is Chinese and removed in English.
// It comes from the system's Qt translations (Debian: qt6-translations-l10n); without them Qt's texts stay English.
class ToolkitTranslation final
{
    Q_DISABLE_COPY(ToolkitTranslation)

public:
    ToolkitTranslation() = default;
    ~ToolkitTranslation();

    // Installs or removes the translation for the language. Returns false when Chinese was asked for and Qt's
    // translation could not be found.
    bool Follow(bool english);

private:
    QTranslator m_translator;
    bool m_loaded = false;
    bool m_installed = false;
};
