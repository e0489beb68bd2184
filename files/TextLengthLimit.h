#pragma once

#include <QString>
#include <QStringList>

class UiServices;

// Texts read from an experiment file or a template are cut to a length nobody types: a damaged or hostile file must
// not carry megabytes into the editor, the calculation and the report. Remembers which keys were cut, so that one
// warning after the load names them all.
class TextLengthLimit final
{
public:
    static constexpr int kMaxCharacters = 1000;

    // The text, or its first kMaxCharacters characters (never half a surrogate pair) when it is longer.
    QString Apply(const QString& key, const QString& text);
    // One message naming every key that was cut; nothing when none was.
    void ShowWarning(UiServices& services) const;

private:
    QStringList m_cutKeys;
};
