#pragma once

#include <cstdint>
#include <optional>

namespace busaddr {

enum class Parity { Mark, Space };

// Line settings the serial exchange writes; fields it does not name keep what the driver has.
struct LineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    int stopBits = 1;
    Parity parity = Parity::Mark;
    bool dtr = true;
    bool rts = false;
};

// Time-outs in the form the exchange asks for them: a total per byte plus a constant.
struct LineTimeouts {
    int readIntervalMs = 0;
    int readTotalMultiplierMs = 20;
    int readTotalConstantMs = 0;
    int writeTotalMultiplierMs = 200;
    int writeTotalConstantMs = 0;
};

// The open serial device as the exchange drives it: synchronous byte writes and reads.
// Results of settings calls are not reported; a failing device shows up as missing bytes.
// A line over the network raises PlatformError instead when its server fails, which ends
// the operation as a socket error does.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Takes effect only after every byte written before it has left the port,
    // so the parity of a byte is the parity in force when it was written.
    virtual void applySettings(const LineSettings& settings) = 0;
    virtual void applyTimeouts(const LineTimeouts& timeouts) = 0;
    virtual void setQueueSizes(int receiveBytes, int transmitBytes) = 0;
    // Drops whatever waits in either direction.
    virtual void purge() = 0;
    // One write call of length 1.
    virtual void writeByte(std::uint8_t byte) = 0;
    // One read call of length 1, waiting at most the read total time-out for one byte.
    // Every received byte is delivered whatever its ninth bit.
    virtual std::optional<std::uint8_t> readByte() = 0;
};

} // namespace busaddr
