/*
 * Writes one timestamped, tagged line per event to an optional stream; each public method formats
 * its text and hands it to line, which adds the time from the replaceable clock.
 */
#include "sim/journal.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace bussim {

Journal::Journal(std::ostream* out) : out_(out), clock_(&Journal::wallClock) {}

std::string Journal::wallClock()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds come from the epoch count modulo 1000, since time_t holds whole seconds only.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void Journal::line(std::string_view tag, std::string_view text)
{
    if (out_ == nullptr)
        return;
    std::string padded(tag);
    // Pads the tag to five columns so texts line up; a longer tag would be cut.
    padded.resize(5, ' ');
    *out_ << clock_() << ' ' << padded << ' ' << text << '\n';
    // Flushed per line so the journal is current even if the process is killed.
    out_->flush();
}

void Journal::frame(const Bytes& frame)
{
    line("frame", toHex(frame));
}

void Journal::reply(std::uint8_t address, const Bytes& reply, std::string_view note)
{
    std::string text = toHex(address) + ": " + toHex(reply);
    if (!note.empty())
        text += " (" + std::string(note) + ")";
    line("reply", text);
}

void Journal::none(std::uint8_t address, std::string_view reason)
{
    line("none", toHex(address) + ": " + std::string(reason));
}

void Journal::drop(const Bytes& bytes, std::string_view reason)
{
    line("drop", toHex(bytes) + ": " + std::string(reason));
}

void Journal::link(std::string_view text)
{
    line("link", text);
}

}  // namespace bussim
