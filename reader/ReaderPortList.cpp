#include "reader/ReaderPortList.h"

QString ReaderPortList::FixedDevice(int number)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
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
        names << entry.name;
    return names;
}

PortTarget ReaderPortList::TargetAt(int index) const
{
    return index >= 0 && index < Count() ? m_entries.at(index) : PortTarget{};
}

QString ReaderPortList::StoredName(int index) const
{
    return index >= kFixedPorts && index < Count() ? m_entries.at(index).name : QString();
}

int ReaderPortList::IndexOfName(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = kFixedPorts; i < Count(); ++i) {
        if (m_entries.at(i).name == name)
            return i;
    }
    return -1;
}
