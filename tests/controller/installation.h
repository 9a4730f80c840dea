#pragma once

#include "fake_bus.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace busaddr::test {

// Controllers on the fake bus: each answers its probe (with its address unless given
// another byte) and, unless it is mute, the identity read; an address write moves it.
struct Installation {
    struct Controller {
        std::vector<std::uint8_t> identity; // the five bytes at FB-FF
        bool answersRead = true;
        std::optional<std::uint8_t> probeReply;
    };
    std::map<std::uint8_t, Controller> controllers;

    void add(std::vector<std::uint8_t> identity, bool answersRead = true, std::optional<std::uint8_t> probeReply = {})
    {
        const std::uint8_t address = identity.at(2);
        controllers[address] = { std::move(identity), answersRead, probeReply };
    }

    void attach(FakeBus& bus)
    {
        bus.controllers = [this](const SentFrame& frame) -> std::optional<std::vector<std::uint8_t>> {
            const auto found = controllers.find(frame.address);
            if (found == controllers.end())
                return std::nullopt;
            Controller& c = found->second;
            switch (frame.command) {
            case 1: return std::vector<std::uint8_t> { c.probeReply.value_or(frame.address) };
            case 4:
                if (!c.answersRead)
                    return std::nullopt;
                return c.identity;
            case 5: {
                const std::uint8_t moved = frame.data.back();
                Controller copy = c;
                copy.identity[2] = moved;
                controllers.erase(found);
                controllers[moved] = copy;
                return std::vector<std::uint8_t> {};
            }
            default: return std::nullopt;
            }
        };
    }
};

} // namespace busaddr::test
