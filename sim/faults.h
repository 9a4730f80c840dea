#pragma once

#include <string>

#include "sim/bytes.h"

namespace bussim {

// What a controller can be made to do wrong (set per controller in the installation).
struct ControllerFaults {
    bool silent = false;    // hears nothing, answers nothing
    bool badCheck = false;  // answers with a spoilt check byte
    int lateReplyMs = 0;    // answers this late instead of after its usual latency; 0: off
    bool lostWriteAck = false; // carries out a memory write, but its acknowledgement never leaves

    bool operator==(const ControllerFaults&) const = default;
};

// What the serial-to-TCP converter can be made to do wrong.
struct ConverterFaults {
    bool silent = false;         // carries bytes, but never answers its in-band commands
    int acceptDelayMs = 0;       // a connection attempt is held back this long; 0: off
    bool refuseSecond = false;   // accepts one connection, refuses the next ones while it lasts and 1 s after
    int resetAfterFrames = 0;    // resets the connection (RST) once it has carried this many frames; 0: off
    int refuseAfterResetMs = 0;  // after such a reset, refuses connections this long; 0: off

    bool operator==(const ConverterFaults&) const = default;
};

// The reply as a controller with a bad check byte sends it: the last byte inverted.
Bytes spoilCheckByte(Bytes reply);

// "silent, late reply 1500 ms": for the journal; empty when there is no fault.
std::string describe(const ControllerFaults& faults);
std::string describe(const ConverterFaults& faults);

}  // namespace bussim
