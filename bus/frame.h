#pragma once

#include "bus/request.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace busaddr {

// The length byte counts command, data and checksum, so one frame carries at most this.
constexpr std::size_t MaxRequestDataBytes = 253;

// The request text as it goes out: emptied for a probe, otherwise without blanks and
// with a-z upper-cased; every other character is left alone.
std::string PreparedRequestText(std::string_view text, std::uint8_t commandCode);

// Data bytes of a prepared text, two digits each; an odd last digit is ignored.
std::vector<std::uint8_t> RequestDataBytes(std::string_view preparedText);

// Data bytes the request will carry, without touching it.
std::size_t RequestDataCount(const RequestState& request);

// Reply data bytes a command expects; the reply carries one check byte more.
// Codes 2, 4, 6 and 8 take the count from their first data byte (0 when there is none).
std::size_t ReplyDataCount(std::uint8_t commandCode, std::span<const std::uint8_t> data);

// One request frame as it goes on the bus, before any transport escaping.
struct Frame {
    std::uint8_t address = 0;
    std::uint8_t length = 0; // data bytes + 2
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    std::uint8_t checksum = 0; // XOR of address, length, command and data
    std::size_t replyDataCount = 0;

    // Address, length, command, data, checksum.
    std::vector<std::uint8_t> bytes() const;
};

// Prepares request.RequestData (the prepared text is written back, so it is kept after
// the exchange) and builds the frame. Throws std::length_error when the data do not fit
// one frame; the exchanges check RequestDataCount first.
Frame PrepareFrame(RequestState& request);

// reply holds the frame's reply data bytes and the check byte after them. Without data
// the single byte must repeat the checksum sent; with data all bytes must XOR to 0.
bool ReplyAccepted(const Frame& frame, std::span<const std::uint8_t> reply);

} // namespace busaddr
