#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/faults.h"

namespace bussim {

struct SensorSetup {
    int position = 0;       // 0-31 on its line
    std::uint8_t kind = 0;  // 0-14

    bool operator==(const SensorSetup&) const = default;
};

struct LineSetup {
    bool shortCircuit = false;
    std::vector<SensorSetup> sensors;

    bool operator==(const LineSetup&) const = default;
};

struct ControllerSetup {
    std::uint8_t address = 0;
    std::uint8_t type = 0;
    std::uint16_t program = 0;  // program identifier, high byte at 0xFB
    std::uint8_t value = 0;     // the identity block's further value, at 0xFF
    std::optional<int> latencyMs;  // empty: the installation's
    std::optional<std::uint8_t> probeReply;  // the byte a probe is answered with; empty: its own address
    ControllerFaults faults;
    std::array<LineSetup, 2> lines;  // only for types below 64

    bool operator==(const ControllerSetup&) const = default;
};

struct Installation {
    int latencyMs = 3;
    ConverterFaults converter;
    std::vector<ControllerSetup> controllers;

    bool operator==(const Installation&) const = default;
};

// Every problem found in an installation file: the message names where it is.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the JSON installation (sim/README.md describes it); throws ConfigError.
Installation parseInstallation(std::string_view json);
// Reads and parses a file; throws ConfigError naming the file.
Installation loadInstallation(const std::string& path);
// The installation as JSON in the same format, one controller per line.
std::string installationJson(const Installation& installation);
// The installation bussim simulates without --config.
Installation defaultInstallation();
// Its JSON text, as shipped in sim/default_installation.json.
std::string_view defaultInstallationJson();

}  // namespace bussim
