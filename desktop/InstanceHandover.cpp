#include "desktop/InstanceHandover.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// Far more than any hand-over needs; a peer that sends more is not one of ours.
constexpr qint64 kMaxMessage = 1 << 20;

} // namespace

QString InstanceHandover::ServerName()
{
    // Tests and several desktops of one user each get their own; a hash keeps the socket path short.
    const QByteArray key = qgetenv("USER") + '\n' + QDir::homePath().toUtf8() + '\n' + qgetenv("DISPLAY") + '\n' +
                           qgetenv("WAYLAND_DISPLAY");
    return QStringLiteral("corvane-elisa-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool InstanceHandover::HandOver(const QString& name, const QStringList& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    // A listening program accepts at once; nobody listening fails at once too.
    if (!socket.waitForConnected(std::min(timeoutMs, 1000)))
        return false;
    QByteArray message;
    for (const QString& file : files)
        message += file.toUtf8() + '\n';
    message += '\n';
    socket.write(message);
    QDeadlineTimer deadline(timeoutMs);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer == kAnswer;
}

InstanceHandover::InstanceHandover(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Only this user may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceHandover::Accept);
}

InstanceHandover::~InstanceHandover() = default;

bool InstanceHandover::Listen(const QString& name)
{
    // A program that answers keeps its name: listening with access options would quietly replace its socket.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    if (m_server->listen(name))
        return true;
    // The name is taken by a socket file a crashed program left; it goes.
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceHandover::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Read(socket);
    }
}

void InstanceHandover::Read(QLocalSocket* socket)
{
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    if (received.size() > kMaxMessage) {
        socket->abort();
        return;
    }
    const qsizetype end = received.startsWith('\n') ? 0 : received.indexOf("\n\n");
    if (end < 0) {
        socket->setProperty("received", received);
        return;
    }
    QStringList files;
    for (const QByteArray& line : received.left(end).split('\n'))
        if (!line.isEmpty())
            files.append(QString::fromUtf8(line));
    socket->setProperty("received", QByteArray());
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    if (!files.isEmpty())
        Q_EMIT filesHandedOver(files);
}
