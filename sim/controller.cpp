/*
 * Simulates one bus controller answering request frames. handle wraps answer with the configured
 * faults. answer checks the check byte, then dispatches on the command and data length to read,
 * write, sensorQuery or sensorSetAddress. A 256-byte memory holds the identity block, which the
 * constructor seeds from the setup along with the sensors on two lines. setup() reads the live
 * state back, so a changed address or a moved sensor shows up there. Data replies end in the XOR
 * of their bytes, while writes and empty reads are acknowledged with the request's own check byte.
 */
#include "sim/controller.h"

#include "sim/frame.h"

namespace bussim {

// Appends the XOR of all the data bytes: {0x12, 0x34} becomes {0x12, 0x34, 0x26}.
Bytes withCheckByte(Bytes data)
{
    std::uint8_t check = xorOf(data);
    data.push_back(check);
    return data;
}

// The effective latency falls back to the installation default, but the optional is kept unchanged
// so setup() can return it still unset.
Controller::Controller(const ControllerSetup& setup, int defaultLatencyMs)
    : latencyMs_(setup.latencyMs.value_or(defaultLatencyMs))
    , ownLatencyMs_(setup.latencyMs)
    , probeReply_(setup.probeReply)
    , faults_(setup.faults)
{
    // Program 0x0A1B puts 0x0A at 0xFB and 0x1B at 0xFC.
    memory_[kProgramHigh] = static_cast<std::uint8_t>(setup.program >> 8);
    memory_[kProgramLow] = static_cast<std::uint8_t>(setup.program & 0xFF);
    memory_[kBusAddress] = setup.address;
    memory_[kType] = setup.type;
    memory_[kFurtherValue] = setup.value;
    // Sensors are placed whatever the type; for types 64 and above the parser leaves the lines
    // empty, and the sensor commands are refused anyway.
    for (int i = 0; i < 2; ++i) {
        lines_[i].setShortCircuit(setup.lines[i].shortCircuit);
        for (const SensorSetup& s : setup.lines[i].sensors)
            lines_[i].place(s.position, s.kind);
    }
}

ControllerSetup Controller::setup() const
{
    ControllerSetup s;
    s.address = address();
    s.type = type();
    // Rebuilds the 16-bit program from the two bytes in memory, which writes cannot change.
    s.program = static_cast<std::uint16_t>(memory_[kProgramHigh] << 8 | memory_[kProgramLow]);
    s.value = memory_[kFurtherValue];
    s.latencyMs = ownLatencyMs_;
    s.probeReply = probeReply_;
    s.faults = faults_;
    // Scans every position on each line, so sensors are listed in position order whatever order
    // the file gave.
    if (hasSensorLines()) {
        for (int i = 0; i < 2; ++i) {
            s.lines[i].shortCircuit = lines_[i].shortCircuit();
            for (int p = 0; p < SensorLine::kPositions; ++p)
                if (const auto kind = lines_[i].sensorAt(p))
                    s.lines[i].sensors.push_back({p, *kind});
        }
    }
    return s;
}

std::chrono::milliseconds Controller::latency() const
{
    // A late-reply fault replaces the normal latency rather than adding to it.
    return std::chrono::milliseconds(faults_.lateReplyMs > 0 ? faults_.lateReplyMs : latencyMs_);
}

Controller::Outcome Controller::handle(const Bytes& frame)
{
    // A silent controller returns before the check byte is even examined.
    if (faults_.silent)
        return {std::nullopt, "silent (fault)"};
    Outcome out = answer(frame);
    // The write has been carried out; only its acknowledgement goes missing.
    if (out.reply && faults_.lostWriteAck && frame.size() > 2 && frame[2] == kWriteMemory) {
        out.reply.reset();
        out.note = out.note.empty() ? "acknowledgement lost (fault)" : out.note + "; acknowledgement lost (fault)";
        return out;
    }
    if (out.reply && faults_.badCheck) {
        out.reply = spoilCheckByte(*out.reply);
        out.note = out.note.empty() ? "check byte spoilt (fault)" : out.note + "; check byte spoilt (fault)";
    }
    if (out.reply && faults_.lateReplyMs > 0)
        out.note = out.note.empty() ? "late (fault)" : out.note + "; late (fault)";
    return out;
}

Controller::Outcome Controller::answer(const Bytes& frame)
{
    // Frames with a bad check byte are dropped before any field is read.
    if (!checksumOk(frame))
        return {std::nullopt, "bad checksum, ignored"};
    const FrameView f = viewFrame(frame);
    const std::size_t n = f.data.size();
    auto wrongLength = [&] {
        return Outcome{std::nullopt, "command " + std::to_string(f.command) + " with " + std::to_string(n) +
                                         " data bytes, ignored"};
    };
    // Each command demands an exact data length; a write checks its own length, because the form
    // depends on the type.
    switch (f.command) {
    case kProbe:
        if (n != 0)
            return wrongLength();
        // What the byte holds is not part of the protocol: by default the controller's own
        // address, so a capture shows who answered; an installation may give another.
        return {withCheckByte({probeReply_.value_or(address())}), {}};
    case kReadMemory:
        if (n != 2)
            return wrongLength();
        return read(f.data, f.check);
    case kWriteMemory:
        return write(f.data, f.check);
    case kSensorSetAddress:
    case kSensorQuery:
        if (!hasSensorLines())
            return {std::nullopt, "command " + std::to_string(f.command) + " unknown to type " + toHex(type())};
        if (f.command == kSensorQuery)
            return n == 1 ? sensorQuery(f.data) : wrongLength();
        return n == 2 ? sensorSetAddress(f.data) : wrongLength();
    default:
        return {std::nullopt, "unknown command " + std::to_string(f.command)};
    }
}

// The start address wraps within the 256 bytes: start 0xFE with count 4 reads FE, FF, 00, 01.
Controller::Outcome Controller::read(const Bytes& data, std::uint8_t requestCheck)
{
    const std::uint8_t count = data[0];
    const std::uint8_t start = data[1];
    // A read of nothing is acknowledged like a write: one byte, the request's check byte.
    if (count == 0)
        return {Bytes{requestCheck}, {}};
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(memory_[static_cast<std::uint8_t>(start + i)]);
    return {withCheckByte(bytes), {}};
}

Controller::Outcome Controller::write(const Bytes& data, std::uint8_t requestCheck)
{
    // Each controller knows one form of the write and ignores the other, so a write meant for
    // another type cannot land on the wrong memory byte.
    std::uint8_t start;
    std::uint8_t value;
    // For type 4, the data "10 00 7F" writes 0x7F to 0x10; the same bytes sent to another type
    // fail the length check.
    if (takesLongWrite()) {
        if (data.size() != 3 || data[1] != 0x00)
            return {std::nullopt, "write not in the form start 00 value (" + toHex(data) + "), ignored"};
        start = data[0];
        value = data[2];
    } else {
        if (data.size() != 2)
            return {std::nullopt, "write not in the form start value (" + toHex(data) + "), ignored"};
        start = data[0];
        value = data[1];
    }
    // Everything from 0xFB up is read-only except 0xFD. A write there changes the bus address at
    // once, so later frames must be sent to the new address.
    if (start >= kProgramHigh && start != kBusAddress)
        return {std::nullopt, "write to read-only " + toHex(start) + ", ignored"};
    std::string note;
    if (start == kBusAddress && value != address())
        note = "now at " + toHex(value);
    memory_[start] = value;
    return {Bytes{requestCheck}, note};
}

namespace {
// Sensor codes 0-31 are line 1, 32-63 line 2.
bool splitCode(std::uint8_t code, int& line, int& position)
{
    // The line index is the quotient and the position the remainder of dividing by kPositions.
    // Codes of two lines' worth or more are refused, and callers answer them as kNoSensor.
    if (code >= 2 * SensorLine::kPositions)
        return false;
    line = code / SensorLine::kPositions;
    position = code % SensorLine::kPositions;
    return true;
}
}  // namespace

Controller::Outcome Controller::sensorQuery(const Bytes& data)
{
    int line = 0;
    int position = 0;
    // An out-of-range code still gets a reply with the no-sensor status, not silence.
    const std::uint8_t status = splitCode(data[0], line, position) ? lines_[line].query(position)
                                                                   : SensorLine::kNoSensor;
    return {withCheckByte({status}), {}};
}

Controller::Outcome Controller::sensorSetAddress(const Bytes& data)
{
    int line = 0;
    int position = 0;
    if (!splitCode(data[0], line, position))
        return {withCheckByte({SensorLine::kNoSensor}), {}};
    const std::uint8_t status = lines_[line].move(position, data[1]);
    std::string note;
    // The note appears only when the move succeeded and the position actually changed. It gives
    // the new code as line times kPositions plus the new position.
    if (status == SensorLine::kWritten && position != data[1])
        note = "sensor " + std::to_string(data[0]) + " now at " +
               std::to_string(line * SensorLine::kPositions + data[1]);
    return {withCheckByte({status}), note};
}

}  // namespace bussim
