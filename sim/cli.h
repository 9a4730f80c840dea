/*
 * Declares bussim's parsed command line and its parsers; an option left at its default or as an
 * empty optional was not given.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bussim {

struct ListenAddress {
    std::string host;  // dotted IPv4
    // 0 is accepted; the usage text says it picks a free port.
    std::uint16_t port = 0;

    bool operator==(const ListenAddress&) const = default;
};

struct Options {
    std::optional<ListenAddress> listen;
    bool pty = false;
    std::optional<std::string> config;
    // Cleared by --no-wire-timing.
    bool wireTiming = true;
    bool punctual = false;
    bool echo = false;
    std::optional<std::string> journal;
    std::optional<std::string> state;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arguments without the program name; throws UsageError naming the problem.
Options parseArguments(const std::vector<std::string>& args);
ListenAddress parseListenAddress(const std::string& text);
std::string usage();

}  // namespace bussim
