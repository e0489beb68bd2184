#pragma once

#include <QString>
#include <QVector>

// Line settings of a serial link, independent of any serial library.
enum class ReaderParity { None, Odd, Even, Mark, Space };
enum class ReaderStopBits { One, OneAndHalf, Two };

struct LineSettings
{
    qint32 baudRate = 9600;
    int dataBits = 8;
    ReaderParity parity = ReaderParity::None;
    ReaderStopBits stopBits = ReaderStopBits::One;

    bool operator==(const LineSettings& other) const
    {
        return baudRate == other.baudRate && dataBits == other.dataBits && parity == other.parity &&
               stopBits == other.stopBits;
    }
};

// One supported reader: its list text, its line settings written as texts, and the weight K of its readings.
struct ReaderModel
{
    QString name;
    QString baudRate;
    QString dataBits;
    QString parity;
    QString stopBits;
    int k = 128;
};

// The supported readers in list order; a file stores the index into this list.
const QVector<ReaderModel>& ReaderModels();

// "5".."8" give 5..8 data bits; anything else 5.
int TextToByteSize(const QString& text);
// "无" none, "奇" odd, "偶" even, "1" mark, "0" space; anything else none.
ReaderParity TextToParity(const QString& text);
// "1", "1.5", "2"; anything else one stop bit.
ReaderStopBits TextToStopBits(const QString& text);

// The line settings of the model at index, which must be valid.
LineSettings LineSettingsOf(int modelIndex);
