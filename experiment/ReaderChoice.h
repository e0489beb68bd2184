#pragma once

#include <QString>

// The microplate reader an experiment is set up for, as its file keeps it (keys ReaderModelIdx, PortNoIdx and
// PortName). The values are held as read, also those this machine does not list, so that a file, and a recorded
// revision, is written back exactly as it was unless the user picks another reader. The line settings follow from
// the model.
struct ReaderChoice
{
    // Index into the reader models; -1 for none.
    int modelIndex = -1;
    // Index of a fixed port ("Com1".."Com9"); -1 for none and for every port without a fixed index.
    int portIndex = -1;
    // The device of a port without a fixed index (a USB adapter, a typed device); empty when there is none.
    QString portName;
    // Whether the file had the key PortName, even empty: it is written again then, and otherwise only with a name.
    bool portNameKey = false;

    bool operator==(const ReaderChoice& other) const
    {
        return modelIndex == other.modelIndex && portIndex == other.portIndex && portName == other.portName &&
               portNameKey == other.portNameKey;
    }
    bool operator!=(const ReaderChoice& other) const { return !(*this == other); }
};
