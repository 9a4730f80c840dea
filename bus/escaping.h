#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace busaddr {

// On the converter's connection 0xFF introduces an in-band command, so a data byte 0xFF
// travels as FF FF in both directions.
constexpr std::uint8_t EscapeByte = 0xFF;

// Appends the byte, doubled when it is the escape byte.
void AppendEscaped(std::vector<std::uint8_t>& out, std::uint8_t byte);

// Collapses FF FF pairs of a received stream into one 0xFF while storing the stream.
// The pair state carries over from one feed to the next, so a pair split across two
// reads still collapses. Bytes beyond the target are counted but not stored.
class Deescaper {
public:
    explicit Deescaper(std::span<std::uint8_t> target) : m_target(target) {}

    void feed(std::span<const std::uint8_t> bytes);
    // Bytes stored (or counted past the end of the target) so far.
    std::size_t count() const { return m_count; }

private:
    std::span<std::uint8_t> m_target;
    std::size_t m_count = 0;
    bool m_afterEscape = false;
};

} // namespace busaddr
