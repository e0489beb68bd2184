/*
 * Keeps Qt's Simplified Chinese translator installed only while Chinese is chosen, loading its
 * file once and removing it on a switch to English or on destruction.
 */
#include "app/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

ToolkitTranslation::~ToolkitTranslation()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

bool ToolkitTranslation::Follow(bool english)
{
    if (english) {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
        return true;
    }
    // A failed load leaves m_loaded false, so each later Chinese request tries again.
    if (!m_loaded)
        m_loaded =
            m_translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_loaded && !m_installed)
        m_installed = QCoreApplication::installTranslator(&m_translator);
    return m_installed;
}
