#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/bytes.h"
#include "sim/controller.h"
#include "sim/event_loop.h"
#include "sim/frame.h"
#include "sim/journal.h"

namespace bussim {

// At 9600 baud a byte with start bit, eight data bits, ninth bit and stop bit takes 11/9600 s.
inline constexpr std::chrono::nanoseconds kByteTime{1'145'833};

// The multidrop bus: whatever a port transmits crosses the wire one byte at a time, is heard by
// every port (a tap) and by the controllers; a complete frame is answered by the controller at
// its address after that controller's latency.
class Bus {
public:
    class Tap {
    public:
        virtual ~Tap() = default;
        // Every byte once it has crossed the wire; origin says who sent it (kControllers for a reply).
        virtual void onBusByte(std::uint8_t byte, int origin) = 0;
        // A frame this tap sent has been answered, or has ended without answer.
        virtual void onFrameDone(int /*origin*/) {}
    };
    static constexpr int kControllers = 0;

    // byteTime zero: bytes cross the wire at once.
    Bus(EventLoop& loop, Journal& journal, std::vector<Controller> controllers,
        Clock::duration byteTime = kByteTime);
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // The returned id is the origin of that tap's bytes.
    int attach(Tap& tap);
    void transmit(int origin, std::uint8_t byte, bool ninthBit);

    const std::vector<Controller>& controllers() const { return controllers_; }
    // Runs once a frame has changed a controller (its address, a sensor), before the reply
    // goes on the wire, so whoever sees the reply can already see the change.
    std::function<void()> onChange;

private:
    // The byte crosses once the wire is free, and not before earliest.
    void put(int origin, std::uint8_t byte, bool ninthBit, Clock::time_point earliest, std::function<void()> done);
    void deliver(int origin, std::uint8_t byte, bool ninthBit);
    void handleFrame(const Bytes& frame);
    void frameDone(int origin);

    EventLoop& loop_;
    Journal& journal_;
    std::vector<Controller> controllers_;
    Clock::duration byteTime_;
    Clock::time_point wireFreeAt_{};
    Clock::time_point lastByteEnd_{}; // when the byte being delivered finished crossing
    std::vector<Tap*> taps_;
    FrameAssembler assembler_;
    int frameOrigin_ = kControllers;
};

}  // namespace bussim
