/*
 * Checks that the Deescaper collapses a doubled FF and never writes past the span it was given,
 * and that AppendEscaped doubles FF and no other byte.
 */
#include "bus/escaping.h"

#include <gtest/gtest.h>

#include <array>

namespace busaddr {
namespace {

TEST(DeescaperTest, storesNothingPastItsTarget)
{
    std::array<std::uint8_t, 8> memory;
    memory.fill(0xEE);
    // Only the first 4 of the 8 bytes are the target; the other four keep EE, which shows that
    // nothing was written past the span.
    Deescaper received { std::span(memory).first(4) };

    const std::array<std::uint8_t, 7> stream { 1, 0xFF, 0xFF, 2, 3, 4, 5 };
    // 1 FF FF 2 3 4 5 collapses to six bytes, 1 FF 2 3 4 5, of which only 1 FF 2 3 fit.
    received.feed(stream);

    EXPECT_EQ(received.count(), 6u) << "bytes past the end are still counted";
    EXPECT_EQ(memory, (std::array<std::uint8_t, 8> { 1, 0xFF, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE }));
}

TEST(AppendEscapedTest, doublesOnlyTheEscapeByte)
{
    std::vector<std::uint8_t> out;
    for (std::uint8_t byte : { 0x00, 0xFF, 0xFE })
        AppendEscaped(out, byte);
    EXPECT_EQ(out, (std::vector<std::uint8_t> { 0x00, 0xFF, 0xFF, 0xFE }));
}

} // namespace
} // namespace busaddr
