#pragma once

#include "reader/BlockFramer.h"
#include "reader/OneShotTimer.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QVector>

// Acts as a microplate reader on a serial device: answers "sb12" with "start" and, after a pause the framing
// notices, the data message for its plate; answers "e" with "end"; takes "q" and "d" silently. A fault mode makes
// it misbehave the way a noisy cable or a reader in the wrong mode would.
class ReaderSimulator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ReaderSimulator)

public:
    enum class Fault {
        None,
        Garbage, // stray blocks before and between the messages; the reading still completes
        Split,   // the data message in two blocks with a pause between them
        Merge,   // "start" and the data message in one burst
        Silent,  // never answers
    };

    // Pause between two messages: well above the 100 ms that end a block.
    static constexpr int kGapMs = 300;

    ReaderSimulator(int modelIndex, const QVector<double>& odsInPlateOrder, Fault fault, QObject* parent = nullptr);

    // Opens the device with the model's line settings; false with the reason in error.
    bool Open(const QString& device, QString* error);

    // The demo plate: 96 ODs in plate order, from 0.050 rising by 0.037 per well.
    static QVector<double> DemoPlate();

Q_SIGNALS:
    // The device went away; the simulator has closed it.
    void lost(const QString& reason);

private:
    struct Step
    {
        int delayMs;
        QByteArray bytes;
    };

    void OnBlock(const QByteArray& block);
    void Play(QVector<Step> steps);

    int m_modelIndex;
    Fault m_fault;
    QByteArray m_data;
    QSerialPort m_port;
    QtOneShotTimer m_silence;
    BlockFramer m_framer;
    bool m_lost = false;
};
