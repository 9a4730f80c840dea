/*
 * Checks bussim's installation setup. defaultInstallation() builds it in code, parseInstallation()
 * reads it from JSON text, and loadInstallation() reads it from a file. Bytes may be written as
 * hex strings or as numbers. Every ConfigError names the path of the offending value, such as
 * controllers[0].line1.sensors[1].position, and says what was wrong there.
 */
#include "sim/config.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "sim/controller.h"

using bussim::ConfigError;
using bussim::Installation;

namespace {

TEST(BussimConfig, defaultInstallationIsTheDemoOne)
{
    // Controllers keep the given order, which is also the order the expectations below index them
    // by.
    const Installation inst = bussim::defaultInstallation();
    struct Expected {
        std::uint8_t address;
        std::uint8_t type;
    };
    const std::vector<Expected> expected{{0x10, 0x23}, {0x12, 0x4A}, {0x20, 0x04}, {0xFC, 0x41}, {0x30, 0x28}};
    ASSERT_EQ(inst.controllers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(inst.controllers[i].address, expected[i].address);
        EXPECT_EQ(inst.controllers[i].type, expected[i].type);
    }
    EXPECT_FALSE(inst.controllers[0].lines[0].sensors.empty());
    EXPECT_FALSE(inst.controllers[0].lines[1].sensors.empty());
    // Index 4 is the controller at 30, and lines[1] is its second line.
    EXPECT_TRUE(inst.controllers[4].lines[1].shortCircuit);
    EXPECT_FALSE(inst.controllers[4].lines[0].shortCircuit);
    // The default installation has no converter faults, so it equals a default-built
    // ConverterFaults.
    EXPECT_EQ(inst.converter, bussim::ConverterFaults{});
}

TEST(BussimConfig, shippedFilesParse)
{
    for (const char* name : {"default_installation.json", "examples/faults.json"}) {
        // BUSSIM_SOURCE_DIR comes from the build. Each shipped file is read whole and must parse
        // without throwing.
        std::ifstream in(std::string(BUSSIM_SOURCE_DIR) + "/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_NO_THROW(bussim::parseInstallation(text.str())) << name;
    }
}

TEST(BussimConfig, everyFieldIsRead)
{
    // Sets every known key once. "0xfc" and 35 show that bytes can be given as prefixed hex
    // strings or as decimal numbers.
    const Installation inst = bussim::parseInstallation(R"({
      "latency_ms": 7,
      "converter": { "silent": true, "accept_delay_ms": 400, "reset_after_frames": 3, "refuse_after_reset_ms": 800 },
      "controllers": [
        { "address": "0xfc", "type": 35, "program": "0A1B", "value": "FF", "latency_ms": 0, "probe_reply": "80",
          "faults": { "silent": true, "bad_check": true, "late_reply_ms": 1500, "lost_write_ack": true },
          "line1": { "short": true, "sensors": [ { "position": 31, "kind": 14 } ] } }
      ]})");
    EXPECT_EQ(inst.latencyMs, 7);
    // The third member is not set by this JSON and stays false. The others follow silent,
    // accept_delay_ms, reset_after_frames and refuse_after_reset_ms.
    EXPECT_EQ(inst.converter, (bussim::ConverterFaults{true, 400, false, 3, 800}));
    ASSERT_EQ(inst.controllers.size(), 1u);
    const bussim::ControllerSetup& c = inst.controllers[0];
    EXPECT_EQ(c.address, 0xFC);
    EXPECT_EQ(c.type, 35);
    EXPECT_EQ(c.program, 0x0A1B);
    EXPECT_EQ(c.value, 0xFF);
    EXPECT_EQ(c.latencyMs, 0);
    EXPECT_EQ(c.probeReply, 0x80);
    // Members in the JSON order: silent, bad_check, late_reply_ms, lost_write_ack.
    EXPECT_EQ(c.faults, (bussim::ControllerFaults{true, true, 1500, true}));
    // "line1" in the JSON fills lines[0]: line names count from 1, indices from 0.
    EXPECT_TRUE(c.lines[0].shortCircuit);
    EXPECT_EQ(c.lines[0].sensors, (std::vector<bussim::SensorSetup>{{31, 14}}));
}

struct BadCase {
    const char* name;
    const char* json;
    const char* message;  // a part of the error
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}


class BussimConfigError : public testing::TestWithParam<BadCase> {};

// Any exception other than ConfigError escapes the catch and fails the test. message needs only to
// be a substring of what().
TEST_P(BussimConfigError, namesTheProblemAndWhereItIs)
{
    try {
        bussim::parseInstallation(GetParam().json);
        FAIL() << "accepted";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// In duplicateAddress, hex "10" and decimal 16 are the same byte, reported in hex. Hex "100" and
// the number 256 both exceed a byte. In linesOnABigType, type 4A is reported as 74.
INSTANTIATE_TEST_SUITE_P(
    Cases, BussimConfigError,
    testing::Values(
        BadCase{"notJson", "{ \"controllers\": [ }", "not valid JSON at line 1, column"},
        BadCase{"notAnObject", "[]", "must be a JSON object"},
        BadCase{"noControllers", "{}", "controllers: missing"},
        BadCase{"unknownKey", R"({"controllers": [{"adress": "10", "type": "23"}]})",
                "controllers[0].adress: unknown key"},
        BadCase{"missingType", R"({"controllers": [{"address": "10"}]})", "controllers[0]: missing \"type\""},
        BadCase{"badHex", R"({"controllers": [{"address": "1G", "type": "23"}]})",
                "controllers[0].address: expected a byte"},
        BadCase{"byteTooBig", R"({"controllers": [{"address": 256, "type": "23"}]})",
                "controllers[0].address: expected a byte"},
        BadCase{"probeReplyNotAByte", R"({"controllers": [{"address": "10", "type": "23", "probe_reply": "100"}]})",
                "controllers[0].probe_reply: expected a byte"},
        BadCase{"probeReplyNegative", R"({"controllers": [{"address": "10", "type": "23", "probe_reply": -1}]})",
                "controllers[0].probe_reply: expected a byte"},
        BadCase{"duplicateAddress", R"({"controllers": [{"address": "10", "type": "23"}, {"address": 16, "type": "4A"}]})",
                "controllers[1].address: address 10 is already used by controllers[0]"},
        BadCase{"linesOnABigType", R"({"controllers": [{"address": "12", "type": "4A", "line1": {}}]})",
                "controllers[0].line1: a controller of type 74 (64 or above) has no sensor lines"},
        BadCase{"kindOutOfRange",
                R"({"controllers": [{"address": "10", "type": "23", "line2": {"sensors": [{"position": 1, "kind": 15}]}}]})",
                "controllers[0].line2.sensors[0].kind: expected a whole number 0-14, got 15"},
        BadCase{"positionTaken",
                R"({"controllers": [{"address": "10", "type": "23", "line1": {"sensors": [{"position": 1, "kind": 1}, {"position": 1, "kind": 2}]}}]})",
                "controllers[0].line1.sensors[1].position: position 1 is already taken by controllers[0].line1.sensors[0]"},
        BadCase{"shortNotBool", R"({"controllers": [{"address": "10", "type": "23", "line1": {"short": 1}}]})",
                "controllers[0].line1.short: expected true or false, got 1"},
        BadCase{"negativeLatency", R"({"latency_ms": -1, "controllers": []})", "latency_ms: expected a whole number"},
        BadCase{"unknownFault", R"({"controllers": [{"address": "10", "type": "23", "faults": {"deaf": true}}]})",
                "controllers[0].faults.deaf: unknown key"},
        BadCase{"clashingConverterFaults", R"({"converter": {"accept_delay_ms": 500, "refuse_second": true}, "controllers": []})",
                "converter: accept_delay_ms and refuse_second cannot be played together"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(BussimConfig, fileErrorsNameTheFile)
{
    // The message is exactly the path followed by ": cannot be read", with nothing else added.
    try {
        bussim::loadInstallation("/nonexistent/bussim.json");
        FAIL() << "accepted";
    } catch (const ConfigError& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/bussim.json: cannot be read");
    }
}

}  // namespace
