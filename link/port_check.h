#pragma once

#include "link/serial_line.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <vector>

namespace busaddr {

// What the system says about a device node and about us.
struct DeviceNode {
    bool exists = false;
    bool characterDevice = false;
    bool pseudoTerminal = false;
    QString group;               // the group that owns the node
    bool mayOpen = false;        // read and write access for this process
    bool inGroup = false;        // this process has the node's group now
    bool groupListsUser = false; // the group database names us: takes effect at the next login
};

// Another process that holds the device open.
struct DeviceHolder {
    pid_t pid = 0;
    QString command; // its name, empty when it cannot be read
};

// The parity bits the driver reports back after a change.
struct ParityReadBack {
    bool enabled = false; // PARENB (a pseudo-terminal drops it)
    bool stick = false;   // CMSPAR
    bool odd = false;     // PARODD: with stick, mark
};

// The open device as the line checks drive it.
class CheckedLine {
public:
    virtual ~CheckedLine() = default;
    // 9600 baud, 8 data bits, the parity set; with markErrors the kernel marks a byte whose
    // ninth bit disagrees with the parity as FF 00 byte (INPCK, PARMRK). False when the
    // driver refused the call.
    virtual bool setParity(Parity parity, bool markErrors) = 0;
    virtual ParityReadBack parity() = 0;
    // Drops whatever waits in either direction.
    virtual void purge() = 0;
    // Writes one byte and waits until it has left. False when it could not be written.
    virtual bool send(std::uint8_t byte) = 0;
    // What arrives within waitMs, until the line has been quiet for a moment.
    virtual QByteArray receive(int waitMs) = 0;
};

// Where the checks get their facts.
class PortSystem {
public:
    virtual ~PortSystem() = default;
    virtual DeviceNode inspect(const QString& path) = 0;
    virtual std::vector<DeviceHolder> holders(const QString& path) = 0;
    // Opens the device for this program alone; nullptr and the reason when it cannot.
    virtual std::unique_ptr<CheckedLine> open(const QString& path, QString& error) = 0;
};

// What the ninth-bit test found.
enum class NinthBit {
    NotTested,      // no echo, or the line could not be tested
    PseudoTerminal, // no wire: the parity travels as the line's settings
    Leaves,         // both echoes came back with the ninth bit they were sent with
    SpaceLost,      // the byte sent with space parity came back with a ninth bit of 1
    MarkLost,       // the byte sent with mark parity came back with a ninth bit of 0
    Garbled,        // the echoes were not the bytes sent
};

struct PortCheck {
    QString name; // as given
    QString path; // the device it names
    DeviceNode node;
    std::vector<DeviceHolder> holders;
    bool opened = false;
    QString openError;
    // Unset where the check could not run.
    std::optional<bool> markAccepted;
    std::optional<bool> spaceAccepted;
    std::optional<bool> echoes;
    NinthBit ninthBit = NinthBit::NotTested;

    // The device can be opened by us alone.
    bool usable() const { return opened; }
    // Usable, with both parities kept, and no ninth bit seen lost.
    bool fit() const;
};

// The bytes the line tests send: first kSpaceTestByte with space parity (outside a frame
// every controller ignores it), last kMarkTestByte with mark parity (an address byte with
// nothing after it, the next frame's address starts afresh).
constexpr std::uint8_t kSpaceTestByte = 0x55;
constexpr std::uint8_t kMarkTestByte = 0xAA;
// How long the tests wait for an echo: USB adapters hand bytes on in batches of up to 16 ms.
constexpr int kEchoWaitMs = 200;

// Runs the checks in order; the line tests run only on a device we may open that nobody
// else holds, and leave it with the settings it had.
PortCheck CheckPort(const QString& name, PortSystem& system);

} // namespace busaddr
