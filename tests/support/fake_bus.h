#pragma once

#include "bus/exchange_context.h"
#include "fake_converter_socket.h"
#include "fake_serial_line.h"
#include "link/link_state.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace busaddr::test {

// One request frame as it crossed the line.
struct SentFrame {
    std::uint8_t address = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
};

// Controllers behind an open serial line, as the operations meet them. `controllers`
// answers each frame with the reply's data bytes (empty for an acknowledgement) or
// nullopt for silence; the check byte the acceptance rule wants is added here.
class FakeBus {
public:
    using Controllers = std::function<std::optional<std::vector<std::uint8_t>>(const SentFrame&)>;

    FakeBus();

    Controllers controllers = [](const SentFrame&) { return std::nullopt; };
    // When set and it gives bytes for a frame, they go on the line as they are, check byte
    // and all (a spoilt or cut-short reply); `controllers` is not asked then.
    Controllers rawReplies;

    RequestState request;
    LinkState link;
    FakeSerialLine line;
    FakeConverterSocket converter; // unused: the port choice is a serial port
    QStringList messages;          // edMessK, every text in order

    ExchangeContext context();
    std::vector<SentFrame> sent() const;
    // The frames as hex text without blanks after the address byte, for instance "10 0405FB".
    std::vector<std::string> sentText() const;
};

} // namespace busaddr::test
