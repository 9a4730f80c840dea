/*
 * Checks that Exchange picks the transport from the link's port choice. Only the chosen fake is
 * used: only its log is non-empty.
 */
#include "bus/exchange.h"

#include "exchange_fixture.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

struct ChoiceCase {
    const char* portChoice;
    bool throughConverter;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << '"' << c.portChoice << '"'; }

class ExchangeTest : public test::ExchangeFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ExchangeTest, portChoicePicksTheTransport)
{
    link.setPortChoice(QString::fromUtf8(GetParam().portChoice));
    link.setLinkOpen(true);
    ask(0x10, CmdProbe, "");
    // Probe reply: data 55 and check 55.
    line.reply = { 0x55, 0x55 };
    // The converter is scripted too, so whichever transport is picked the probe succeeds and only
    // the log tells them apart.
    converter.answers = { { QByteArray::fromHex("4F4B0D0A") }, { QByteArray::fromHex("10") },
                          { QByteArray::fromHex("4F4B0D0A") }, { QByteArray::fromHex("020113 5555") } };

    EXPECT_TRUE(Exchange(context));

    EXPECT_EQ(!converter.log.empty(), GetParam().throughConverter);
    EXPECT_EQ(!line.log.empty(), !GetParam().throughConverter);
}

// Only the exact text "TCP" means the converter; "tcp" names a serial device.
INSTANTIATE_TEST_SUITE_P(Choices, ExchangeTest, ::testing::Values(
    ChoiceCase { "TCP", true }, ChoiceCase { "tcp", false }, ChoiceCase { "3", false }),
    [](const auto& info) { return "choice_" + std::string(info.param.portChoice); });

} // namespace
} // namespace busaddr
