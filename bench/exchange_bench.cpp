// Times exchanges against bussim with real wire timing (1.146 ms a byte), over the
// converter and over a pseudo-terminal line, and prints the figures.
#include "bus/exchange.h"
#include "link/error_sink.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/tcp_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace busaddr;

namespace {

// Error sink that prints each message to standard error, since the bench has no window.
struct PrintErrors : ErrorSink {
    void showError(const QString& message) override { std::fprintf(stderr, "error: %s\n", qPrintable(message)); }
};

// One request: target address, command code and its data as text.
struct Request {
    const char* name;
    std::uint8_t address;
    std::uint8_t code;
    const char* data;
};

// Runs each request rounds times over the given context and prints median, minimum and maximum
// time and how many exchanges Exchange accepted.
void measure(const char* transport, ExchangeContext& context, int rounds)
{
    const Request requests[] = {
        { "probe, answered", 0x10, 1, "" },
        { "probe, nobody there", 0x11, 1, "" },
        { "identity read", 0x10, 4, "05FB" },
        { "sensor query", 0x10, 62, "00" },
    };
    for (const Request& r : requests) {
        std::vector<double> ms;
        int accepted = 0;
        for (int i = 0; i < rounds; ++i) {
            context.request.TargetAddress = r.address;
            context.request.CommandCode = r.code;
            context.request.RequestData = r.data;
            QElapsedTimer t;
            t.start();
            accepted += Exchange(context) ? 1 : 0;
            // Dividing nanoseconds by 1e6 keeps fractions of a millisecond.
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        // For an even count the median is the upper middle: 50 rounds take element 25.
        std::printf("%-10s %-20s median %7.2f ms  min %7.2f  max %7.2f  accepted %d/%d\n", transport, r.name,
            ms[ms.size() / 2], ms.front(), ms.back(), accepted, rounds);
    }
}

QString startSim(QProcess& sim, const QStringList& args)
{
    sim.start(QStringLiteral(BUSSIM_PATH), args);
    // bussim's first output line is taken as where it listens; the result is empty if it never
    // starts or prints nothing within 5 s.
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000))
        return {};
    return QString::fromUtf8(sim.readLine()).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one round, so the median index is valid; a non-number makes atoi return 0 and thus
    // 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    PrintErrors errors;
    RequestState request;
    LinkState link;
    QString message;

    {
        QProcess sim;
        const QString where = startSim(sim, { "--listen", "127.0.0.1:0", "--journal", "/dev/null", "--punctual" });
        TcpConnection tcp(errors);
        tcp.setAddress(QHostAddress(QStringLiteral("127.0.0.1")));
        tcp.setPort(static_cast<quint16>(where.section(':', -1).toUInt()));
        tcp.setBlocking(true);
        tcp.open();
        // ExchangeContext needs both a serial port and a TCP connection; this one is never opened.
        SerialPort unused;
        link.setPortChoice(LinkState::kTcpChoice);
        link.setLinkOpen(true);
        // The status callback only keeps the latest text, which nothing prints.
        ExchangeContext context { request, link, unused, tcp, [&](const QString& m) { message = m; } };
        measure("converter", context, rounds);
        sim.terminate();
        sim.waitForFinished();
    }
    // The pty line is timed twice, without and then with echo.
    for (const bool echo : { false, true }) {
        QProcess sim;
        QStringList args { "--pty", "--journal", "/dev/null", "--punctual" };
        if (echo)
            args << "--echo";
        const QString where = startSim(sim, args);
        SerialPort port;
        // The device path is the last space-separated word of bussim's first line; if it cannot be
        // opened the bench exits with 1.
        if (!port.open(where.section(' ', -1)))
            return 1;
        TcpConnection unused(errors);
        link.setPortChoice(where.section(' ', -1));
        link.setLinkOpen(true);
        ExchangeContext context { request, link, port, unused, [&](const QString& m) { message = m; } };
        measure(echo ? "pty+echo" : "pty", context, rounds);
        sim.terminate();
        sim.waitForFinished();
    }
    return 0;
}
