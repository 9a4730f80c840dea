/*
 * Works out, from a command code and request text, the exact frame bytes, its XOR checksum and the
 * reply length to expect, and then judges a reply against that frame. RefBuildFrame cleans the
 * text with RefPrepared, turns it into bytes with RefHexToByte and sizes the reply with
 * RefReplyDataCount.
 */
#pragma once

// The frame rules written out a second time, plainly and apart from bus/, so a fuzz target
// can judge what the tool did instead of only watching it not crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace busaddr::fuzz {

inline std::uint8_t RefHexToByte(std::string_view text)
{
    std::string t(text);
    // Short text gets leading zeros, so "5" reads as "05", and characters past the second are
    // ignored.
    while (t.size() < 2)
        t.insert(t.begin(), '0');
    const std::string_view digits = "0123456789ABCDEF";
    const auto position = [&](char c) {
        const auto p = digits.find(c);
        // A digit counts as its index plus one and anything else as 0, so lowercase letters count
        // as 0 here.
        return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
    };
    // "A5" gives 16*11+6-17 = 165 = 0xA5; "G5" gives -11, which wraps to 245.
    return static_cast<std::uint8_t>(((16 * position(t[0]) + position(t[1]) - 17) % 256 + 256) % 256);
}

inline std::string RefHex(std::uint8_t b)
{
    const char* digits = "0123456789ABCDEF";
    return { digits[b >> 4], digits[b & 15] };
}

inline std::string RefPrepared(std::string_view text, std::uint8_t code)
{
    if (code == 1)
        return {};
    std::string out;
    for (char c : text) {
        if (c == ' ')
            continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return out;
}

inline std::size_t RefReplyDataCount(std::uint8_t code, const std::vector<std::uint8_t>& data)
{
    if (code == 2 || code == 4 || code == 6 || code == 8)
        return data.empty() ? 0 : data[0];
    if (code == 37 || code == 39 || code == 41 || code == 43 || code == 45 || code == 47 || code == 59)
        return 2;
    if (code == 1 || (code >= 32 && code <= 63))
        return 1;
    return 0;
}

struct RefFrame {
    std::vector<std::uint8_t> bytes; // address, L, code, data, checksum
    std::size_t dataCount = 0;
    std::size_t replyDataCount = 0;
    std::uint8_t checksum = 0;
};

inline RefFrame RefBuildFrame(std::uint8_t address, std::uint8_t code, std::string_view requestText)
{
    const std::string text = RefPrepared(requestText, code);
    std::vector<std::uint8_t> data;
    // An odd last character is dropped.
    for (std::size_t k = 0; 2 * k + 1 < text.size(); ++k)
        data.push_back(RefHexToByte(text.substr(2 * k, 2)));
    RefFrame frame;
    frame.dataCount = data.size();
    frame.replyDataCount = RefReplyDataCount(code, data);
    // Wraps past 253 data bytes.
    const auto length = static_cast<std::uint8_t>(data.size() + 2);
    frame.bytes = { address, length, code };
    frame.bytes.insert(frame.bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (std::uint8_t b : frame.bytes)
        sum ^= b;
    frame.checksum = sum;
    frame.bytes.push_back(sum);
    return frame;
}

// reply: the data bytes and the check byte.
inline bool RefAccepted(const RefFrame& frame, const std::vector<std::uint8_t>& reply)
{
    if (reply.size() != frame.replyDataCount + 1)
        return false;
    // A reply with no data is a single byte that must equal the request's checksum.
    if (frame.replyDataCount == 0)
        return reply[0] == frame.checksum;
    std::uint8_t sum = 0;
    for (std::uint8_t b : reply)
        sum ^= b;
    // The data bytes XORed with their check byte must cancel to zero.
    return sum == 0;
}

} // namespace busaddr::fuzz
