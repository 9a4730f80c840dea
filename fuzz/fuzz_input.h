#pragma once

// A fuzz input read front to back, so a seed can be written by hand; past its end every
// byte reads as 0, which the devices below take as "nothing more comes".

#include "bus/request.h"
#include "reference.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace busaddr::fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }
    std::string bytes(std::size_t count)
    {
        std::string out;
        while (count-- > 0 && !empty())
            out.push_back(static_cast<char>(byte()));
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// One request of each kind the operations send, plus any code with any text:
// kind, address, then what the kind needs.
inline void ReadRequest(Input& in, RequestState& request)
{
    const int kind = in.byte() % 6;
    request.TargetAddress = in.byte();
    switch (kind) {
    case 0: // probe; a text left over from an earlier request must not go out
        request.CommandCode = 1;
        request.RequestData = in.bytes(in.byte() % 8);
        break;
    case 1: // memory read with any count, the identity read among them
        request.CommandCode = 4;
        request.RequestData = RefHex(in.byte()) + "FB";
        break;
    case 2: // memory write, short or long form
        request.CommandCode = 5;
        request.RequestData = "FD" + std::string(in.byte() & 1 ? "00" : "") + RefHex(in.byte());
        break;
    case 3: // sensor address write
        request.CommandCode = 61;
        request.RequestData = RefHex(in.byte());
        request.RequestData += RefHex(in.byte());
        break;
    case 4: // sensor query
        request.CommandCode = 62;
        request.RequestData = RefHex(in.byte());
        break;
    default: { // anything: up to 1020 characters, more than one frame can carry
        request.CommandCode = in.byte();
        const std::size_t length = std::size_t(in.byte()) * 4;
        std::string text = in.bytes(length);
        text.resize(length, 'F');
        request.RequestData = text;
        break;
    }
    }
}

} // namespace busaddr::fuzz
