#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace busaddr::test {

// bussim on a pseudo-terminal with a serial device server (Debian's ser2net) in front of it,
// both started for one test and stopped with it: ser2net listens on a free loopback port
// with a configuration of its own, a Telnet RFC 2217 accepter whose device is bussim's pty.
class DeviceServerStand {
public:
    struct Options {
        QStringList simArgs { QStringLiteral("--no-wire-timing") }; // besides --pty, --journal, --state
        QByteArray installation;    // bussim's installation as JSON; empty for the default one
        bool charDelay = false;     // ser2net's wait for more device bytes before it sends
    };

    DeviceServerStand() : DeviceServerStand(Options {}) {}
    explicit DeviceServerStand(const Options& options);
    ~DeviceServerStand();
    DeviceServerStand(const DeviceServerStand&) = delete;
    DeviceServerStand& operator=(const DeviceServerStand&) = delete;

    // Empty when both run; otherwise what went wrong.
    const QString& problem() const { return m_problem; }
    // What the port selector takes: rfc2217://127.0.0.1:PORT.
    QString selectorText() const;
    quint16 port() const { return m_port; }
    const QString& ptyPath() const { return m_pty; }
    QString journalPath() const { return m_dir.filePath(QStringLiteral("journal.txt")); }
    QString statePath() const { return m_dir.filePath(QStringLiteral("state.json")); }
    QString serverLogPath() const { return m_dir.filePath(QStringLiteral("ser2net.log")); }
    // The configuration ser2net was started with, as a technician would write it.
    QByteArray serverConfig() const;

    // The journal's lines with this tag ("frame", "drop", ...), the tag and time cut off.
    QStringList journal(const QString& tag) const;
    // bussim's state file as it stands.
    QByteArray state() const;

    // The device server goes away (killed), or bussim (the line under the server) does.
    void killServer();
    void killSim();
    // The device server comes back on the same port; false when it does not.
    bool restartServer();

    // Where ser2net is; empty when it is not installed.
    static QString serverProgram();

private:
    bool startServer(quint16 port);

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_sim;
    QProcess m_server;
    QString m_pty;
    quint16 m_port = 0;
    QString m_problem;
};

} // namespace busaddr::test
