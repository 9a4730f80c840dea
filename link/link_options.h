#pragma once

#include <QString>

#include <optional>

namespace busaddr {

// The link options of both command lines (--converter, --serial and busaddr-cli's check-port),
// checked before anything is opened. The messages are English; the command-line front end
// translates them in the context "LinkOptions", the window's command line shows them as they are.

// The converter's place as the command lines take it: ADDRESS:PORT, the address as four
// dotted decimal numbers 0-255 (never looked up as a host name), the port 1-65535.
struct ConverterAddress {
    QString ip;   // normalised: "127.000.0.01" gives "127.0.0.1"
    QString port; // decimal, without leading zeros
};
std::optional<ConverterAddress> ParseConverterAddress(const QString& text);
// What is wrong with a --converter value that does not parse.
QString ConverterAddressProblem(const QString& text);

// Why a serial port name from a command line is refused before anything is opened.
enum class SerialNameProblem {
    None,
    Empty,
    BlankOrControl,  // blanks or control characters
    ConverterChoice, // "TCP" chooses the converter, which takes an address
    PortZero,        // numbers count from 1 (ttyS0)
    LeavesDev,       // ".." in the path
    DeviceServer,    // rfc2217://..., malformed by the port selector's rules
};
struct SerialNameCheck {
    SerialNameProblem problem = SerialNameProblem::None;
    QString message; // empty when the name is fine
};
// `what` is the option or command that took the name ("--serial", "check-port").
SerialNameCheck CheckSerialName(const QString& name, const QString& what = QStringLiteral("--serial"));

// Each link option at most once, and only one of them; nullopt when the counts are fine.
std::optional<QString> LinkOptionCountProblem(int converters, int serials);

} // namespace busaddr
