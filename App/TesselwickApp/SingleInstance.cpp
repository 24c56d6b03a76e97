/*
 * Decides at start whether this process serves or hands its URLs to one already running. claim()
 * finds a private folder, derives the socket's name from the data folder, and under a lock file
 * either connects and forwards or starts listening. The serving side collects bytes until an empty
 * line, answers, and only then passes the URLs or the activation to the handlers. Failure to set
 * up the socket still yields the primary role, so the program runs anyway.
 */
#include "TesselwickApp/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include "Foundation/FNV1a.h"

namespace tesselwick {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kLockTimeoutMs = 5000;
const QByteArray kEndOfMessage = "\n\n";
const QByteArray kReply = "ok\n";

// A URL on one line: the line ends it, so line breaks in it are encoded.
QByteArray oneLine(const QString& url) {
    // For example, a URL holding a line feed between a and b is sent as a%0Ab.
    QByteArray bytes = url.toUtf8();
    bytes.replace("\r", "%0D");
    bytes.replace("\n", "%0A");
    return bytes;
}

}  // namespace

SingleInstance::SingleInstance(QString dataFolder, Handlers handlers)
    : dataFolder_(std::move(dataFolder)), handlers_(std::move(handlers)) {
    // Has to be set before listen(), which creates the socket with these permissions.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() { close(); }

void SingleInstance::close() { server_.close(); }

bool SingleInstance::isPrivateFolder(const QString& path) {
    struct stat info {};
    // lstat does not follow links, so a link to a folder fails the directory test below.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    // The mask covers the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> SingleInstance::socketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/tesselwick-%1").arg(::getuid());
    // mkdir fails when the name is taken, by a link too; the check below then decides.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own)) return own;
    return std::nullopt;
}

QString SingleInstance::socketPath(const QString& folder, const QString& dataFolder) {
    const QByteArray bytes = dataFolder.toUtf8();
    // The path is hashed as written, so two spellings of one folder give two sockets. The hash is
    // padded to 16 hex digits, which keeps the name's length fixed.
    const auto hash = FNV1a::hash(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return folder + QStringLiteral("/tesselwick-%1.sock").arg(hash, 16, 16, QLatin1Char('0'));
}

// Two URLs a and b give "a\nb\n\n"; an empty list gives "activate\n\n".
QByteArray SingleInstance::message(const QStringList& urls) {
    QByteArray bytes;
    if (urls.isEmpty()) bytes += QByteArray(kActivate) + "\n";
    for (const QString& url : urls) {
        if (!url.isEmpty()) bytes += oneLine(url) + "\n";
    }
    return bytes + "\n";
}

SingleInstance::Role SingleInstance::claim(const QStringList& urls) {
    const auto folder = socketFolder();
    if (!folder) {
        log(QStringLiteral("No private folder for the instance socket; running without one"));
        return Role::primary;
    }
    const QString path = socketPath(*folder, dataFolder_);
    // Two starts at once: the second waits until the first listens, then hands over.
    QLockFile lock(path + QStringLiteral(".lock"));
    // The lock is held until this method returns, thus past listen(). Waits are bounded: 5 s here,
    // 1 s to connect and 2 s for each wait on the reply.
    if (!lock.tryLock(kLockTimeoutMs)) {
        log(QStringLiteral("The instance lock is held; running without the socket"));
        return Role::primary;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        // A missing reply is only logged; something is listening on the socket, so this process
        // does not serve as well.
        if (!forward(socket, urls)) log(QStringLiteral("The running instance did not answer"));
        return Role::forwarded;
    }
    // Only a refused connection means a socket left by a process that died.
    if (socket.error() == QLocalSocket::ConnectionRefusedError) QLocalServer::removeServer(path);
    if (!server_.listen(path)) log(QStringLiteral("Cannot listen for other starts: ") + server_.errorString());
    return Role::primary;
}

bool SingleInstance::forward(QLocalSocket& socket, const QStringList& urls) {
    socket.write(message(urls));
    socket.flush();
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(kConnectionTimeoutMs)) reply += socket.readAll();
    return reply.startsWith(kReply);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
}

void SingleInstance::serve(QLocalSocket* socket) {
    // The socket deletes itself once disconnected, and the timer below goes with it because the
    // socket is its context.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that stalls or floods is cut off; the next one is served.
    QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
    // One byte over the limit is let in, so that 65537 bytes can be told from a permitted 65536.
    socket->setReadBufferSize(kMaxMessageBytes + 1);
    // Shared with the slot because a message may arrive in several pieces.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
        *received += socket->read(kMaxMessageBytes + 1 - received->size());
        const qsizetype end = received->indexOf(kEndOfMessage);
        if (end < 0) {
            if (received->size() > kMaxMessageBytes) {
                log(QStringLiteral("A start sent too much; closed"));
                socket->abort();
            }
            return;
        }
        // Keeps the last line's own line break: in "a\nb\n\n" the end is found at 3, and the first
        // 4 bytes are "a\nb\n".
        const QByteArray message = received->left(end + 1);
        received->clear();
        // Answered before delivery, so the waiting process can end without waiting for the URLs to
        // open.
        socket->write(kReply);
        socket->flush();
        socket->disconnectFromServer();
        deliver(message);
    });
}

void SingleInstance::deliver(const QByteArray& message) {
    QStringList urls;
    for (const QByteArray& line : message.split('\n')) {
        if (line.isEmpty()) continue;
        if (line == kActivate) {
            // URLs gathered so far are opened first, which keeps the order sent: a, activate, b
            // opens a, activates, then opens b.
            if (!urls.isEmpty() && handlers_.openURLs) handlers_.openURLs(urls);
            urls.clear();
            if (handlers_.activate) handlers_.activate();
        } else {
            urls.append(QString::fromUtf8(line));
        }
    }
    if (!urls.isEmpty() && handlers_.openURLs) handlers_.openURLs(urls);
}

void SingleInstance::log(const QString& line) const {
    if (handlers_.log) handlers_.log(line);
}

}  // namespace tesselwick
