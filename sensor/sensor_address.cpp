#include "sensor/sensor_address.h"

namespace busaddr {

std::uint8_t SensorCodeOf(int displayAddress)
{
    // Computed in long long so that subtracting 68 from the lowest int cannot overflow. For
    // example, 131 gives 63 and 40 stays 40.
    const long long code = displayAddress < kLine2FirstAddress
        ? displayAddress
        : static_cast<long long>(displayAddress) - kLine2CodeOffset;
    return static_cast<std::uint8_t>(code & 0xFF);
}

int DisplayAddressOf(std::uint8_t sensorCode)
{
    return sensorCode < kSensorsPerLine ? sensorCode : sensorCode + kLine2CodeOffset;
}

bool IsSensorAddress(int displayAddress)
{
    return (displayAddress >= 0 && displayAddress < kSensorsPerLine)
        || (displayAddress >= kLine2FirstAddress
            && displayAddress < kLine2FirstAddress + kSensorsPerLine);
}

std::uint8_t LinePosition(int displayAddress)
{
    const int position = displayAddress < kLine2FirstAddress
        ? displayAddress
        : displayAddress - kLine2FirstAddress;
    return static_cast<std::uint8_t>(position & 0xFF);
}

int LineOf(int displayAddress)
{
    return displayAddress < kLine2FirstAddress ? 1 : 2;
}

bool OnSameLine(int displayAddress, int otherDisplayAddress)
{
    return LineOf(displayAddress) == LineOf(otherDisplayAddress);
}

int SpinUp(int value)
{
    constexpr int kLast = kLine2FirstAddress + kSensorsPerLine - 1; // 131
    if (value >= kLast) // also keeps the largest int from overflowing
        return 0;
    const int next = value + 1;
    // Up from 31 gives 32, which jumps to 100. From 131 upward the earlier branch has already
    // returned 0.
    return next == kSensorsPerLine ? kLine2FirstAddress : next;
}

long long SpinDown(int value)
{
    long long v = value;
    if (v == 0)
        v = kLine2FirstAddress + kSensorsPerLine; // 132, so the step gives 131
    if (v == kLine2FirstAddress)
        v = kSensorsPerLine; // 32, so the step gives 31
    return v - 1;
}

} // namespace busaddr
