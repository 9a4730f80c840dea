/*
 * Scripts a set of controllers that answer the fake bus. attach installs a responder that finds
 * the controller by the frame's address and replies by command: a probe echoes the address, an
 * identity read returns the identity bytes, an address write re-keys the controller in the map,
 * and commands 61 and 62 move or read a sensor. Per-controller flags withhold or replace replies.
 * The responder captures this, so the installation must stay alive while the bus is used.
 */
#pragma once

#include "fake_bus.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace busaddr::test {

// Controllers with sensor lines on the fake bus, with the faults the writes' verification
// is about. Sensor codes are the wire's: 0-31 line 1, 32-63 line 2.
struct ScriptedInstallation {
    struct Controller {
        std::vector<std::uint8_t> identity; // FB-FF: program high, program low, address, type, value
        std::map<std::uint8_t, std::uint8_t> sensors; // code -> kind
        bool line2Short = false;
        // When false, the probe still answers but the identity read gets nothing.
        bool answersRead = true;
        bool ignoresWrites = false; // acknowledges nothing, changes nothing
        bool losesAck = false;      // moves, but its acknowledgement never arrives
        bool vanishes = false;      // acknowledges, then answers nothing at all
        bool sensorLosesAck = false;
        std::optional<std::uint8_t> sensorReply; // answers every sensor write with this instead
    };
    std::map<std::uint8_t, Controller> controllers;

    // Replaces any controller already at the address. The returned reference lasts only until that
    // controller is written, because write erases the entry and stores a copy.
    Controller& add(std::uint8_t address, std::uint8_t type, std::map<std::uint8_t, std::uint8_t> sensors = {})
    {
        Controller& c = controllers[address];
        c.identity = { 0x0A, 0x1B, address, type, 0x00 };
        c.sensors = std::move(sensors);
        return c;
    }

    void attach(FakeBus& bus)
    {
        bus.controllers = [this](const SentFrame& frame) -> std::optional<std::vector<std::uint8_t>> {
            const auto found = controllers.find(frame.address);
            if (found == controllers.end())
                return std::nullopt;
            Controller& c = found->second;
            switch (frame.command) {
            // A probe answers with the address byte alone.
            case 1: return std::vector<std::uint8_t> { frame.address };
            case 4: return c.answersRead ? std::optional(c.identity) : std::nullopt;
            // The new address is always the last data byte, which fits both the "05FD12" and the
            // "05FD0012" forms.
            case 5: return write(found, frame.data.back());
            case 61: return moveSensor(c, frame.data.at(0), frame.data.at(1));
            case 62: {
                const std::uint8_t code = frame.data.at(0);
                if (code >= 32 && c.line2Short)
                    return std::vector<std::uint8_t> { 64 };
                const auto sensor = c.sensors.find(code);
                // An empty position reads as 128.
                return std::vector<std::uint8_t> { sensor == c.sensors.end() ? std::uint8_t(128) : sensor->second };
            }
            default: return std::nullopt;
            }
        };
    }

private:
    std::optional<std::vector<std::uint8_t>> write(std::map<std::uint8_t, Controller>::iterator found, std::uint8_t to)
    {
        // Copied, because the erase below invalidates found.
        Controller c = found->second;
        if (c.ignoresWrites)
            return std::nullopt;
        controllers.erase(found);
        // Erased and never re-inserted, yet it returns an empty reply, which counts as an
        // acknowledgement.
        if (c.vanishes)
            return std::vector<std::uint8_t> {};
        c.identity[2] = to;
        // Overwrites whatever controller already sat at the target address.
        controllers[to] = c;
        if (c.losesAck)
            return std::nullopt;
        return std::vector<std::uint8_t> {};
    }

    static std::optional<std::vector<std::uint8_t>> moveSensor(Controller& c, std::uint8_t code, std::uint8_t position)
    {
        // A scripted reply answers without moving anything.
        if (c.sensorReply)
            return std::vector<std::uint8_t> { *c.sensorReply };
        const auto sensor = c.sensors.find(code);
        if (sensor == c.sensors.end())
            return std::vector<std::uint8_t> { 128 };
        const std::uint8_t kind = sensor->second;
        c.sensors.erase(sensor);
        c.sensors[static_cast<std::uint8_t>((code < 32 ? 0 : 32) + position)] = kind;
        if (c.sensorLosesAck)
            return std::nullopt;
        return std::vector<std::uint8_t> { 0 };
    }
};

} // namespace busaddr::test
