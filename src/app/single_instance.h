#pragma once
// One window per user: a start while the program already runs hands its files
// to the running instance, which adds them and comes to the front, and then
// ends. The instances meet at a local socket in the user's private runtime
// folder ($XDG_RUNTIME_DIR); a lock file there keeps two starts at the same
// moment from both becoming the first.
//
// What travels is a header line, each path's bytes followed by a NUL, and a
// final NUL; the running instance answers "OK\n" once it has taken them.
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace quillet {

// $XDG_RUNTIME_DIR when it is set and names a folder, else empty.
QString RuntimeFolder();

class SingleInstance : public QObject {
public:
    // What Claim found.
    enum class Role {
        HandedOver,  // an instance runs and took the files; this one should end
        First,       // none ran; later starts hand their files to this one
        Alone,       // no runtime folder or socket: this instance runs on its own
    };
    using Handler = std::function<void(std::vector<std::u16string> files)>;

    // `folder` holds the socket and the lock file; empty makes every Claim Alone.
    explicit SingleInstance(QString folder);
    ~SingleInstance() override;

    Role Claim(const std::vector<std::u16string>& files);

    // Called on this thread with the files of every later start (possibly
    // none: the start only asks to be shown).
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

private:
    bool HandOver(const std::vector<std::u16string>& files);
    bool Listen();
    void Accept();
    void Serve(QLocalSocket* socket);

    QString folder_;
    QLocalServer* server_ = nullptr;
    Handler handler_;
};

}  // namespace quillet
