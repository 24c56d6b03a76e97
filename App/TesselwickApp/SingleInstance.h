#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tesselwick {

// One running program per data folder. The first start listens on a local
// socket in a private folder of the user's; a later start hands its URLs
// (or, with none, "activate") to it and ends.
class SingleInstance : public QObject {
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr int kConnectionTimeoutMs = 2000;
    static constexpr const char* kActivate = "activate";

    enum class Role {
        primary,    // this process serves; it may also run without a server when none could be set up
        forwarded,  // another process has the URLs now: end with 0
    };

    struct Handlers {
        std::function<void(const QStringList& urls)> openURLs;
        std::function<void()> activate;
        std::function<void(const QString& line)> log;
    };

    SingleInstance(QString dataFolder, Handlers handlers);
    ~SingleInstance() override;

    // Serves, or hands `urls` over to the process that does. Blocks at most a
    // few seconds; run it before the settings or the store are touched.
    Role claim(const QStringList& urls);
    bool isServing() const { return server_.isListening(); }
    void close();

    // `$XDG_RUNTIME_DIR` when it is a private folder of ours, else a private
    // `tesselwick-<uid>` folder in the temporary folder, made when missing.
    // Nothing when neither is a folder only we can use.
    static std::optional<QString> socketFolder();
    // A folder of ours, not a link, that no one else can read or enter.
    static bool isPrivateFolder(const QString& path);
    // The socket's path for a data folder: the folder's 64-bit FNV-1a in hex.
    static QString socketPath(const QString& folder, const QString& dataFolder);
    // The bytes a later start sends: one line per URL, or "activate", then an empty line.
    static QByteArray message(const QStringList& urls);

private:
    void accept();
    void serve(class QLocalSocket* socket);
    bool forward(class QLocalSocket& socket, const QStringList& urls);
    void deliver(const QByteArray& message);
    void log(const QString& line) const;

    QString dataFolder_;
    Handlers handlers_;
    QLocalServer server_;
};

}  // namespace tesselwick
