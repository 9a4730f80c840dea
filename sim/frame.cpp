/*
 * Frames bus bytes, splits a complete frame into its parts and checks its XOR.
 */
#include "sim/frame.h"

namespace bussim {

void FrameAssembler::feed(std::uint8_t byte, bool ninthBit)
{
    if (ninthBit) {
        if (!partial_.empty() && onDrop)
            onDrop(partial_, "frame cut short by the next address byte");
        partial_.assign(1, byte);
        return;
    }
    if (partial_.empty()) {
        if (onDrop)
            onDrop(Bytes{byte}, "no frame started (ninth bit 0)");
        return;
    }
    partial_.push_back(byte);
    if (partial_.size() == 2 && byte < kMinLength) {
        Bytes bad;
        bad.swap(partial_);
        if (onDrop)
            onDrop(bad, "length byte below 2");
        return;
    }
    // Example: 10 (ninth bit) 02 01 13 completes at four bytes, two plus L; the swap empties the
    // buffer before onFrame runs.
    if (partial_.size() >= 2 && partial_.size() == std::size_t(partial_[1]) + 2) {
        Bytes frame;
        frame.swap(partial_);
        if (onFrame)
            onFrame(frame);
    }
}

FrameView viewFrame(const Bytes& frame)
{
    // Expects a complete frame of at least four bytes; data is everything between command and
    // check.
    FrameView view{frame.at(0), frame.at(2), Bytes(frame.begin() + 3, frame.end() - 1), frame.back()};
    return view;
}

bool checksumOk(const Bytes& frame)
{
    // The XOR of all bytes, check included, must be zero: 10 ^ 02 ^ 01 ^ 13 = 00.
    return xorOf(frame) == 0;
}

}  // namespace bussim
