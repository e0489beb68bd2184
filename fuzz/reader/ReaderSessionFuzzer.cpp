// Drives the reading session with an arbitrary script of user actions, arriving bytes, elapsed timers and a lost
// link, and checks that its state stays one the window can show and that it only ever sends known commands.
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "reader/OneShotTimer.h"
#include "reader/ReaderPort.h"
#include "reader/ReaderSession.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

class ManualTimer final : public OneShotTimer
{
public:
    void Start(int, std::function<void()> onTimeout) override { m_onTimeout = std::move(onTimeout); }
    void Stop() override { m_onTimeout = nullptr; }
    bool IsActive() const override { return static_cast<bool>(m_onTimeout); }
    void Fire()
    {
        auto handler = std::move(m_onTimeout);
        m_onTimeout = nullptr;
        if (handler)
            handler();
    }

private:
    std::function<void()> m_onTimeout;
};

class ScriptPort final : public ReaderPort
{
public:
    bool Open(const QString&, const LineSettings&, QString* error) override
    {
        if (refuse) {
            *error = QStringLiteral("refused");
            return false;
        }
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    bool Write(const QByteArray& bytes) override
    {
        if (!open)
            return false;
        written.append(bytes);
        return true;
    }
    void Deliver(const QByteArray& bytes) { EmitBytes(bytes); }
    void Lose()
    {
        open = false;
        EmitLost(QStringLiteral("gone"));
    }

    bool open = false;
    bool refuse = false;
    QList<QByteArray> written;
};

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
    ScriptPort port;
    ManualTimer silence;
    ManualTimer pause;
    ManualTimer answer;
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
                session.SetModelIdx(op / 12 % 7 - 1);
                break;
            case 1:
                session.SetTarget(op & 0x10 ? PortTarget{QStringLiteral("Com1"), QStringLiteral("/dev/x")}
                                            : PortTarget{});
                break;
            case 2:
                port.refuse = op & 0x10;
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
                    port.Lose();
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
            Check(session.ConnectTag() == 0 || session.ConnectTag() == 1);
            Check(session.TrayTag() == 0 || session.TrayTag() == 1);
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
