#pragma once

#include <cstdint>

namespace busaddr {

// A sensor is a SensorCode on the wire (0-31 line 1, 32-63 line 2) and a
// DisplayAddress in the window (0-31 line 1, 100-131 line 2).
constexpr int kSensorsPerLine = 32;
constexpr int kSensorCodeCount = 2 * kSensorsPerLine;
constexpr int kLine2FirstAddress = 100;
constexpr int kLine2CodeOffset = 68; // 100 - 32

// d when d < 100, d - 68 otherwise, low eight bits of the signed result; no range check,
// so callers that send it check IsSensorAddress first.
std::uint8_t SensorCodeOf(int displayAddress);

// c when c < 32, c + 68 otherwise.
int DisplayAddressOf(std::uint8_t sensorCode);

// True for 0-31 and 100-131, the addresses a line has.
bool IsSensorAddress(int displayAddress);

// The address's place within its line (0-31), as the address write carries it.
// Meaningful only for IsSensorAddress values.
std::uint8_t LinePosition(int displayAddress);

// Line 1 (0-31) or line 2 (100-131). Meaningful only for IsSensorAddress values.
int LineOf(int displayAddress);

// The address write carries only the position, so a sensor stays on its own line whatever
// the window asked: a write is sound only when both addresses lie on one line.
bool OnSameLine(int displayAddress, int otherDisplayAddress);

// The spin buttons of both address fields: they run through 0..31, 100..131 and wrap
// at both ends; other numbers step by one, except that up from 131 or more gives 0.
// Down works in 64 bits so that the lowest int still steps without overflow.
int SpinUp(int value);
long long SpinDown(int value);

} // namespace busaddr
