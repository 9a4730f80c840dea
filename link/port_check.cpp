#include "link/port_check.h"

#include "link/device_names.h"

namespace busaddr {

namespace {

// A pseudo-terminal drops PARENB but keeps the other bits, which its other end reads.
bool kept(const ParityReadBack& bits, Parity parity, bool pseudoTerminal)
{
    return (bits.enabled || pseudoTerminal) && bits.stick && bits.odd == (parity == Parity::Mark);
}

bool accepts(CheckedLine& line, Parity parity, bool pseudoTerminal)
{
    return line.setParity(parity, false) && kept(line.parity(), parity, pseudoTerminal);
}

// With parity marking on, a byte whose ninth bit disagrees with the line's parity comes
// in as FF 00 byte.
QByteArray marked(std::uint8_t byte) { return QByteArray("\xFF\x00", 2) + static_cast<char>(byte); }

NinthBit judge(const QByteArray& spaceEcho, const QByteArray& markEcho)
{
    const QByteArray space(1, static_cast<char>(kSpaceTestByte));
    const QByteArray mark(1, static_cast<char>(kMarkTestByte));
    if (spaceEcho == marked(kSpaceTestByte))
        return NinthBit::SpaceLost;
    if (markEcho == marked(kMarkTestByte))
        return NinthBit::MarkLost;
    if (spaceEcho == space && markEcho == mark)
        return NinthBit::Leaves;
    return NinthBit::Garbled;
}

} // namespace

bool PortCheck::fit() const
{
    return opened && markAccepted == true && spaceAccepted == true && ninthBit != NinthBit::SpaceLost
        && ninthBit != NinthBit::MarkLost && ninthBit != NinthBit::Garbled;
}

PortCheck CheckPort(const QString& name, PortSystem& system)
{
    PortCheck check;
    check.name = name;
    check.path = serialDevicePath(name);
    check.node = system.inspect(check.path);
    if (!check.node.exists || !check.node.characterDevice)
        return check;
    check.holders = system.holders(check.path);
    // Changing the settings of a line another program drives would disturb it.
    if (!check.node.mayOpen || !check.holders.empty())
        return check;
    const std::unique_ptr<CheckedLine> line = system.open(check.path, check.openError);
    if (!line)
        return check;
    check.opened = true;

    const bool pty = check.node.pseudoTerminal;
    check.markAccepted = accepts(*line, Parity::Mark, pty);
    check.spaceAccepted = accepts(*line, Parity::Space, pty);

    // Space first: outside a frame every controller ignores a byte with a ninth bit of 0.
    if (!line->setParity(Parity::Space, true))
        return check;
    line->purge();
    if (!line->send(kSpaceTestByte))
        return check;
    const QByteArray spaceEcho = line->receive(kEchoWaitMs);
    check.echoes = !spaceEcho.isEmpty();
    if (!*check.echoes)
        return check;
    if (pty) {
        check.ninthBit = NinthBit::PseudoTerminal;
        return check;
    }
    if (!line->setParity(Parity::Mark, true))
        return check;
    line->purge();
    if (!line->send(kMarkTestByte))
        return check;
    check.ninthBit = judge(spaceEcho, line->receive(kEchoWaitMs));
    return check;
}

} // namespace busaddr
