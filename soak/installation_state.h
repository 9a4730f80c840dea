#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace busaddr::soak {

// What the soak expects of the simulated installation, and what bussim's state file says.
struct LineState {
    bool shortCircuit = false;
    std::map<int, std::uint8_t> sensors; // position 0-31 -> kind

    bool operator==(const LineState&) const = default;
};

struct ControllerState {
    std::uint8_t address = 0;
    std::uint8_t type = 0;
    std::uint16_t program = 0;
    std::uint8_t value = 0;
    std::array<LineState, 2> lines; // types below 64 only

    bool hasLines() const { return type < 64; }
    bool longWrite() const { return type == 4 || (type >= 40 && type <= 47); }
    bool operator==(const ControllerState&) const = default;
};

// Faults for one stretch of the run; controller faults name an index into the controllers.
struct Faults {
    std::optional<int> silent;
    std::optional<int> badCheck;
    std::optional<int> late;
    int lateMs = 0;
    bool converterSilent = false;
    int resetAfterFrames = 0;
};

struct InstallationState {
    std::vector<ControllerState> controllers;

    bool operator==(const InstallationState&) const = default;
    // The controller at a bus address, or null.
    const ControllerState* at(std::uint8_t address) const;
    ControllerState* at(std::uint8_t address);
    // For bussim's --config, with the faults of this stretch.
    QByteArray configJson(const Faults& faults) const;
    // One line per controller, for a report.
    QString describe() const;
};

// Reads bussim's state file; nullopt when it cannot be read or parsed.
std::optional<InstallationState> ReadStateFile(const QString& path);

} // namespace busaddr::soak
