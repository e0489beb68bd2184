#pragma once

#include "reader/ReaderSession.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The entries of the reader window's port list: "Com1".."Com9" first, at the indices experiment files store, then
// the serial ports the system reports (USB adapters and the like). Each entry shows its device beside its name,
// "Com1 (/dev/ttyS0)". The list's box is editable: any other text is a device path the user typed (a
// pseudo-terminal, /dev/serial/by-id/...).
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
    // The texts the box lists, "Com1 (/dev/ttyS0)".
    QStringList Names() const;
    // What a text in the box opens: a listed entry (its label, or its bare name such as "com3"), otherwise the
    // text itself as a device path; invalid for an empty text.
    PortTarget TargetForText(const QString& text) const;
    // The list index of the entry the text names, -1 for a typed device.
    int IndexOfText(const QString& text) const;
    // Whether a text read from a file may go into the box as a device: a path under /dev/ (Unix) or COMn (Windows).
    static bool LooksLikeDevice(const QString& text);
    // An invalid target for an index outside the list.
    PortTarget TargetAt(int index) const;
    // The index a file stores: the list index of a "Com" entry, -1 for every other entry and for none.
    static int StoredIndex(int index) { return index >= 0 && index < kFixedPorts ? index : -1; }
    // The name a file stores beside the index (key PortName): the device of a system port, empty otherwise.
    QString StoredName(int index) const;
    // The index of the system port of that device (or, as older files hold it, that name); -1 when not listed.
    int IndexOfName(const QString& name) const;

private:
    QVector<PortTarget> m_entries;
};
