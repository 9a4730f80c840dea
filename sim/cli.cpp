/*
 * Reads bussim's command line into Options. parseArguments walks the arguments once, taking each
 * value after '=' or from the next argument, and afterwards checks that --listen, --pty or both
 * were given. parseListenAddress splits and checks the ADDRESS:PORT text, and every problem throws
 * UsageError with a message naming it.
 */
#include "sim/cli.h"

#include <arpa/inet.h>

namespace bussim {

std::string usage()
{
    return "usage: bussim [--listen ADDRESS:PORT] [--pty [--echo]] [--config FILE] [--no-wire-timing] [--punctual]\n"
           "              [--journal FILE] [--state FILE]\n"
           "\n"
           "Simulates an installation of controllers and sensors on a 9-bit bus, reached through a\n"
           "serial-to-TCP converter (--listen) and/or a serial line on a pseudo-terminal (--pty).\n"
           "\n"
           "  --listen ADDRESS:PORT  the converter listens there; port 0 picks a free one\n"
           "  --pty                  opens a pseudo-terminal as the serial line\n"
           "  --echo                 the pseudo-terminal line returns every byte sent on it\n"
           "  --config FILE          the installation as JSON (default: the built-in demo installation)\n"
           "  --no-wire-timing       bytes cross the bus at once instead of 1.146 ms each\n"
           "  --punctual             wakes 100 us before each byte is due and waits the rest awake, so\n"
           "                         bytes leave on time (for benchmarks; costs CPU)\n"
           "  --journal FILE         appends the bus journal to FILE instead of standard error\n"
           "  --state FILE           keeps the installation's present state in FILE (JSON)\n"
           "  --help                 shows this text\n"
           "\n"
           "The first line on standard output says where bussim listens.\n";
}

ListenAddress parseListenAddress(const std::string& text)
{
    const std::string expected = "--listen: expected ADDRESS:PORT such as 127.0.0.1:10001, got '" + text + "'";
    // The last colon splits host from port; a colon at either end, or none at all, is rejected
    // before any part is read.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError(expected);
    ListenAddress address{text.substr(0, colon), 0};
    in_addr parsed{};
    // Only a dotted IPv4 address that inet_pton accepts passes; a host name such as localhost is
    // refused.
    if (inet_pton(AF_INET, address.host.c_str(), &parsed) != 1)
        throw UsageError("--listen: '" + address.host + "' is not an IPv4 address such as 127.0.0.1");
    const std::string port = text.substr(colon + 1);
    // The length check comes first so std::stoul never sees more than five digits, and the digit
    // check refuses signs and blanks; "65536" passes both and fails the range test.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoul(port) > 65535)
        throw UsageError("--listen: '" + port + "' is not a port number 0-65535");
    address.port = static_cast<std::uint16_t>(std::stoul(port));
    return address;
}

Options parseArguments(const std::vector<std::string>& args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" may carry "=value": "--config=a.json" splits into
        // "--config" and "a.json".
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            // Without an inline value the next argument is consumed whatever it looks like, so
            // "--config --pty" takes "--pty" as the file name.
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue)
                throw UsageError(arg + " takes no value");
        };
        if (arg == "--listen") {
            // A second --listen is an error, while a repeated --config, --journal or --state keeps
            // the last value.
            if (options.listen)
                throw UsageError("--listen given twice");
            options.listen = parseListenAddress(value());
        } else if (arg == "--pty") {
            noValue();
            options.pty = true;
        } else if (arg == "--config") {
            options.config = value();
            if (options.config->empty())
                throw UsageError("--config needs a file name");
        } else if (arg == "--no-wire-timing") {
            noValue();
            options.wireTiming = false;
        } else if (arg == "--punctual") {
            noValue();
            options.punctual = true;
        } else if (arg == "--echo") {
            noValue();
            options.echo = true;
        } else if (arg == "--journal") {
            options.journal = value();
            if (options.journal->empty())
                throw UsageError("--journal needs a file name");
        } else if (arg == "--state") {
            options.state = value();
            if (options.state->empty())
                throw UsageError("--state needs a file name");
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            // The message quotes the argument as given, inline value included.
            throw UsageError("unknown argument '" + args[i] + "'");
        }
    }
    // With --help the remaining checks are skipped, so --help alone is accepted.
    if (options.help)
        return options;
    if (!options.listen && !options.pty)
        throw UsageError("nothing to simulate on: give --listen ADDRESS:PORT and/or --pty");
    // --echo without --pty is refused even when --listen is given.
    if (options.echo && !options.pty)
        throw UsageError("--echo is a setting of the --pty line (the converter always returns the bus traffic)");
    return options;
}

}  // namespace bussim
