#pragma once

#include "reader/ReaderSession.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The entries of the reader window's port list: "Com1".."Com9" first, at the indices experiment files store, then
// the serial ports the system reports (USB adapters and the like), by name.
class ReaderPortList final
{
public:
    static constexpr int kFixedPorts = 9;

    // A port the system reports: its name ("ttyUSB0", "COM12") and the device to open.
    struct SystemPort
    {
        QString name;
        QString device;
    };

    // The device that "Com<number>" opens: "COM<number>" on Windows, /dev/ttyS<number - 1> elsewhere.
    static QString FixedDevice(int number);

    // Builds the list from the ports the system reports; those that a "Com" entry already opens are left out.
    explicit ReaderPortList(const QVector<SystemPort>& systemPorts = {});

    int Count() const { return static_cast<int>(m_entries.size()); }
    QStringList Names() const;
    // An invalid target for an index outside the list.
    PortTarget TargetAt(int index) const;
    // The index a file stores: the list index of a "Com" entry, -1 for every other entry and for none.
    static int StoredIndex(int index) { return index >= 0 && index < kFixedPorts ? index : -1; }
    // The name a file stores beside the index: the name of a system port, empty otherwise.
    QString StoredName(int index) const;
    // The index of the system port of that name, -1 when it is not listed.
    int IndexOfName(const QString& name) const;

private:
    QVector<PortTarget> m_entries;
};
