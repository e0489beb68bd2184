#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Files handed from a second start of the program to the one already running, over a local socket per user, home
// folder and display: a file opened from the file manager while the program runs opens in the running window (which
// asks about unsaved work as Open Data does) instead of a second window with a recovery slot of its own.
//
// The socket lives in a folder only its user can enter ($XDG_RUNTIME_DIR, else a folder of the program's own under
// the cache folder), and each end checks that the other runs as the same user: another account can neither take the
// name first nor hand files over. The message is the files' absolute paths, one per line in UTF-8, ended by an empty
// line; the running program answers "ok" once it has taken them, before it opens them. It holds at most a few
// connections at a time, each for at most a few seconds and kMaxMessage bytes: a sender that is slower, sends more or
// comes beyond them is dropped.
class InstanceHandover final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(InstanceHandover)

public:
    static constexpr qint64 kMaxMessage = 64 * 1024;
    static constexpr int kMaxConnections = 8;

    // The socket's path for this user, home folder and display; empty when no folder that only this user can enter
    // is to be had (the program then runs without hand-overs).
    static QString ServerName();
    // Whether a folder is fit to hold the socket: a real folder (no link) owned by this user that nobody else may
    // enter, list or write.
    static bool IsPrivateFolder(const QString& path);
    // Hands the files to the program listening on name; true when it took them within timeoutMs. False at once when
    // none listens or the listener runs as another user (the caller then starts a program of its own).
    static bool HandOver(const QString& name, const QStringList& files, int timeoutMs = 3000);

    explicit InstanceHandover(QObject* parent = nullptr);
    ~InstanceHandover() override;

    // Starts listening for hand-overs; a socket that a program which died left behind, or one that does not answer
    // as this user, is replaced. False when the name cannot be listened on (the program then runs without taking
    // hand-overs).
    bool Listen(const QString& name);
    // How long a sender may take to send its message; 5 seconds unless set.
    void SetSendLimit(int milliseconds) { m_sendLimitMs = milliseconds; }

Q_SIGNALS:
    // Files another start of the program handed over, in the order given.
    void filesHandedOver(const QStringList& files);

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QLocalServer* m_server;
    int m_open = 0;
    int m_sendLimitMs = 5000;
};
