// The state file: the installation as it is now, in the installation file's own format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/config.h"
#include "sim/controller.h"
#include "sim/state_file.h"
#include "sim_process.h"

namespace {

using namespace bussim;

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets fields on the converter and on two controllers, so the round trip checks more than an
// untouched default installation.
TEST(StateFile, readsBackAsTheSameInstallation)
{
    TempDir dir;
    Installation inst = defaultInstallation();
    inst.converter.resetAfterFrames = 7;
    inst.controllers[0].faults.lateReplyMs = 40;
    inst.controllers[0].latencyMs = 5;
    inst.controllers[1].probeReply = 0x00;
    StateFile(dir.path() + "/state.json").write(inst);
    EXPECT_EQ(parseInstallation(readAll(dir.path() + "/state.json")), inst);
}

TEST(StateFile, aControllerGivesItsPresentAddressAndSensors)
{
    Installation inst = defaultInstallation();
    Controller c(inst.controllers[0], inst.latencyMs);
    // Move to 11 (short form), then sensor 5 of line 1 to position 6.
    c.handle({0x10, 0x04, 0x05, 0xFD, 0x11, 0x10 ^ 0x04 ^ 0x05 ^ 0xFD ^ 0x11});
    // This frame is addressed to 0x11, the address the first frame moved the controller to.
    c.handle({0x11, 0x04, 0x3D, 0x05, 0x06, 0x11 ^ 0x04 ^ 0x3D ^ 0x05 ^ 0x06});
    const ControllerSetup now = c.setup();
    EXPECT_EQ(now.address, 0x11);
    EXPECT_EQ(now.lines[0].sensors.size(), inst.controllers[0].lines[0].sensors.size());
    EXPECT_EQ(now.lines[0].sensors[3], (SensorSetup{6, 0}));
    EXPECT_EQ(now.lines[1], inst.controllers[0].lines[1]);
}

TEST(StateFile, aFileThatCannotBeWrittenIsNamed)
{
    try {
        StateFile("/nonexistent-dir/state.json").write(defaultInstallation());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Passes only if the error message contains the path it could not write.
        EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/state.json"), std::string::npos) << e.what();
    }
}

}  // namespace
