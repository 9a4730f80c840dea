#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace busaddr {

// One address write as either front end attempted it.
struct ChangeRecord {
    QDateTime time;     // local time, to the second
    QString program;    // busaddr, busaddr-cli
    QString link;       // "converter 192.168.1.200:1001", "serial /dev/ttyUSB0", "rfc2217://10.0.0.5:7000"
    QString controller; // the controller addressed, two hex digits
    QString what;       // kControllerAddress or kSensorAddress
    QString oldAddress; // hex for a controller, decimal for a sensor
    QString newAddress;
    QString outcome;    // as the front end showed it

    bool operator==(const ChangeRecord&) const = default;
};

inline const QString kControllerAddress = QStringLiteral("controller address");
inline const QString kSensorAddress = QStringLiteral("sensor address");

// The link field, from the port choice as both front ends hold it: "converter IP:PORT" when it
// is "TCP", the URL of a device server (rfc2217://HOST:PORT), otherwise "serial" and the device
// the choice names.
QString LinkDescription(const QString& portChoice, const QString& ip, const QString& port);

// $XDG_STATE_HOME/busaddr/changes.log; without an absolute XDG_STATE_HOME (a relative one
// does not count), ~/.local/state/busaddr/changes.log.
QString ChangeJournalPath(const QString& stateHome, const QString& home);
// The same from this process's environment.
QString ChangeJournalPath();

// A line of the journal: the fields in the order above, separated by tabs, the time in
// ISO 8601 with its offset. Tabs, line breaks and other control characters in a field
// become blanks, so a field can never start a line or a field of its own.
QString FormatChange(const ChangeRecord& record);
std::optional<ChangeRecord> ParseChange(const QString& line);

// Appends the record as one line with a single write, so lines of two programs writing
// at once do not mix. Creates the folders it needs (new ones private to the user). False,
// with the reason, when the journal cannot be written.
bool AppendChange(const QString& path, const ChangeRecord& record, QString& error);

// Every well-formed line of the journal, oldest first; a missing journal is empty. False,
// with the reason, when it exists and cannot be read.
bool ReadChanges(const QString& path, std::vector<ChangeRecord>& records, QString& error);

} // namespace busaddr
