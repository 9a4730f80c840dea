// The port check's logic against a scripted device and line, and the real system's facts
// about a pseudo-terminal.
#include "link/local_port_system.h"
#include "link/port_check.h"
#include "test_peers.h"

#include <gtest/gtest.h>

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstring>
#include <string>
#include <vector>

namespace busaddr {
namespace {

// How the scripted adapter puts the ninth bit on the wire.
enum class Wire { Faithful, AlwaysOne, AlwaysZero };

// One scripted port: what inspect and holders report, whether open fails, and how the opened line
// behaves. The default node is one the check accepts, as lineWithoutEcho shows with a plain
// Script.
struct Script {
    DeviceNode node { true, true, false, "dialout", true, true, true };
    std::vector<DeviceHolder> holders;
    QString openError;         // set: the open fails with it
    bool keepsStick = true;    // false: the driver clears CMSPAR on the way in
    bool echo = false;
    // Faithful carries the ninth bit as sent; the others force it whatever parity is set.
    Wire wire = Wire::Faithful;
    bool garble = false;       // the echo comes back as another byte
};

// Every call in order: "parity mark", "parity space marking", "purge", "send 55 space".
struct Log {
    std::vector<std::string> calls;
    bool closed = false;
};

// The opened line as CheckPort sees it: each call is logged, the parity read-back comes from the
// script, and with echo set every sent byte waits for the next receive.
class ScriptedLine : public CheckedLine {
public:
    ScriptedLine(const Script& script, Log& log) : m_script(script), m_log(log) {}
    // Marking the log closed on destruction lets a test see that the check released the line.
    ~ScriptedLine() override { m_log.closed = true; }

    bool setParity(Parity parity, bool markErrors) override
    {
        m_parity = parity;
        m_markErrors = markErrors;
        m_log.calls.push_back(std::string("parity ") + name(parity) + (markErrors ? " marking" : ""));
        return true;
    }
    ParityReadBack parity() override
    {
        // The three answers follow the script: the first is false on a pseudo-terminal, which
        // drops PARENB, the second is keepsStick, and the third is whether mark was the last
        // parity set.
        return { !m_script.node.pseudoTerminal, m_script.keepsStick, m_parity == Parity::Mark };
    }
    void purge() override
    {
        m_log.calls.push_back("purge");
        m_incoming.clear();
    }
    bool send(std::uint8_t byte) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "send %02X %s", byte, name(m_parity));
        m_log.calls.push_back(text);
        if (!m_script.echo)
            return true;
        const bool sentNinth = m_parity == Parity::Mark;
        const bool ninth = m_script.wire == Wire::Faithful ? sentNinth : m_script.wire == Wire::AlwaysOne;
        // Garbling flips the low four bits, so 55 echoes as 5A.
        const char echoed = static_cast<char>(m_script.garble ? byte ^ 0x0F : byte);
        // With error marking on, a ninth bit that differs from the parity set reads as a parity
        // error, which termios PARMRK reports as FF 00 before the byte: AlwaysOne while sending 55
        // in space gives FF 00 55.
        if (m_markErrors && ninth != (m_parity == Parity::Mark))
            m_incoming += QByteArray("\xFF\x00", 2);
        m_incoming += echoed;
        return true;
    }
    // Each receive hands over everything queued and empties the queue.
    QByteArray receive(int) override { return std::exchange(m_incoming, {}); }

private:
    static const char* name(Parity parity) { return parity == Parity::Mark ? "mark" : "space"; }

    const Script& m_script;
    Log& m_log;
    Parity m_parity = Parity::Space;
    bool m_markErrors = false;
    QByteArray m_incoming;
};

// Serves the script to CheckPort: inspect and holders return its node and holders, and open either
// fails with openError or returns a ScriptedLine. That line keeps references to this object's
// script and log, so it must not outlive the system.
class ScriptedSystem : public PortSystem {
public:
    explicit ScriptedSystem(Script script) : script(std::move(script)) {}
    Script script;
    Log log;
    bool openTried = false;

