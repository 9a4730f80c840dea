// bussim: a simulated installation for demos, training and tests. See sim/README.md.
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>

#include <signal.h>
#include <sys/prctl.h>

#include "sim/bus.h"
#include "sim/cli.h"
#include "sim/config.h"
#include "sim/controller.h"
#include "sim/converter.h"
#include "sim/event_loop.h"
#include "sim/journal.h"
#include "sim/priority.h"
#include "sim/pty_line.h"
#include "sim/state_file.h"

namespace {

volatile std::sig_atomic_t quitRequested = 0;

void onQuitSignal(int)
{
    quitRequested = 1;
}

int failWith(const std::string& message, int code)
{
    std::cerr << "bussim: " << message << '\n';
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace bussim;

    Options options;
    try {
        options = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "bussim: " << e.what() << "\nrun 'bussim --help' for the options\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }

    Installation installation;
    try {
        installation = options.config ? loadInstallation(*options.config) : defaultInstallation();
    } catch (const ConfigError& e) {
        return failWith(e.what(), 1);
    }

    std::ofstream journalFile;
    if (options.journal) {
        journalFile.open(*options.journal, std::ios::app);
        if (!journalFile)
            return failWith("cannot write the journal to " + *options.journal, 1);
    }
    Journal journal(options.journal ? static_cast<std::ostream*>(&journalFile) : &std::cerr);

    // The quit signals reach us only while the loop waits, so none slips in unnoticed.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction quit{};
    quit.sa_handler = onQuitSignal;
    sigemptyset(&quit.sa_mask);
    sigset_t quitSignals;
    sigset_t waitMask;
    sigemptyset(&quitSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(s, &quit, nullptr);
        sigaddset(&quitSignals, s);
    }
    sigprocmask(SIG_BLOCK, &quitSignals, &waitMask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&waitMask, s);

    // The wire clock runs on timers: let them fire when due, not up to the default 50 us late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Nothing in bussim computes for long without waiting; a thread at real-time priority that
    // does is looping and must not take a CPU from everything else.
    guardRealTime(std::chrono::milliseconds(500));
    EventLoop loop;
    loop.setWaitMask(waitMask);
    if (options.punctual)
        loop.setAwakeBefore(std::chrono::microseconds(100));

    std::vector<Controller> controllers;
    for (const ControllerSetup& setup : installation.controllers)
        controllers.emplace_back(setup, installation.latencyMs);
    const Clock::duration byteTime = options.wireTiming ? Clock::duration(kByteTime) : Clock::duration::zero();
    Bus bus(loop, journal, std::move(controllers), byteTime);

    std::unique_ptr<StateFile> stateFile;
    const auto writeState = [&] {
        Installation state{installation.latencyMs, installation.converter, {}};
        for (const Controller& c : bus.controllers())
            state.controllers.push_back(c.setup());
        stateFile->write(state);
    };
    if (options.state) {
        stateFile = std::make_unique<StateFile>(*options.state);
        try {
            writeState();
        } catch (const std::exception& e) {
            return failWith(e.what(), 1);
        }
        bus.onChange = [&] {
            try {
                writeState();
            } catch (const std::exception& e) {
                journal.link(e.what());
            }
        };
    }

    std::unique_ptr<Converter> converter;
    std::unique_ptr<PtyLine> pty;
    std::string where;
    try {
        if (options.listen) {
            converter = std::make_unique<Converter>(loop, bus, journal, installation.converter);
            converter->listen(options.listen->host, options.listen->port);
            where = "listening on " + converter->endpoint();
        }
        if (options.pty) {
            pty = std::make_unique<PtyLine>(loop, bus, journal, options.echo);
            pty->open();
            where += (where.empty() ? "" : ", ") + std::string("pty ") + pty->path();
        }
    } catch (const std::exception& e) {
        return failWith(e.what(), 1);
    }
    std::cout << where << std::endl;

    // The bus answers within the tool's waits (20 ms for a probe's echo and reply) on a busy
    // machine too. Not with --punctual: it waits awake before each byte, and a real-time thread
    // must never spin.
    const std::string loopPriority = options.punctual ? std::string("normal priority (--punctual waits awake)")
                                                      : runAtRealTime(kBusLoopLevel).describe();
    journal.link("bussim ready: " + std::to_string(bus.controllers().size()) + " controllers" +
                 (options.config ? " from " + *options.config : std::string(" (default installation)")) +
                 (options.wireTiming ? "" : ", no wire timing") + ", bus at " + loopPriority);
    loop.run(&quitRequested);
    journal.link("bussim stopped");
    return 0;
}
