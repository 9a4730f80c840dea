#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/bytes.h"
#include "sim/config.h"
#include "sim/sensor_line.h"

namespace bussim {

// Command codes a controller understands.
enum Command : std::uint8_t {
    kProbe = 1,
    kReadMemory = 4,
    kWriteMemory = 5,
    kSensorSetAddress = 61,
    kSensorQuery = 62,
};

// Where the identity block sits in a controller's memory.
enum IdentityAddress : std::uint8_t {
    kProgramHigh = 0xFB,
    kProgramLow = 0xFC,
    kBusAddress = 0xFD,
    kType = 0xFE,
    kFurtherValue = 0xFF,
};

// One controller on the bus: a 256-byte memory with the identity block at 0xFB-0xFF and, for
// types below 64, two sensor lines. Its bus address is whatever memory 0xFD holds.
class Controller {
public:
    explicit Controller(const ControllerSetup& setup, int defaultLatencyMs = 3);

    std::uint8_t address() const { return memory_[kBusAddress]; }
    std::uint8_t type() const { return memory_[kType]; }
    bool hasSensorLines() const { return type() < 64; }
    // Types 4 and 40-47 take the memory write as start, 0x00, value; the others as start, value.
    bool takesLongWrite() const { return type() == 4 || (type() >= 40 && type() <= 47); }
    std::chrono::milliseconds latency() const;

    const std::array<std::uint8_t, 256>& memory() const { return memory_; }
    const SensorLine& line(int index) const { return lines_.at(index); }
    // The controller as it is now, in the form the installation file gives it.
    ControllerSetup setup() const;

    // What the controller does with a complete frame addressed to it: the reply bytes as they go
    // on the bus (data and check byte), or none. The note says why there is none, or what the
    // request changed.
    struct Outcome {
        std::optional<Bytes> reply;
        std::string note;
    };
    Outcome handle(const Bytes& frame);

private:
    Outcome answer(const Bytes& frame);
    Outcome read(const Bytes& data, std::uint8_t requestCheck);
    Outcome write(const Bytes& data, std::uint8_t requestCheck);
    Outcome sensorQuery(const Bytes& data);
    Outcome sensorSetAddress(const Bytes& data);

    std::array<std::uint8_t, 256> memory_{};
    std::array<SensorLine, 2> lines_;
    int latencyMs_;
    std::optional<int> ownLatencyMs_;  // as the installation gave it
    std::optional<std::uint8_t> probeReply_;
    ControllerFaults faults_;
};

// A reply of data bytes followed by their XOR.
Bytes withCheckByte(Bytes data);

}  // namespace bussim
