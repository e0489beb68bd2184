#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Files handed from a second start of the program to the one already running, over a local socket per user, home
// folder and display: a file opened from the file manager while the program runs opens in the running window (which
// asks about unsaved work as Open Data does) instead of a second window with a recovery slot of its own.
//
// The message is the files' absolute paths, one per line in UTF-8, ended by an empty line; the running program
// answers "ok" once it has taken them, before it opens them.
class InstanceHandover final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(InstanceHandover)

public:
    // The socket's name for this user, home folder and display (short enough for any socket path).
    static QString ServerName();
    // Hands the files to the program listening on name; true when it took them within timeoutMs. False at once when
    // none listens (the caller then starts a program of its own).
    static bool HandOver(const QString& name, const QStringList& files, int timeoutMs = 3000);

    explicit InstanceHandover(QObject* parent = nullptr);
    ~InstanceHandover() override;

    // Starts listening for hand-overs; a socket that a program which died left behind is replaced. False when the
    // name cannot be listened on (the program then runs without taking hand-overs).
    bool Listen(const QString& name);

Q_SIGNALS:
    // Files another start of the program handed over, in the order given.
    void filesHandedOver(const QStringList& files);

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QLocalServer* m_server;
};
