#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "sim/bytes.h"

namespace bussim {

// Cuts the bytes on the bus into frames. A byte with the ninth bit set is an address and starts a
// frame, whatever came before; the next byte is the length L (command, data and check byte), and
// the frame is complete L bytes later. Frames are not checked here: each controller does that.
class FrameAssembler {
public:
    std::function<void(const Bytes& frame)> onFrame;
    std::function<void(const Bytes& bytes, std::string_view reason)> onDrop;

    void feed(std::uint8_t byte, bool ninthBit);
    bool inFrame() const { return !partial_.empty(); }

private:
    Bytes partial_;
};

// Smallest length byte: a command code and a check byte.
inline constexpr std::uint8_t kMinLength = 2;

// Parts of a complete frame (address, L, command, data..., check).
struct FrameView {
    std::uint8_t address;
    std::uint8_t command;
    Bytes data;
    std::uint8_t check;
};
FrameView viewFrame(const Bytes& frame);
bool checksumOk(const Bytes& frame);

}  // namespace bussim
