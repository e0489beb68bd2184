#include "desktop/InstanceHandover.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kAnswer = QByteArrayLiteral("ok\n");

// Whether the process at the other end of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    const auto handle = static_cast<int>(socket.socketDescriptor());
    if (handle < 0 || ::getsockopt(handle, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == ::getuid();
}

// The folder for the socket: the session's runtime folder, else one of the program's own under the cache folder,
// made for this user alone. Empty when neither is private.
QString SocketFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && InstanceHandover::IsPrivateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString own = cache + QStringLiteral("/corvane-elisa-sockets");
    // Made with no access for others from the start; one that is there already must have been made so.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return InstanceHandover::IsPrivateFolder(own) ? own : QString();
}

} // namespace

bool InstanceHandover::IsPrivateFolder(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString InstanceHandover::ServerName()
{
    const QString folder = SocketFolder();
    if (folder.isEmpty())
        return QString();
    // Several desktops of one user each get their own; a hash keeps the socket path short.
    const QByteArray key = qgetenv("USER") + '\n' + QDir::homePath().toUtf8() + '\n' + qgetenv("DISPLAY") + '\n' +
                           qgetenv("WAYLAND_DISPLAY");
    return folder + QStringLiteral("/corvane-elisa-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool InstanceHandover::HandOver(const QString& name, const QStringList& files, int timeoutMs)
{
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    // A listening program accepts at once; nobody listening fails at once too.
    if (!socket.waitForConnected(std::min(timeoutMs, 1000)))
        return false;
    // The files never go to a listener of another account.
    if (!PeerIsThisUser(socket))
        return false;
    QByteArray message;
    for (const QString& file : files)
        message += file.toUtf8() + '\n';
    message += '\n';
    if (message.size() > kMaxMessage)
        return false;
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
    m_server->setMaxPendingConnections(kMaxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceHandover::Accept);
}

InstanceHandover::~InstanceHandover() = default;

bool InstanceHandover::Listen(const QString& name)
{
    if (name.isEmpty())
        return false;
    // A program of ours that answers keeps its name: listening with access options would quietly replace its socket.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500) && PeerIsThisUser(probe))
            return false;
    }
    if (m_server->listen(name))
        return true;
    // The name is taken by a socket file a crashed program left, or by a listener that is not ours; it goes.
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceHandover::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= kMaxConnections || !PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        socket->setReadBufferSize(kMaxMessage + 1);
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that takes longer than a hand-over ever does is dropped, with what it sent.
        QTimer::singleShot(m_sendLimitMs, socket, [socket] {
            if (socket->property("answered").toBool())
                return;
            socket->abort();
            socket->deleteLater();
        });
        Read(socket);
    }
}

void InstanceHandover::Read(QLocalSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray received = socket->property("received").toByteArray() + socket->read(kMaxMessage + 1);
    if (received.size() > kMaxMessage) {
        socket->abort();
        socket->deleteLater();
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
    socket->setProperty("answered", true);
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    if (!files.isEmpty())
        Q_EMIT filesHandedOver(files);
}
