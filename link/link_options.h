#pragma once

#include <QString>

#include <optional>

namespace busaddr {

// The converter's place as the command lines take it: ADDRESS:PORT, the address as four
// dotted decimal numbers 0-255 (never looked up as a host name), the port 1-65535.
struct ConverterAddress {
    QString ip;   // normalised: "127.000.0.01" gives "127.0.0.1"
    QString port; // decimal, without leading zeros
};
std::optional<ConverterAddress> ParseConverterAddress(const QString& text);

// Why a serial port name from a command line is refused before anything is opened.
enum class SerialNameProblem {
    None,
    Empty,
    BlankOrControl, // blanks or control characters
    ConverterChoice, // "TCP" chooses the converter, which takes an address
    PortZero,        // numbers count from 1 (ttyS0)
    LeavesDev,       // ".." in the path
};
SerialNameProblem CheckSerialName(const QString& name);

} // namespace busaddr
