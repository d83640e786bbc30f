/*
 * Settles whether this start passes its files to a running instance or becomes the one that later
 * starts talk to. Claim takes the lock, tries HandOver as a client, and listens only when nobody
 * took the files. After that Accept and Serve work from the event loop, gathering each
 * connection's bytes until Decode finds a whole message, then answering and calling the handler.
 * Encode and Decode must be changed together, since they share the format.
 */
#include "app/single_instance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <memory>

#include "platform/files.h"

namespace quillet {
namespace {

constexpr char kHeader[] = "QUILLET-FILES 1\n";
constexpr qsizetype kHeaderSize = sizeof(kHeader) - 1;
constexpr char kAnswer[] = "OK\n";
// Far more than any list of paths; a sender past it is cut off.
constexpr qsizetype kMaxMessage = qsizetype(16) << 20;
constexpr int kLockWaitMs = 3000;
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
// A sender that stays silent this long is cut off.
constexpr int kIdleMs = 10000;

QByteArray Encode(const std::vector<std::u16string>& files) {
    QByteArray message(kHeader, kHeaderSize);
    for (const std::u16string& file : files) {
        const std::string native = NativePath(file);
        message.append(native.data(), qsizetype(native.size()));
        message.append('\0');
    }
    message.append('\0');
    return message;
}

enum class Decoded { Incomplete, Complete, Invalid };

Decoded Decode(const QByteArray& message, std::vector<std::u16string>& files) {
    // A message still shorter than the header is compared with the header's beginning, so a wrong
    // sender is refused at its first wrong byte instead of being waited for.
    const qsizetype headerPart = std::min(message.size(), kHeaderSize);
    if (QByteArrayView(message).first(headerPart) != QByteArrayView(kHeader, headerPart)) return Decoded::Invalid;
    if (message.size() > kMaxMessage) return Decoded::Invalid;
    files.clear();
    qsizetype at = kHeaderSize;
    while (at < message.size()) {
        const qsizetype end = message.indexOf('\0', at);
        if (end < 0) return Decoded::Incomplete;
        // An empty entry is the final NUL and must be the last byte. Directly after the header it
        // means a valid message with no files; anything behind it makes the message invalid.
        if (end == at) return end + 1 == message.size() ? Decoded::Complete : Decoded::Invalid;
        files.push_back(PathFromNative(std::string_view(message.constData() + at, std::size_t(end - at))));
        at = end + 1;
    }
    return Decoded::Incomplete;
}

QString SocketPath(const QString& folder) { return folder + QStringLiteral("/quillet.socket"); }

}  // namespace

QString RuntimeFolder() {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    return folder;
}

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;  // the server closes and removes its socket

SingleInstance::Role SingleInstance::Claim(const std::vector<std::u16string>& files) {
    if (folder_.isEmpty()) return Role::Alone;
    // Held until this instance listens, so that a second start at the same
    // moment waits and then finds it.
    QLockFile lock(folder_ + QStringLiteral("/quillet.lock"));
    // The holder of the lock may already be listening, so the files are offered once more before
    // this start settles for running alone.
    if (!lock.tryLock(kLockWaitMs)) return HandOver(files) ? Role::HandedOver : Role::Alone;
    if (HandOver(files)) return Role::HandedOver;
    return Listen() ? Role::First : Role::Alone;
}

bool SingleInstance::HandOver(const std::vector<std::u16string>& files) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(folder_));
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(Encode(files));
    while (socket.bytesToWrite() > 0) {
        // The limit applies to each wait for progress, not to the whole transfer.
        if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    }
    QByteArray answer = socket.readAll();
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerMs)) answer += socket.readAll();
    return answer == kAnswer;
}

bool SingleInstance::Listen() {
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered, so a socket file there was left by an instance that
    // did not end cleanly.
    QLocalServer::removeServer(SocketPath(folder_));
    if (!server->listen(SocketPath(folder_))) return false;
    // Until listening succeeds, the unique_ptr deletes the server on the early return. From here
    // its QObject parent owns it, and server_ is a plain pointer.
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) Serve(socket);
}

void SingleInstance::Serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // With the socket as context object, the timer lapses when the socket is deleted first.
    QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
    // Shared by all calls of read, because a message may arrive in several pieces and each call
    // decodes everything received so far.
    auto message = std::make_shared<QByteArray>();
    auto read = [this, socket, message] {
        message->append(socket->readAll());
        std::vector<std::u16string> files;
        switch (Decode(*message, files)) {
        case Decoded::Incomplete: return;
        case Decoded::Invalid: socket->abort(); return;
        case Decoded::Complete: break;
        }
        socket->write(kAnswer);
        socket->disconnectFromServer();  // after the answer has gone out
        if (handler_) handler_(std::move(files));
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    // Data that came in before the connection above was made may raise no further signal, so it is
    // read at once.
    if (socket->bytesAvailable() > 0) read();
}

}  // namespace quillet
