/*
 * Checks the journal's text: one line per event, with the time tag from the clock given to
 * setClock, a kind padded to five characters, then the address or the bytes in upper-case hex, and
 * any note. wallClock is checked for its shape only, since its digits change.
 */
#include "sim/journal.h"

#include <sstream>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// True when text has the pattern's shape, where 9 stands for any decimal digit.
bool hasShape(std::string_view text, std::string_view pattern)
{
    // Example: "12:34:56.789" fits "99:99:99.999", while "1:34:56.789" fails here on its length
    // alone.
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

TEST(BussimJournal, oneLinePerEventWithTimeTagAndHex)
{
    std::ostringstream out;
    bussim::Journal journal(&out);
    // A fixed clock makes the expected text exact.
    journal.setClock([] { return std::string("12:34:56.789"); });
    journal.frame({0x10, 0x02, 0x01, 0x13});
    journal.reply(0x10, {0x10, 0x10});
    journal.reply(0x10, {0xFE}, "now at 12");
    journal.none(0x30, "no controller at this address");
    journal.drop({0x02}, "no frame started (ninth bit 0)");
    journal.link("client 127.0.0.1:5000 connected");
    EXPECT_EQ(out.str(),
              "12:34:56.789 frame 10 02 01 13\n"
              "12:34:56.789 reply 10: 10 10\n"
              "12:34:56.789 reply 10: FE (now at 12)\n"
              "12:34:56.789 none  30: no controller at this address\n"
              "12:34:56.789 drop  02: no frame started (ninth bit 0)\n"
              "12:34:56.789 link  client 127.0.0.1:5000 connected\n");
}

TEST(BussimJournal, wallClockHasMilliseconds)
{
    const std::string clock = bussim::Journal::wallClock();
    EXPECT_TRUE(hasShape(clock, "99:99:99.999")) << clock;
}

}  // namespace
