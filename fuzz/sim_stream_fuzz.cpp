// bussim's side of the wire: the converter's stream decoder and the bus's frame assembler,
// with every complete frame handed to a controller that has sensor lines.
//
// Input: what a client sends over TCP. Cut points come from the input itself, so a command
// or an FF FF pair split across two reads must decode as if sent whole.

#include "check.h"
#include "sim/config.h"
#include "sim/controller.h"
#include "sim/converter_framing.h"
#include "sim/frame.h"

#include <cstdint>
#include <vector>

namespace {

using namespace bussim;

bool SameItems(const std::vector<ConverterDecoder::Item>& a, const std::vector<ConverterDecoder::Item>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].byte != b[i].byte || a[i].body != b[i].body)
            return false;
    return true;
}

ControllerSetup TestController()
{
    ControllerSetup setup;
    setup.address = 0x10;
    setup.type = 0x23;
    setup.program = 0x0A1B;
    setup.lines[0].sensors = { { 0, 1 }, { 5, 0 }, { 31, 14 } };
    setup.lines[1].shortCircuit = true;
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Whole, then cut wherever a byte's low bits say so.
    std::vector<ConverterDecoder::Item> whole;
    ConverterDecoder one;
    one.feed(data, size, whole);
    std::vector<ConverterDecoder::Item> pieces;
    ConverterDecoder cut;
    for (std::size_t i = 0; i < size;) {
        const std::size_t n = std::min<std::size_t>(size - i, 1 + data[i] % 5);
        cut.feed(data + i, n, pieces);
        i += n;
    }
    FUZZ_CHECK(SameItems(whole, pieces));

    // Every byte is data, part of a command or noise; data bytes never outnumber what came.
    std::size_t dataBytes = 0;
    for (const auto& item : whole) {
        if (item.kind == ConverterDecoder::Item::Data)
            ++dataBytes;
        else if (item.kind == ConverterDecoder::Item::Command)
            FUZZ_CHECK(item.body.size() <= kMaxCommandLength);
        else
            FUZZ_CHECK(item.body.size() == kMaxCommandLength + 1);
    }
    FUZZ_CHECK(dataBytes <= size);

    // The data bytes go on the bus; the parity commands decide the ninth bit.
    Controller controller(TestController());
    FrameAssembler assembler;
    std::size_t fed = 0;
    std::size_t framed = 0;
    std::size_t dropped = 0;
    std::uint8_t lastAddress = 0;
    assembler.onFrame = [&](const Bytes& frame) {
        FUZZ_CHECK(frame.size() >= 3 && frame.size() == std::size_t(frame[1]) + 2);
        FUZZ_CHECK(frame[0] == lastAddress);
        framed += frame.size();
        const std::uint8_t before = controller.address();
        const Controller::Outcome out = controller.handle(frame);
        if (out.reply) {
            FUZZ_CHECK(checksumOk(frame)); // a spoilt frame is never answered
            // An acknowledgement repeats the request's checksum; data come with their XOR.
            const Bytes& reply = *out.reply;
            const bool ack = frame[2] == kWriteMemory || (frame[2] == kReadMemory && frame[3] == 0);
            if (ack) {
                FUZZ_CHECK(reply == Bytes { frame.back() });
            } else {
                FUZZ_CHECK(reply.size() == (frame[2] == kReadMemory ? std::size_t(frame[3]) : 1) + 1);
                FUZZ_CHECK(xorOf(reply) == 0);
            }
        }
        if (controller.address() != before)
            FUZZ_CHECK(out.reply && frame[2] == kWriteMemory);
    };
    assembler.onDrop = [&](const Bytes& bytes, std::string_view) { dropped += bytes.size(); };
    bool mark = false;
    for (const auto& item : whole) {
        if (item.kind == ConverterDecoder::Item::Command) {
            const ConverterCommand command = classifyCommand(item.body);
            FUZZ_CHECK(commandAnswer(command).size() == 4);
            if (command != ConverterCommand::Unknown)
                mark = command == ConverterCommand::SetMark;
        } else if (item.kind == ConverterDecoder::Item::Data) {
            if (mark)
                lastAddress = item.byte;
            ++fed;
            assembler.feed(item.byte, mark);
        }
    }
    // Nothing is lost or made up: every byte fed is in a frame, dropped, or still waiting.
    FUZZ_CHECK(framed + dropped <= fed);
    if (!assembler.inFrame())
        FUZZ_CHECK(framed + dropped == fed);
    return 0;
}
