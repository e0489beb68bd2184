// Feeds arbitrary bytes through the block framer and the message decoder, in pieces and with silences chosen by the
// input, and checks every decoded OD against an exact integer computation.
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "reader/BlockFramer.h"
#include "reader/ReaderProtocol.h"
#include "support/FakeReaderLink.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

QString ExactText(int b0, int b1, int b2, int k)
{
    const long milli = 1000L * b0 + static_cast<long>(b1) * k + b2;
    return QStringLiteral("%1.%2").arg(milli / 1000).arg(milli % 1000, 3, 10, QLatin1Char('0')) + QLatin1Char('0');
}

void CheckBlock(const QByteArray& block, int k, ExperimentRecord& record)
{
    const ReaderMessage kind = ClassifyBlock(block);
    Check((kind == ReaderMessage::Start) == (block == "start"));
    Check((kind == ReaderMessage::End) == (block == "end"));
    Check((kind == ReaderMessage::Data) == (block.size() >= 2 && block[0] == 'o' && block[1] == 'k'));

    const QVector<WellReading> wells = DecodeReading(block, k);
    const qsizetype expected = kind == ReaderMessage::Data ? std::min<qsizetype>((block.size() - 2) / 3, 96) : 0;
    Check(wells.size() == expected);
    for (qsizetype g = 0; g < wells.size(); ++g) {
        const auto byte = [&](qsizetype i) { return static_cast<quint8>(block.at(2 + 3 * g + i)); };
        Check(wells[g].row == g % 8 && wells[g].col == g / 8);
        Check(wells[g].od == ExactText(byte(0), byte(1), byte(2), k));
    }
    Check(ParseReading(block, k, record) == wells.size());
    for (const WellReading& well : wells)
        Check(record.Absorbance(well.row, well.col).size() >= 6);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_reader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QuietUiServices services;
    static ExperimentRecord record(services);

    if (size < 1)
        return 0;
    // First byte: the model's weight and how the rest is cut into arrivals and silences.
    const int k = (data[0] & 1) ? 256 : 128;
    const int piece = 1 + (data[0] >> 1);
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    FakeTimer silence;
    QByteArray received;
    BlockFramer framer(silence);
    QObject::connect(&framer, &BlockFramer::blockReady, [&](const QByteArray& block) {
        Check(!block.isEmpty() && block.size() <= BlockFramer::kMaxBlock);
        received += block;
        CheckBlock(block, k, record);
    });
    for (qsizetype at = 0; at < input.size(); at += piece) {
        framer.Feed(input.mid(at, piece));
        Check(silence.IsActive() == (framer.PendingSize() > 0));
        // A byte 0x7E in a piece stands for a silence after it.
        if (input.mid(at, piece).contains('\x7e'))
            silence.Fire();
    }
    silence.Fire();
    Check(framer.PendingSize() == 0);
    Check(received == input);
    return 0;
}
