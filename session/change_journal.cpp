/*
 * Keeps a journal of address writes as a tab-separated text file under the XDG state folder.
 * FormatChange and ParseChange turn a ChangeRecord into one line and back. AppendChange makes the
 * missing folders and adds a line with one append write, and ReadChanges collects each line that
 * parses.
 */
#include "session/change_journal.h"

#include "link/device_names.h"
#include "link/link_state.h"
#include "link/server_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace busaddr {

namespace {

// ParseChange rejects any other field count, so a line with a stray or missing tab is skipped.
constexpr int kFields = 8;

QString clean(const QString& field)
{
    QString text = field;
    for (QChar& c : text) {
        // Control characters include tab, carriage return and line feed, so "a\tb" becomes "a b"
        // and a field cannot add a column or a line.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Each missing folder on the way is made private to the user, as XDG's base directory rules
// ask of the state folders.
bool makeFolders(const QString& folder, QString& error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    // The recursion climbs until a folder exists; the parent != folder test stops it at the root,
    // whose parent is itself.
    if (parent != folder && !makeFolders(parent, error))
        return false;
    // EEXIST counts as success, since another process may make the folder between the check and
    // mkdir.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("%1: %2").arg(folder, systemError());
        return false;
    }
    return true;
}

} // namespace

QString LinkDescription(const QString& portChoice, const QString& ip, const QString& port)
{
    if (portChoice == LinkState::kTcpChoice)
        return QStringLiteral("converter %1:%2").arg(ip.trimmed(), port.trimmed());
    // The URL names the kind of line itself; written as the line reads it.
    if (namesDeviceServer(portChoice)) {
        if (const auto server = parseServerAddress(portChoice))
            return server->text();
        // A choice that names a device server but does not parse is written unchanged.
        return portChoice;
    }
    return QStringLiteral("serial %1").arg(serialDevicePath(portChoice));
}

QString ChangeJournalPath(const QString& stateHome, const QString& home)
{
    // A relative XDG_STATE_HOME is ignored; cleanPath drops a trailing slash, so "/var/state/"
    // gives "/var/state/busaddr/changes.log".
    const QString base = QDir::isAbsolutePath(stateHome) ? stateHome : home + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/busaddr/changes.log"));
}

QString ChangeJournalPath()
{
    // HOME wins; the password entry of the effective user is the fallback, and home stays empty if
    // both fail.
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* user = ::getpwuid(::geteuid()))
            home = QString::fromLocal8Bit(user->pw_dir);
    }
    return ChangeJournalPath(qEnvironmentVariable("XDG_STATE_HOME"), home);
}

QString FormatChange(const ChangeRecord& record)
{
    const QStringList fields { record.time.toString(Qt::ISODate), record.program, record.link, record.controller,
        record.what, record.oldAddress, record.newAddress, record.outcome };
    QStringList cleaned;
    for (const QString& field : fields)
        cleaned << clean(field);
    return cleaned.join(QLatin1Char('\t'));
}

std::optional<ChangeRecord> ParseChange(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != kFields)
        return std::nullopt;
    ChangeRecord record { QDateTime::fromString(fields[0], Qt::ISODate), fields[1], fields[2], fields[3], fields[4],
        fields[5], fields[6], fields[7] };
    if (!record.time.isValid())
        return std::nullopt;
    return record;
}

bool AppendChange(const QString& path, const ChangeRecord& record, QString& error)
{
    if (!makeFolders(QFileInfo(path).path(), error))
        return false;
    const QByteArray line = (FormatChange(record) + QLatin1Char('\n')).toUtf8();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, systemError());
        return false;
    }
    ssize_t written = 0;
    // One write call carries the whole line, repeated only when a signal interrupts it; with
    // O_APPEND each line goes to the current end of the file.
    do
        written = ::write(fd, line.constData(), static_cast<std::size_t>(line.size()));
    while (written < 0 && errno == EINTR);
    // The error text is taken before close, which may overwrite errno.
    const QString writeError = written < 0 ? systemError() : QString();
    const bool closed = ::close(fd) == 0;
    // A partial write counts as a failure, reported as "short write"; a failed close also fails
    // the append.
    if (written != line.size() || !closed) {
        error = QStringLiteral("%1: %2").arg(path, writeError.isEmpty() ? QStringLiteral("short write") : writeError);
        return false;
    }
    return true;
}

bool ReadChanges(const QString& path, std::vector<ChangeRecord>& records, QString& error)
{
    QFile file(path);
    // A missing journal reads as empty and succeeds; records keeps what it held, since lines are
    // only appended to it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Empty lines are dropped here and lines ParseChange rejects are skipped, so a damaged line
    // does not end the read.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (auto record = ParseChange(line))
            records.push_back(std::move(*record));
    }
    return true;
}

} // namespace busaddr
