#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <termios.h>

#include "sim/bus.h"
#include "sim/event_loop.h"
#include "sim/journal.h"
#include "sim/pty_reader.h"

namespace bussim {

// How a byte read from the pseudo-terminal goes on the bus, judged from the line settings at the
// moment it is read. A pseudo-terminal keeps CMSPAR and PARODD (it clears PARENB): mark parity
// is both, space parity is CMSPAR alone.
struct LineReading {
    std::optional<bool> ninthBit;  // empty: the byte is lost on the wire
    std::string problem;           // why, or what is odd about the settings; empty when all is well
};
LineReading readLine(const termios& settings);

// A serial line on a pseudo-terminal: the tool opens the slave path and talks to the bus through
// it as through a COM port. bussim keeps the slave open too, so the line stays up between uses.
// A reader thread takes each byte with its settings; the loop puts it on the bus.
class PtyLine : public Bus::Tap {
public:
    PtyLine(EventLoop& loop, Bus& bus, Journal& journal, bool echo);
    ~PtyLine() override;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Creates the pseudo-terminal and starts its reader; throws std::runtime_error with the reason.
    void open();
    const std::string& path() const { return path_; }

    void onBusByte(std::uint8_t byte, int origin) override;

private:
    // On the reader's thread.
    void handOver(PtyReader::Taken taken);
    // On the loop.
    void onHandedOver();
    void take(const PtyReader::Taken& taken);

    EventLoop& loop_;
    Bus& bus_;
    Journal& journal_;
    bool echo_;
    int origin_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string lastProblem_;
    bool overflowReported_ = false;
    int handOverFd_ = -1;  // an eventfd the reader rings for the loop
    std::mutex handOverLock_;
    std::vector<PtyReader::Taken> handedOver_;
    std::unique_ptr<PtyReader> reader_;
};

}  // namespace bussim
