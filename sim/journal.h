#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "sim/bytes.h"

namespace bussim {

// One line per event on the bus, so a technician can follow the traffic:
//   12:34:56.789 frame 10 02 01 13
//   12:34:56.793 reply 10: 10 10
//   12:34:57.001 none  30: no controller at this address
//   12:34:57.002 drop  02: no frame started
//   12:34:58.000 link  client 127.0.0.1:51544 connected
class Journal {
public:
    // out may be null: nothing is written.
    explicit Journal(std::ostream* out);

    void frame(const Bytes& frame);
    void reply(std::uint8_t address, const Bytes& reply, std::string_view note = {});
    void none(std::uint8_t address, std::string_view reason);
    void drop(const Bytes& bytes, std::string_view reason);
    void link(std::string_view text);

    // Replaces the wall clock, for tests.
    void setClock(std::function<std::string()> clock) { clock_ = std::move(clock); }

    // "HH:MM:SS.mmm" of the local time.
    static std::string wallClock();

private:
    void line(std::string_view tag, std::string_view text);

    std::ostream* out_;
    std::function<std::string()> clock_;
};

}  // namespace bussim
