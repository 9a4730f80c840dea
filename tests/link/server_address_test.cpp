/*
 * Checks the parsing of device-server addresses against a table of texts, and the test that
 * decides whether a selector text names a device server. parseServerAddress returns an address
 * with host and port, or an empty result together with a non-empty problem text. namesDeviceServer
 * looks only at the scheme, in any letter case, and ServerAddress::text() rebuilds the URL form.
 */
#include "link/server_address.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

struct AddressCase {
    const char* text;
    // A null host marks a text that must be refused; port is then unused.
    const char* host; // nullptr: malformed
    int port;
};

class ServerAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddresses, parsedOrRefused)
{
    const AddressCase& c = GetParam();
    QString problem;
    const auto address = parseServerAddress(QString::fromUtf8(c.text), &problem);
    if (!c.host) {
        EXPECT_FALSE(address) << address->host.toStdString();
        EXPECT_FALSE(problem.isEmpty());
        return;
    }
    // For accepted texts the problem text is streamed to explain a failed parse.
    ASSERT_TRUE(address) << problem.toStdString();
    EXPECT_EQ(address->host, QString::fromUtf8(c.host));
    EXPECT_EQ(address->port, c.port);
}

// The accepted cases cover an uppercase scheme, leading zeros in each octet normalised away,
// hostnames, and ports 1 and 65535. Refused are a missing or empty port, 0 and 65536, a signed
// port, a trailing slash, octet 256, three octets, an empty host, a bracketed address, spaces, a
// leading hyphen, an empty label, stray punctuation, a single slash and a leading space.
INSTANTIATE_TEST_SUITE_P(Table, ServerAddresses,
    ::testing::Values(AddressCase { "rfc2217://192.168.1.20:4001", "192.168.1.20", 4001 },
        AddressCase { "RFC2217://10.0.0.5:1", "10.0.0.5", 1 },
        AddressCase { "rfc2217://010.000.001.009:65535", "10.0.1.9", 65535 }, // never read as octal
        AddressCase { "rfc2217://bus-server.site.local:7000", "bus-server.site.local", 7000 },
        AddressCase { "rfc2217://localhost:2000", "localhost", 2000 },
        AddressCase { "rfc2217://10.0.0.5", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0.5:", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0.5:0", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0.5:65536", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0.5:+80", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0.5:80/", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0.256:80", nullptr, 0 },
        AddressCase { "rfc2217://10.0.0:80", nullptr, 0 },
        AddressCase { "rfc2217://:80", nullptr, 0 },
        AddressCase { "rfc2217://[::1]:80", nullptr, 0 },
        AddressCase { "rfc2217://host name:80", nullptr, 0 },
        AddressCase { "rfc2217://-host:80", nullptr, 0 },
        AddressCase { "rfc2217://a..b:80", nullptr, 0 },
        AddressCase { "rfc2217://host;rm -rf:80", nullptr, 0 },
        AddressCase { "rfc2217:/10.0.0.5:80", nullptr, 0 },
        AddressCase { " rfc2217://10.0.0.5:80", nullptr, 0 }));

TEST(ServerAddress, onlyTheSchemeDecidesTheKindOfLine)
{
    // The scheme alone is enough, even with nothing after it.
    EXPECT_TRUE(namesDeviceServer("rfc2217://"));
    EXPECT_TRUE(namesDeviceServer("Rfc2217://x"));
    EXPECT_FALSE(namesDeviceServer("3"));
    EXPECT_FALSE(namesDeviceServer("/dev/ttyUSB0"));
    EXPECT_FALSE(namesDeviceServer("TCP"));
    // Parentheses keep the braced initializer from splitting the macro's arguments.
    EXPECT_EQ((ServerAddress { "10.0.0.5", 4001 }).text(), "rfc2217://10.0.0.5:4001");
}

} // namespace
} // namespace busaddr