    DeviceNode inspect(const QString&) override { return script.node; }
    std::vector<DeviceHolder> holders(const QString&) override { return script.holders; }
    std::unique_ptr<CheckedLine> open(const QString&, QString& error) override
    {
        // Set before the failure check, so a failed open still counts as tried.
        openTried = true;
        if (!script.openError.isEmpty()) {
            error = script.openError;
            return nullptr;
        }
        return std::make_unique<ScriptedLine>(script, log);
    }
};

TEST(PortCheck, namesTheDeviceAsTheSelectorDoes)
{
    ScriptedSystem system({});
    // Naming follows serialDevicePath: 3 is ttyS2, a bare name goes under /dev, and a /dev path is
    // kept.
    EXPECT_EQ(CheckPort("3", system).path, "/dev/ttyS2");
    EXPECT_EQ(CheckPort("ttyUSB0", system).path, "/dev/ttyUSB0");
    EXPECT_EQ(CheckPort("/dev/serial/by-id/x", system).path, "/dev/serial/by-id/x");
}

// A device that is missing, not ours to open or held elsewhere is never opened: its settings
// belong to whoever holds it.
TEST(PortCheck, unusableDevice_isNeverOpened)
{
    struct Case {
        const char* what;
        Script script;
    };
    Script missing;
    // An empty node stands for a device that is not there.
    missing.node = {};
    Script notADevice;
    notADevice.node.characterDevice = false;
    Script forbidden;
    forbidden.node.mayOpen = false;
    forbidden.node.inGroup = false;
    forbidden.node.groupListsUser = false;
    Script held;
    held.holders = { { 4242, "minicom" } };
    for (const Case& c : { Case { "missing", missing }, Case { "not a device", notADevice },
             Case { "forbidden", forbidden }, Case { "held", held } }) {
        ScriptedSystem system(c.script);
        const PortCheck check = CheckPort("ttyUSB0", system);
        EXPECT_FALSE(system.openTried) << c.what;
        EXPECT_FALSE(check.usable()) << c.what;
        EXPECT_FALSE(check.fit()) << c.what;
        // With no open, the line tests never run and their results stay unset.
        EXPECT_FALSE(check.markAccepted.has_value()) << c.what;
        EXPECT_FALSE(check.echoes.has_value()) << c.what;
    }
}

TEST(PortCheck, heldDevice_namesTheHolder)
{
    Script held;
    held.holders = { { 4242, "minicom" } };
    ScriptedSystem system(held);
    const PortCheck check = CheckPort("ttyUSB0", system);
    ASSERT_EQ(check.holders.size(), 1u);
    EXPECT_EQ(check.holders[0].pid, 4242);
    EXPECT_EQ(check.holders[0].command, "minicom");
}

TEST(PortCheck, failedOpen_keepsItsReason)
{
    Script busy;
    busy.openError = "Device or resource busy";
    ScriptedSystem system(busy);
    const PortCheck check = CheckPort("ttyUSB0", system);
    EXPECT_TRUE(system.openTried);
    EXPECT_FALSE(check.usable());
    EXPECT_EQ(check.openError, "Device or resource busy");
}

TEST(PortCheck, driverThatDropsStickParity_isUnfit)
{
    Script script;
    // With stick parity dropped by the driver, neither mark nor space is accepted, and the opened
    // line is still closed afterwards.
    script.keepsStick = false;
    ScriptedSystem system(script);
    const PortCheck check = CheckPort("ttyUSB0", system);
    EXPECT_EQ(check.markAccepted, false);
    EXPECT_EQ(check.spaceAccepted, false);
    EXPECT_FALSE(check.fit());
    EXPECT_TRUE(system.log.closed);
}

// The bytes the line tests send, in order: the space byte first, the mark byte (an address)
// last, each after a purge, and the second only where the first came back.
TEST(PortCheck, lineWithoutEcho_sendsOnlyTheSpaceByte)
{
    ScriptedSystem system({});
    const PortCheck check = CheckPort("ttyUSB0", system);
    EXPECT_EQ(check.echoes, false);
    EXPECT_EQ(check.ninthBit, NinthBit::NotTested);
    EXPECT_TRUE(check.fit());
    // Mark and space are each set once before the line tests, which then switch on error marking
    // and purge before every byte.
    EXPECT_EQ(system.log.calls, (std::vector<std::string> { "parity mark", "parity space", "parity space marking",
                                    "purge", "send 55 space" }));
}

