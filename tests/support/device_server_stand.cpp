#include "device_server_stand.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace busaddr::test {

namespace {

quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Something listens on 127.0.0.1:port, as the kernel's table of TCP sockets says; asked
// there rather than by connecting, which would open a session of the server.
bool listening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace

QString DeviceServerStand::serverProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("ser2net"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    return found;
}

DeviceServerStand::DeviceServerStand(const Options& options) : m_options(options)
{
    if (serverProgram().isEmpty()) {
        m_problem = QStringLiteral("ser2net is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    QStringList args = m_options.simArgs;
    args << QStringLiteral("--pty") << QStringLiteral("--journal") << journalPath() << QStringLiteral("--state")
         << statePath();
    if (!m_options.installation.isEmpty()) {
        QFile config(m_dir.filePath(QStringLiteral("installation.json")));
        config.open(QIODevice::WriteOnly);
        config.write(m_options.installation);
        config.close();
        args << QStringLiteral("--config") << config.fileName();
    }
    m_sim.start(QStringLiteral(BUSSIM_PATH), args);
    if (!m_sim.waitForReadyRead(5000)) {
        m_problem = QStringLiteral("bussim did not start: ") + QString::fromUtf8(m_sim.readAllStandardError());
        return;
    }
    m_pty = QString::fromUtf8(m_sim.readLine()).trimmed().section(QLatin1Char(' '), -1);
    // A port found free may be taken before ser2net binds it: try another then.
    for (int attempt = 0; attempt < 3 && !startServer(freeLoopbackPort()); ++attempt) {}
}

DeviceServerStand::~DeviceServerStand()
{
    killServer();
    killSim();
}

QByteArray DeviceServerStand::serverConfig() const
{
    QByteArray config = "%YAML 1.1\n---\nconnection: &bus\n"
                        "  accepter: telnet(rfc2217),tcp,127.0.0.1," + QByteArray::number(m_port) + "\n"
                        "  connector: serialdev," + m_pty.toUtf8() + ",9600n81,local\n"
                        "  options:\n"
                        "    kickolduser: true\n";
    if (!m_options.charDelay)
        config += "    chardelay: false\n";
    return config;
}

bool DeviceServerStand::restartServer()
{
    killServer();
    return startServer(m_port);
}

bool DeviceServerStand::startServer(quint16 port)
{
    m_port = port;
    const QString configPath = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile config(configPath);
    config.open(QIODevice::WriteOnly | QIODevice::Truncate);
    config.write(serverConfig());
    config.close();
    m_server.setStandardOutputFile(serverLogPath(), QIODevice::Append);
    m_server.setStandardErrorFile(serverLogPath(), QIODevice::Append);
    // In the foreground, without lock files, its pid file in our folder: nothing of the system's.
    const QStringList serverArgs { serverProgram(), QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"),
        configPath, QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid")) };
    // A device server is a box of its own; here it shares a busy machine. Where the system
    // allows, it runs at real-time priority (it sleeps in its event loop between bytes), so it
    // hands each byte to the line as promptly as a box of its own would.
    const QString realTime = QStandardPaths::findExecutable(QStringLiteral("chrt"));
    bool elevated = !realTime.isEmpty();
    if (elevated)
        m_server.start(realTime, QStringList { QStringLiteral("-f"), QStringLiteral("1") } + serverArgs);
    else
        m_server.start(serverArgs.front(), serverArgs.mid(1));
    if (!m_server.waitForStarted(5000)) {
        m_problem = QStringLiteral("ser2net did not start: ") + m_server.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!listening(m_port)) {
        // Waiting for it to end is the pause between looks, and sees it end at once.
        const bool ended = m_server.waitForFinished(10);
        if (ended && elevated) {
            // Real-time priority refused: at normal priority then.
            elevated = false;
            m_server.start(serverArgs.front(), serverArgs.mid(1));
            m_server.waitForStarted(5000);
            continue;
        }
        if (ended || deadline.hasExpired()) {
            QFile log(serverLogPath());
            log.open(QIODevice::ReadOnly);
            m_problem = QStringLiteral("ser2net does not listen on %1: %2").arg(m_port).arg(QString::fromUtf8(log.readAll()));
            m_server.kill();
            m_server.waitForFinished(3000);
            return false;
        }
    }
    m_problem.clear();
    return true;
}

QString DeviceServerStand::selectorText() const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port);
}

QStringList DeviceServerStand::journal(const QString& tag) const
{
    QFile file(journalPath());
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // "23:51:08.561 frame 10 02 01 13"
        if (line.mid(13, 5).trimmed() == tag)
            lines << line.mid(19);
    }
    return lines;
}

QByteArray DeviceServerStand::state() const
{
    QFile file(statePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void DeviceServerStand::killServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(3000);
    }
}

void DeviceServerStand::killSim()
{
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.kill();
        m_sim.waitForFinished(3000);
    }
}

} // namespace busaddr::test
