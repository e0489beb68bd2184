#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class ExperimentRecord;

// The bytes exchanged with a microplate reader. Commands are their ASCII characters with no terminator; each
// message from the reader is one received block (see BlockFramer).
namespace ReaderCommand {
inline const QByteArray TrayIn = QByteArrayLiteral("q");
inline const QByteArray TrayOut = QByteArrayLiteral("d");
inline const QByteArray Read = QByteArrayLiteral("sb12");
inline const QByteArray Acknowledge = QByteArrayLiteral("e");
} // namespace ReaderCommand

namespace ReaderMessageBytes {
inline const QByteArray Start = QByteArrayLiteral("start");
inline const QByteArray End = QByteArrayLiteral("end");
inline const QByteArray DataPrefix = QByteArrayLiteral("ok");
} // namespace ReaderMessageBytes

enum class ReaderMessage { Start, Data, End, Other };

// Exact, case-sensitive: "start" and "end" must be the whole block, a data block begins with "ok".
ReaderMessage ClassifyBlock(const QByteArray& block);

// One decoded well: row 0..7 (A..H), column 0..11 (1..12), OD text "0.0000".
struct WellReading
{
    int row = 0;
    int col = 0;
    QString od;
};

constexpr int kReaderWells = 96;
constexpr int kReaderRows = 8;

// The OD of one group, b0 + (b1 * k + b2) / 1000, summed as (b1 * k) / 1000, then b0, then b2 / 1000 in extended
// precision, as the text "0.0000".
QString ReadingText(quint8 b0, quint8 b1, quint8 b2, int k);

// The wells of a data block ("ok" and three bytes per well, column by column: A1, B1 .. H1, A2 .. H12). An
// incomplete last group and groups beyond the 96th are ignored. A block that is not a data block gives no wells.
QVector<WellReading> DecodeReading(const QByteArray& block, int k);

// Writes the wells of a data block into the record's absorbances; wells the block does not cover keep their values.
// Returns the number of wells written.
int ParseReading(const QByteArray& block, int k, ExperimentRecord& record);

// The group of bytes a reader sends for an OD (the inverse of ReadingText to three decimals). Values are clamped to
// what three bytes can carry, 0 .. 255.999.
QByteArray EncodeGroup(double od, int k);

// A whole data block for the given ODs in plate order (column by column); at most 96 are used.
QByteArray EncodeReading(const QVector<double>& odsInPlateOrder, int k);