TEST(PortCheck, echoes_judgeTheNinthBit)
{
    struct Case {
        const char* what;
        Wire wire;
        bool garble;
        NinthBit expected;
        bool fit;
    };
    // Traced through ScriptedLine: AlwaysOne echoes the space byte as FF 00 55, AlwaysZero echoes
    // the mark byte as FF 00 AA, and garbling turns 55 into 5A and AA into A5.
    const Case cases[] = {
        { "faithful adapter", Wire::Faithful, false, NinthBit::Leaves, true },
        { "adapter that sends 8N1 (the idle line reads as a ninth bit of 1)", Wire::AlwaysOne, false,
            NinthBit::SpaceLost, false },
        { "adapter whose ninth bit is always 0", Wire::AlwaysZero, false, NinthBit::MarkLost, false },
        { "echo of other bytes", Wire::Faithful, true, NinthBit::Garbled, false },
    };
    for (const Case& c : cases) {
        Script script;
        script.echo = true;
        script.wire = c.wire;
        script.garble = c.garble;
        ScriptedSystem system(script);
        const PortCheck check = CheckPort("ttyUSB0", system);
        EXPECT_EQ(check.echoes, true) << c.what;
        EXPECT_EQ(check.ninthBit, c.expected) << c.what;
        EXPECT_EQ(check.fit(), c.fit) << c.what;
        EXPECT_EQ(system.log.calls, (std::vector<std::string> { "parity mark", "parity space",
                                        "parity space marking", "purge", "send 55 space", "parity mark marking",
                                        "purge", "send AA mark" }))
            << c.what;
    }
}

// A pty drops PARENB and carries no ninth bit: its settings travel to the other end instead.
TEST(PortCheck, pseudoTerminal_keepsStickParityWithoutAWire)
{
    Script script;
    script.node.pseudoTerminal = true;
    script.echo = true;
    ScriptedSystem system(script);
    const PortCheck check = CheckPort("/dev/pts/3", system);
    EXPECT_EQ(check.markAccepted, true);
    EXPECT_EQ(check.spaceAccepted, true);
    EXPECT_EQ(check.ninthBit, NinthBit::PseudoTerminal);
    EXPECT_TRUE(check.fit());
    // Even with echo on, a pseudo-terminal ends after the space byte: the mark byte is never sent.
    EXPECT_EQ(system.log.calls.back(), "send 55 space");
}

TEST(LocalPortSystem, pseudoTerminal_isCheckedAndLeftAsItWas)
{
    testing::PseudoTerminal line;
    // The master's settings are read before and after and compared byte for byte, so the check
    // must restore every setting it changed.
    termios2 before {};
    ASSERT_EQ(::ioctl(line.master(), TCGETS2, &before), 0);
    LocalPortSystem system;

    const PortCheck check = CheckPort(QString::fromStdString(line.slavePath()), system);

    EXPECT_TRUE(check.node.exists);
    EXPECT_TRUE(check.node.characterDevice);
    EXPECT_TRUE(check.node.pseudoTerminal);
    EXPECT_TRUE(check.node.mayOpen);
    EXPECT_TRUE(check.holders.empty());
    EXPECT_TRUE(check.usable()) << check.openError.toStdString();
    EXPECT_EQ(check.markAccepted, true);
    EXPECT_EQ(check.spaceAccepted, true);
    EXPECT_EQ(check.echoes, false); // nobody reads the master
    EXPECT_TRUE(check.fit());
    termios2 after {};
    ASSERT_EQ(::ioctl(line.master(), TCGETS2, &after), 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // What the check sent went to the other end: the space byte alone.
    char sent[8] {};
    // Exactly one byte is queued at the master, kSpaceTestByte, so the mark byte never went out.
    EXPECT_EQ(::read(line.master(), sent, sizeof sent), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(sent[0]), kSpaceTestByte);
}

TEST(LocalPortSystem, missingDevice_doesNotExist)
{
    LocalPortSystem system;
    // inspect on a path with no device reports exists false rather than failing.
    const DeviceNode node = system.inspect("/dev/busaddr-no-such-device");
    EXPECT_FALSE(node.exists);
}

} // namespace
} // namespace busaddr
