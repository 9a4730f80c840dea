#pragma once

#include <QString>

#include <optional>

namespace busaddr {

// A serial device server reached over the network, as the port selector names it:
// rfc2217://HOST:PORT, HOST a dotted IPv4 address or a host name, PORT 1-65535.
struct ServerAddress {
    QString host; // an IPv4 address in its plain dotted form, or a name to look up
    quint16 port = 0;

    // The text the selector would hold for it.
    QString text() const;
};

// The selector text asks for a device server (it begins with rfc2217://), well-formed or not.
bool namesDeviceServer(const QString& selectorText);

// The server the text names; nullopt when it is malformed, with the reason in `problem`
// when one is given.
std::optional<ServerAddress> parseServerAddress(const QString& selectorText, QString* problem = nullptr);

} // namespace busaddr
