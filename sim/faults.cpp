/*
 * Applies a controller's bad-check fault to a reply and renders fault settings as one
 * journal-ready text.
 */
#include "sim/faults.h"

namespace bussim {

Bytes spoilCheckByte(Bytes reply)
{
    // Every bit of the final byte is flipped, e.g. 0x13 becomes 0xEC; an empty reply comes back
    // unchanged.
    if (!reply.empty())
        reply.back() ^= 0xFF;
    return reply;
}

namespace {
// Joins items with a comma and space, none before the first.
void add(std::string& text, const std::string& item)
{
    if (!text.empty())
        text += ", ";
    text += item;
}
}  // namespace

std::string describe(const ControllerFaults& faults)
{
    std::string text;
    if (faults.silent)
        add(text, "silent");
    if (faults.badCheck)
        add(text, "bad check byte");
    if (faults.lateReplyMs > 0)
        add(text, "late reply " + std::to_string(faults.lateReplyMs) + " ms");
    if (faults.lostWriteAck)
        add(text, "loses write acknowledgements");
    return text;
}

std::string describe(const ConverterFaults& faults)
{
    // Items follow the field order and settings that are off add nothing, so acceptDelayMs 300
    // with refuseSecond gives "accepts after 300 ms, refuses a second connection".
    std::string text;
    if (faults.silent)
        add(text, "silent to its commands");
    if (faults.acceptDelayMs > 0)
        add(text, "accepts after " + std::to_string(faults.acceptDelayMs) + " ms");
    if (faults.refuseSecond)
        add(text, "refuses a second connection");
    if (faults.resetAfterFrames > 0)
        add(text, "resets after " + std::to_string(faults.resetAfterFrames) + " frames");
    if (faults.refuseAfterResetMs > 0)
        add(text, "refuses connections for " + std::to_string(faults.refuseAfterResetMs) + " ms after a reset");
    return text;
}

}  // namespace bussim
