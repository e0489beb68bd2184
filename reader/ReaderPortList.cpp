/*
 * Builds and queries the reader window's port entries: the nine fixed Com entries, then the system
 * ports they do not already cover. Lookups by box text, by list index and by stored file name all
 * go through m_entries, so an index means the same entry in each. A file's index only points at a
 * fixed entry, while a system port is found again through its stored device.
 */
#include "reader/ReaderPortList.h"

#include <QRegularExpression>

QString ReaderPortList::FixedDevice(int number)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    // Com1 opens /dev/ttyS0: the entries count from 1, the devices from 0.
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

ReaderPortList::ReaderPortList(const QVector<SystemPort>& systemPorts)
{
    for (int number = 1; number <= kFixedPorts; ++number)
        m_entries.append({QStringLiteral("Com%1").arg(number), FixedDevice(number)});
    for (const SystemPort& port : systemPorts) {
        if (port.name.isEmpty() || port.device.isEmpty())
            continue;
        bool listed = false;
        for (const PortTarget& entry : m_entries)
            listed = listed || entry.device.compare(port.device, Qt::CaseInsensitive) == 0;
        if (!listed)
            m_entries.append({port.name, port.device});
    }
}

QStringList ReaderPortList::Names() const
{
    QStringList names;
    for (const PortTarget& entry : m_entries)
        names << entry.Label();
    return names;
}

int ReaderPortList::IndexOfText(const QString& text) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i) {
        const PortTarget& entry = m_entries.at(i);
        // Either the full label or the bare name in any case: "com3" finds index 2.
        if (entry.Label() == wanted || entry.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

PortTarget ReaderPortList::TargetForText(const QString& text) const
{
    const int index = IndexOfText(text);
    if (index >= 0)
        return m_entries.at(index);
    const QString device = text.trimmed();
    // Unlisted text becomes a target whose name and device are both the trimmed text.
    return {device, device};
}

bool ReaderPortList::LooksLikeDevice(const QString& text)
{
#ifdef Q_OS_WIN
    static const QRegularExpression com(QStringLiteral("^COM[0-9]{1,3}$"), QRegularExpression::CaseInsensitiveOption);
    return com.match(text).hasMatch();
#else
    return text.startsWith(QLatin1String("/dev/")) && !text.contains(QLatin1String("/../")) &&
           !text.contains(QLatin1Char('\n'));
#endif
}

PortTarget ReaderPortList::TargetAt(int index) const
{
    return index >= 0 && index < Count() ? m_entries.at(index) : PortTarget{};
}

QString ReaderPortList::StoredName(int index) const
{
    return index >= kFixedPorts && index < Count() ? m_entries.at(index).device : QString();
}

int ReaderPortList::IndexOfName(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = kFixedPorts; i < Count(); ++i) {
        if (m_entries.at(i).device == name || m_entries.at(i).name == name)
            return i;
    }
    return -1;
}
