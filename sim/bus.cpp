#include "sim/bus.h"

#include <algorithm>
#include <memory>

namespace bussim {

Bus::Bus(EventLoop& loop, Journal& journal, std::vector<Controller> controllers, Clock::duration byteTime)
    : loop_(loop), journal_(journal), controllers_(std::move(controllers)), byteTime_(byteTime)
{
    assembler_.onFrame = [this](const Bytes& frame) { handleFrame(frame); };
    assembler_.onDrop = [this](const Bytes& bytes, std::string_view reason) { journal_.drop(bytes, reason); };
}

int Bus::attach(Tap& tap)
{
    taps_.push_back(&tap);
    return static_cast<int>(taps_.size());
}

void Bus::transmit(int origin, std::uint8_t byte, bool ninthBit)
{
    // A port's byte starts when bussim reads it: the earliest it can know of it.
    put(origin, byte, ninthBit, Clock::now(), {});
}

void Bus::put(int origin, std::uint8_t byte, bool ninthBit, Clock::time_point earliest, std::function<void()> done)
{
    if (byteTime_ == Clock::duration::zero()) {
        deliver(origin, byte, ninthBit);
        if (done)
            done();
        return;
    }
    // One byte at a time on the wire: a byte waits for the one before it.
    wireFreeAt_ = std::max(wireFreeAt_, earliest) + byteTime_;
    loop_.at(wireFreeAt_, [this, origin, byte, ninthBit, end = wireFreeAt_, done = std::move(done)] {
        lastByteEnd_ = end;
        deliver(origin, byte, ninthBit);
        if (done)
            done();
    });
}

void Bus::deliver(int origin, std::uint8_t byte, bool ninthBit)
{
    for (Tap* tap : taps_)
        tap->onBusByte(byte, origin);
    // Controllers listen for requests; the replies of others are not requests.
    if (origin == kControllers)
        return;
    if (ninthBit)
        frameOrigin_ = origin;
    assembler_.feed(byte, ninthBit);
}

void Bus::frameDone(int origin)
{
    for (Tap* tap : taps_)
        tap->onFrameDone(origin);
}

void Bus::handleFrame(const Bytes& frame)
{
    const int origin = frameOrigin_;
    const std::uint8_t address = frame[0];
    journal_.frame(frame);

    struct Answer {
        Bytes reply;
        std::string note;
    };
    std::vector<Answer> answers;
    Clock::duration latency{};
    bool anyone = false;
    bool changed = false;
    for (Controller& c : controllers_) {
        if (c.address() != address)
            continue;
        anyone = true;
        const std::chrono::milliseconds cLatency = c.latency();
        const ControllerSetup before = c.setup();
        Controller::Outcome out = c.handle(frame);
        changed = changed || c.setup() != before;
        if (!out.reply) {
            journal_.none(address, out.note);
            continue;
        }
        answers.push_back({std::move(*out.reply), std::move(out.note)});
        latency = std::max<Clock::duration>(latency, cLatency);
    }
    if (!anyone)
        journal_.none(address, "no controller at this address");
    if (changed && onChange)
        onChange();
    if (answers.empty()) {
        frameDone(origin);
        return;
    }

    // The latency runs from the frame's end on the wire, not from when the loop got to it,
    // so a late wake-up of bussim does not delay the reply.
    const Clock::time_point replyAt = (byteTime_ == Clock::duration::zero() ? Clock::now() : lastByteEnd_) + latency;
    loop_.at(replyAt, [this, origin, address, replyAt, answers = std::move(answers)] {
        // Two controllers at one address drive the line at once; a driven 0 wins over a 1.
        Bytes onWire;
        for (const Answer& a : answers) {
            std::string note = a.note;
            if (answers.size() > 1)
                note = note.empty() ? "collides with another controller" : note + "; collides with another controller";
            journal_.reply(address, a.reply, note);
            if (onWire.size() < a.reply.size())
                onWire.resize(a.reply.size(), 0xFF);
            for (std::size_t i = 0; i < a.reply.size(); ++i)
                onWire[i] &= a.reply[i];
        }
        for (std::size_t i = 0; i < onWire.size(); ++i) {
            const bool last = i + 1 == onWire.size();
            put(kControllers, onWire[i], false, replyAt, last ? std::function<void()>([this, origin] { frameDone(origin); })
                                                     : std::function<void()>());
        }
    });
}

}  // namespace bussim
