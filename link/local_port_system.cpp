/*
 * Gathers the port check's facts on Linux. inspect stats the node and works out the group access.
 * holders adds each holding process's command name from /proc. open returns a LocalCheckedLine
 * that owns the descriptor. That line sets 9600-baud 8-bit stick parity through termios2, sends
 * one byte and waits for it to leave, and reads until the line goes quiet. Its destructor flushes,
 * restores the saved settings, clears the exclusive mark and closes.
 */
#include "link/local_port_system.h"

#include "link/device_holders.h"

#include <QFile>

// The kernel's own termios2, as the serial port uses it: one call reads or writes the line.
#include <asm/termbits.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace busaddr {

namespace {

// Majors of pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned kPtySlaveMajor = 136;
// With the base of 136, majors 136 to 143 count as pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorCount = 8;
// The line counts as quiet once nothing has come for this long.
constexpr int kQuietMs = 30;

// True when gid is the effective group or one of the supplementary groups; a failed or zero count
// from getgroups gives false.
bool hasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // Only the entries the second call actually returned are compared.
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    }
    return false;
}

// Reads the user database rather than the process's groups: true when gid is the user's primary
// group or the group entry lists the user's name.
bool groupListsUser(gid_t gid, const group* entry)
{
    const passwd* user = ::getpwuid(::geteuid());
    if (!user)
        return false;
    if (user->pw_gid == gid)
        return true;
    if (!entry)
        return false;
    for (char* const* member = entry->gr_mem; member && *member; ++member) {
        if (std::strcmp(*member, user->pw_name) == 0)
            return true;
    }
    return false;
}

class LocalCheckedLine : public CheckedLine {
public:
    LocalCheckedLine(int fd, const termios2& original) : m_fd(fd), m_original(original) {}
    ~LocalCheckedLine() override
    {
        ::ioctl(m_fd, TCFLSH, TCIOFLUSH);
        ::ioctl(m_fd, TCSETS2, &m_original);
        // The exclusive mark outlives us while another descriptor keeps the device open.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }

    bool setParity(Parity parity, bool markErrors) override
    {
        termios2 tio {};
        if (::ioctl(m_fd, TCGETS2, &tio) != 0)
            return false;
        tio.c_cflag &= ~(CBAUD | CIBAUD | CSIZE | CSTOPB | PARODD | CRTSCTS);
        // CMSPAR makes parity sticky: with PARODD the parity bit is always 1 (mark), without it
        // always 0 (space).
        tio.c_cflag |= B9600 | CS8 | CREAD | CLOCAL | PARENB | CMSPAR | (parity == Parity::Mark ? PARODD : 0);
        tio.c_ispeed = tio.c_ospeed = 9600;
        tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        if (markErrors)
            tio.c_iflag |= INPCK | PARMRK;
        tio.c_oflag &= ~OPOST;
        tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        // VMIN and VTIME of 0 make read return at once; receive does its waiting with poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        // TCSETSW2 applies the settings only after pending output has been sent.
        return ::ioctl(m_fd, TCSETSW2, &tio) == 0;
    }

    ParityReadBack parity() override
    {
        termios2 tio {};
        if (::ioctl(m_fd, TCGETS2, &tio) != 0)
            return {};
        return { (tio.c_cflag & PARENB) != 0, (tio.c_cflag & CMSPAR) != 0, (tio.c_cflag & PARODD) != 0 };
    }

    void purge() override { ::ioctl(m_fd, TCFLSH, TCIOFLUSH); }

    bool send(std::uint8_t byte) override
    {
        // Two tries: after EAGAIN, EINTR or a short write, one poll waits up to kEchoWaitMs for
        // room before the retry.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ssize_t n = ::write(m_fd, &byte, 1);
            if (n == 1)
                return ::ioctl(m_fd, TCSBRK, 1) == 0; // waits until the byte has left
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd writable { m_fd, POLLOUT, 0 };
            ::poll(&writable, 1, kEchoWaitMs);
        }
        return false;
    }

    // The first poll waits up to waitMs. After any data, each further wait is kQuietMs, so reading
    // stops 30 ms after the last chunk or on an error, returning what came.
    QByteArray receive(int waitMs) override
    {
        QByteArray received;
        int wait = waitMs;
        for (;;) {
            pollfd readable { m_fd, POLLIN, 0 };
            const int ready = ::poll(&readable, 1, wait);
            // An interrupted poll restarts with the full wait, not the time left.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return received;
            char chunk[64];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                return received;
            received.append(chunk, n);
            wait = kQuietMs;
        }
    }

private:
    int m_fd;
    termios2 m_original;
};

} // namespace

DeviceNode LocalPortSystem::inspect(const QString& path)
{
    DeviceNode node;
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    if (::stat(local.constData(), &info) != 0)
        return node;
    node.exists = true;
    node.characterDevice = S_ISCHR(info.st_mode);
    const unsigned major = ::major(info.st_rdev);
    // Only character devices are tested for a pty major.
    node.pseudoTerminal = node.characterDevice && major >= kPtySlaveMajor
        && major < kPtySlaveMajor + kPtySlaveMajorCount;
    const group* entry = ::getgrgid(info.st_gid);
    // A gid with no group entry is shown as its number.
    node.group = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
    // AT_EACCESS checks with the effective ids, which open will also use.
    node.mayOpen = ::faccessat(AT_FDCWD, local.constData(), R_OK | W_OK, AT_EACCESS) == 0;
    node.inGroup = hasGroup(info.st_gid);
    node.groupListsUser = groupListsUser(info.st_gid, entry);
    return node;
}

std::vector<DeviceHolder> LocalPortSystem::holders(const QString& path)
{
    std::vector<DeviceHolder> found;
    for (const pid_t pid : otherDeviceHolders(path)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QString command;
        if (comm.open(QIODevice::ReadOnly))
            command = QString::fromLocal8Bit(comm.readAll()).trimmed();
        found.push_back({ pid, command });
    }
    return found;
}

std::unique_ptr<CheckedLine> LocalPortSystem::open(const QString& path, QString& error)
{
    // O_NONBLOCK lets write return EAGAIN instead of blocking; O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // The settings are saved before any change so the destructor can restore them. Each failure
    // below closes the descriptor and reports strerror.
    termios2 original {};
    if (::ioctl(fd, TCGETS2, &original) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    // Nobody opens it after us while the tests run (root excepted).
    if (::ioctl(fd, TIOCEXCL) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LocalCheckedLine>(fd, original);
}

} // namespace busaddr
