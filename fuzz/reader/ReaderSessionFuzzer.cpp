// Drives the reading session with an arbitrary script of user actions, arriving bytes, elapsed timers and a lost
// link, and checks that its state stays one the window can show and that it only ever sends known commands.
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "reader/ReaderSession.h"
#include "support/FakeReaderLink.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_reader_session";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QuietUiServices services;
    ExperimentRecord record(services);
    FakeReaderPort port;
    FakeTimer silence;
    FakeTimer pause;
    FakeTimer answer;
    int finished = 0;
    {
        ReaderSession session(port, silence, pause, answer, services);
        QObject::connect(&session, &ReaderSession::finished, [&] { ++finished; });
        session.SetRecord(&record);
        bool shutDown = false; // the window closed: its buttons no longer matter

        size_t at = 0;
        while (at < size) {
            const uint8_t op = data[at++];
            switch (op % 12) {
            case 0:
                session.SetModelIndex(op / 12 % 7 - 1);
                break;
            case 1:
                session.SetTarget(op & 0x10 ? PortTarget{QStringLiteral("Com1"), QStringLiteral("/dev/x")}
                                            : PortTarget{});
                break;
            case 2:
                port.openError = op & 0x10 ? QStringLiteral("refused") : QString();
                session.ToggleConnection();
                break;
            case 3:
                session.ToggleTray();
                break;
            case 4:
                session.StartReading();
                break;
            case 5:
            case 6: {
                // A run of raw bytes: the next byte gives its length.
                const size_t length = at < size ? data[at++] : 0;
                const size_t take = std::min(length, size - at);
                const QByteArray bytes(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(take));
                at += take;
                if (port.IsOpen())
                    port.Deliver(bytes);
                break;
            }
            case 7: {
                // A well-formed message.
                static const QByteArray messages[] = {"start", "end", "ok", QByteArray("ok\x01\x02\x03", 5)};
                const QByteArray& message = messages[op / 12 % 4];
                if (port.IsOpen())
                    port.Deliver(message);
                silence.Fire();
                break;
            }
            case 8:
                silence.Fire();
                break;
            case 9:
                pause.Fire();
                break;
            case 10:
                if (port.IsOpen())
                    port.Lose(QStringLiteral("gone"));
                break;
            case 11:
                if (op & 0x80) {
                    session.Shutdown();
                    shutDown = true;
                } else {
                    answer.Fire(); // the reader fell silent
                }
                break;
            }

            const int progress = session.Progress();
            Check(progress == 0 || progress == 40 || progress == 80 || progress == 90 || progress == 100);
            // Tray and Read are only usable on an open link.
            Check(!(session.TrayEnabled() || session.ReadEnabled()) || port.IsOpen() || finished > 0 || shutDown);
            Check(!shutDown || !port.IsOpen());
            Check(finished <= 1);
        }
        for (const QByteArray& command : port.written)
            Check(command == "q" || command == "d" || command == "sb12" || command == "e");
    }
    Check(!port.IsOpen());
    return 0;
}
