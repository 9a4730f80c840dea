/*
 * Turns a request's hex text into one bus frame and checks a reply against that frame.
 * PrepareFrame writes the prepared text back into RequestData and decodes it in digit pairs. It
 * then fills address, length and command, folds all of them with the data into the XOR checksum,
 * and records how many reply data bytes the command expects. ReplyAccepted reads only that count
 * from the frame. RequestDataCount runs the same preparation without writing anything back, so
 * callers can refuse oversized data before PrepareFrame throws.
 */
#include "bus/frame.h"

#include "bus/hex_codec.h"

#include <stdexcept>

namespace busaddr {

std::string PreparedRequestText(std::string_view text, std::uint8_t commandCode)
{
    // A probe carries no data whatever its text holds, so its frame length byte is 2.
    if (commandCode == CmdProbe)
        return {};
    std::string prepared;
    prepared.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        prepared.push_back(c);
    }
    return prepared;
}

std::vector<std::uint8_t> RequestDataBytes(std::string_view preparedText)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(preparedText.size() / 2);
    // Stopping at i + 1 drops an odd last digit: "05F" gives the single byte 0x05.
    for (std::size_t i = 0; i + 1 < preparedText.size(); i += 2)
        bytes.push_back(HexToByte(preparedText.substr(i, 2)));
    return bytes;
}

std::size_t RequestDataCount(const RequestState& request)
{
    return PreparedRequestText(request.RequestData, request.CommandCode).size() / 2;
}

std::size_t ReplyDataCount(std::uint8_t commandCode, std::span<const std::uint8_t> data)
{
    switch (commandCode) {
    case 2: case 4: case 6: case 8:
        // Here the first data byte is the reply size: data 0x03 0x10 expects 3 data bytes, so 4
        // reply bytes with the check byte.
        return data.empty() ? 0 : data.front();
    case 37: case 39: case 41: case 43: case 45: case 47: case 59:
        return 2;
    default:
        break;
    }
    if (commandCode == 1 || (commandCode >= 32 && commandCode <= 63))
        return 1;
    return 0;
}

std::vector<std::uint8_t> Frame::bytes() const
{
    std::vector<std::uint8_t> all;
    all.reserve(data.size() + 4);
    all.push_back(address);
    all.push_back(length);
    all.push_back(command);
    for (std::uint8_t byte : data)
        all.push_back(byte);
    all.push_back(checksum);
    return all;
}

Frame PrepareFrame(RequestState& request)
{
    request.RequestData = PreparedRequestText(request.RequestData, request.CommandCode);
    Frame frame;
    frame.data = RequestDataBytes(request.RequestData);
    if (frame.data.size() > MaxRequestDataBytes)
        throw std::length_error("request data do not fit one frame");
    frame.address = request.TargetAddress;
    // At most 253 + 2 = 255, so the cast cannot wrap after the check above.
    frame.length = static_cast<std::uint8_t>(frame.data.size() + 2);
    frame.command = request.CommandCode;
    // Address 0x10, length 2 and command 1 give 0x10 ^ 0x02 ^ 0x01 = 0x13 before any data.
    frame.checksum = static_cast<std::uint8_t>(frame.address ^ frame.length ^ frame.command);
    for (std::uint8_t byte : frame.data)
        frame.checksum ^= byte;
    frame.replyDataCount = ReplyDataCount(frame.command, frame.data);
    return frame;
}

bool ReplyAccepted(const Frame& frame, std::span<const std::uint8_t> reply)
{
    if (reply.size() < frame.replyDataCount + 1)
        return false;
    if (frame.replyDataCount == 0)
        return reply[0] == frame.checksum;
    std::uint8_t sum = 0;
    // The data and the check byte XOR to 0 exactly when the check byte equals the XOR of the data.
    for (std::size_t i = 0; i <= frame.replyDataCount; ++i)
        sum ^= reply[i];
    return sum == 0;
}

} // namespace busaddr
