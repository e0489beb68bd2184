/*
 * Decodes and builds the reader's data blocks: "ok" followed by three bytes per well.
 * DecodeReading checks the block with ClassifyBlock, turns each group into OD text through
 * ReadingText and places it by plate order. ParseReading writes those wells into a record, and
 * EncodeGroup and EncodeReading build the same layout from ODs.
 */
#include "reader/ReaderProtocol.h"

#include "base/NumberFormat.h"
#include "experiment/ExperimentRecord.h"

#include <algorithm>
#include <cmath>

ReaderMessage ClassifyBlock(const QByteArray& block)
{
    if (block == ReaderMessageBytes::Start)
        return ReaderMessage::Start;
    if (block == ReaderMessageBytes::End)
        return ReaderMessage::End;
    if (block.startsWith(ReaderMessageBytes::DataPrefix))
        return ReaderMessage::Data;
    return ReaderMessage::Other;
}

QString ReadingText(quint8 b0, quint8 b1, quint8 b2, int k)
{
    // Example with k 128 and bytes 1, 2, 5: 2 × 128 / 1000 = 0.256, plus 1 is 1.256, plus 0.005 is
    // 1.261, giving "1.2610".
    long double od = static_cast<long double>(b1) * k / 1000.0L;
    od += b0;
    od += static_cast<long double>(b2) / 1000.0L;
    return FormatFixed(static_cast<double>(od), 4);
}

QVector<WellReading> DecodeReading(const QByteArray& block, int k)
{
    QVector<WellReading> wells;
    if (ClassifyBlock(block) != ReaderMessage::Data)
        return wells;
    // A data block holds at least the two prefix bytes, so the size minus 2 is never negative; 292
    // bytes give 96 groups.
    const qsizetype groups = std::min<qsizetype>((block.size() - 2) / 3, kReaderWells);
    wells.reserve(groups);
    for (qsizetype g = 0; g < groups; ++g) {
        const qsizetype at = 2 + 3 * g;
        const auto byte = [&block](qsizetype i) { return static_cast<quint8>(block.at(i)); };
        // Columns fill first by row: group 9 is row 1, column 1, well B2.
        wells.append({static_cast<int>(g % kReaderRows), static_cast<int>(g / kReaderRows),
                      ReadingText(byte(at), byte(at + 1), byte(at + 2), k)});
    }
    return wells;
}

int ParseReading(const QByteArray& block, int k, ExperimentRecord& record)
{
    const QVector<WellReading> wells = DecodeReading(block, k);
    for (const WellReading& well : wells)
        record.SetAbsorbance(well.row, well.col, well.od);
    return static_cast<int>(wells.size());
}

QByteArray EncodeGroup(double od, int k)
{
    if (!std::isfinite(od))
        od = 0;
    // Example with k 128: 1.261 gives milli 1261, whole 1 and rest 261, so the bytes are 1, 261 /
    // 128 = 2 and 261 % 128 = 5, which ReadingText turns back into "1.2610".
    const long long milli = std::llround(std::clamp(od, 0.0, 255.999) * 1000.0);
    const long long whole = std::min<long long>(milli / 1000, 255);
    const long long rest = milli - whole * 1000;
    QByteArray group(3, '\0');
    group[0] = static_cast<char>(whole);
    group[1] = static_cast<char>(rest / k);
    group[2] = static_cast<char>(rest % k);
    return group;
}

QByteArray EncodeReading(const QVector<double>& odsInPlateOrder, int k)
{
    QByteArray block = ReaderMessageBytes::DataPrefix;
    const qsizetype count = std::min<qsizetype>(odsInPlateOrder.size(), kReaderWells);
    for (qsizetype i = 0; i < count; ++i)
        block += EncodeGroup(odsInPlateOrder.at(i), k);
    return block;
}
