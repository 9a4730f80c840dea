// Times the operations themselves (the code the window's buttons run, through the
// headless session) against bussim with real wire timing on 127.0.0.1, over the
// converter, a pty line without echo, a pty line with echo and a serial device server
// (Debian's ser2net, Telnet RFC 2217) in front of a pty line without echo, and sets each
// time beside its floor: what the protocol's waits and the wire allow for the frames the
// operation really exchanged, as bussim's journal lists them. Then start-up to a shown
// window and peak resident memory of the real program start (RunBusaddr).
//
//   build/bench/operations_bench [--link converter|pty|pty+echo|rfc2217] [--runs N] [--skip-startup]
#include "app/command_line.h"
#include "app/main_window.h"
#include "device_server_stand.h"
#include "link/error_sink.h"
#include "session/headless_session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sys/resource.h>

using namespace busaddr;

namespace {

// 9600 baud, 11 bits a byte (start, 8 data, ninth bit, stop).
constexpr double kByteMs = 11.0 * 1000.0 / 9600.0;
// A single exchange moves by a fraction of a millisecond between runs: it takes more of them.
constexpr int kShortRuns = 9;
// The waits the protocol mandates.
constexpr double kEchoProbeMs = 20;         // serial line: the read for the address's echo
constexpr double kSerialProbeReplyMs = 20;  // serial line: a probe's missing reply byte
constexpr double kConverterProbeReplyMs = 30; // converter: a probe's wait for its reply
constexpr double kReplyMs = 1000;           // both: any other code's wait for its reply
constexpr double kPauseMs = 1;              // search and list: after a probe without answer
constexpr std::uint8_t kProbeCode = 1;
// Through a device server an exchange waits four round trips to it besides the pty line's
// floor: the answers to the switch to mark and the purge before the address, the echo
// probe's wait stretched by one, the answer to the switch to space before the rest of the
// frame, and the frame's way there and the reply's way back.
constexpr int kRoundTripsPerExchange = 4;

enum class Line { Converter, Pty, PtyEcho, Rfc2217 };

const char* lineName(Line line)
{
    switch (line) {
    case Line::Converter: return "converter";
    case Line::Pty: return "pty";
    case Line::PtyEcho: return "pty+echo";
    case Line::Rfc2217: return "rfc2217";
    }
    return "?";
}

struct PrintErrors : ErrorSink {
    void showError(const QString& message) override { std::fprintf(stderr, "error box: %s\n", qPrintable(message)); }
};

// One frame on the bus and what came back, from bussim's journal.
struct Exchanged {
    std::vector<std::uint8_t> frame; // address first
    int replyBytes = 0;              // data and check byte; 0 when nobody answered
    bool answered = false;
};

std::vector<std::uint8_t> hexBytes(const QString& text)
{
    std::vector<std::uint8_t> bytes;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes.push_back(static_cast<std::uint8_t>(part.toUInt(nullptr, 16)));
    return bytes;
}

// The journal file bussim appends to: the frames and replies since a mark.
class Journal {
public:
    explicit Journal(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    void mark() { m_offset = QFile(m_path).size(); }

    // Waits until every frame since the mark has its reply or "none" line.
    std::vector<Exchanged> since(int* droppedBytes)
    {
        std::vector<Exchanged> exchanged;
        QElapsedTimer patience;
        patience.start();
        for (;;) {
            exchanged.clear();
            *droppedBytes = 0;
            int open = 0;
            QFile file(m_path);
            if (file.open(QIODevice::ReadOnly) && file.seek(m_offset)) {
                const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString& line : lines) {
                    const QString tag = line.mid(13, 5).trimmed();
                    const QString text = line.mid(19);
                    if (tag == QLatin1String("frame")) {
                        exchanged.push_back({ hexBytes(text), 0, false });
                        open = 1;
                    } else if (tag == QLatin1String("reply") && !exchanged.empty()) {
                        const QString bytes = text.section(QLatin1Char(':'), 1).section(QLatin1String(" ("), 0, 0);
                        exchanged.back().replyBytes = static_cast<int>(hexBytes(bytes).size());
                        exchanged.back().answered = true;
                        open = 0;
                    } else if (tag == QLatin1String("none")) {
                        open = 0;
                    } else if (tag == QLatin1String("drop")) {
                        *droppedBytes += static_cast<int>(hexBytes(text.section(QLatin1Char(':'), 0, 0)).size());
                    }
                }
            }
            if (open == 0 || patience.elapsed() > 2000)
                return exchanged;
            QThread::msleep(5);
        }
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};

// Reply latency of each controller address, as the installation configures it.
struct Latencies {
    double fallbackMs = 3;
    std::map<int, double> byAddress;
    double of(std::uint8_t address) const
    {
        const auto it = byAddress.find(address);
        return it == byAddress.end() ? fallbackMs : it->second;
    }
};

Latencies readLatencies(const QString& path)
{
    Latencies latencies;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return latencies;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    latencies.fallbackMs = root.value(QStringLiteral("latency_ms")).toDouble(3);
    for (const QJsonValue& c : root.value(QStringLiteral("controllers")).toArray()) {
        const QJsonObject controller = c.toObject();
        const QJsonValue address = controller.value(QStringLiteral("address"));
        const int a = address.isString() ? address.toString().remove(QStringLiteral("0x")).toInt(nullptr, 16)
                                         : address.toInt();
        if (controller.contains(QStringLiteral("latency_ms")))
            latencies.byAddress[a] = controller.value(QStringLiteral("latency_ms")).toDouble();
    }
    return latencies;
}

// The least time one exchange can take on this line, by the protocol's waits and the wire.
// Where the tool waits while bytes cross the wire, the overlap counts once: on a line
// without echo the address crosses during the 20 ms echo probe, and the frame of a
// probe nobody answers crosses during the wait for its reply.
double exchangeFloorMs(const Exchanged& x, Line line, const Latencies& latencies, double roundTripMs)
{
    const bool probe = x.frame.size() > 2 && x.frame[2] == kProbeCode;
    const double frameWire = static_cast<double>(x.frame.size()) * kByteMs;
    const double replyWire = x.replyBytes * kByteMs;
    const double latency = latencies.of(x.frame.front());
    switch (line) {
    case Line::Converter:
        return frameWire + (x.answered ? latency + replyWire : (probe ? kConverterProbeReplyMs : kReplyMs));
    case Line::PtyEcho:
        return frameWire + (x.answered ? latency + replyWire : (probe ? kSerialProbeReplyMs : kReplyMs));
    case Line::Pty:
        return kEchoProbeMs
            + (x.answered ? frameWire - kByteMs + latency + replyWire : (probe ? kSerialProbeReplyMs : kReplyMs));
    case Line::Rfc2217:
        return exchangeFloorMs(x, Line::Pty, latencies, 0) + kRoundTripsPerExchange * roundTripMs;
    }
    return 0;
}

struct Row {
    QString operation;
    double ms = 0;
    double floorMs = 0;
    double cpuPercent = 0;
    double roundTripMs = -1; // through a device server: the round trip to it the line measured
    double stretchMs = 0;    // and what it stretched each read by (round trip and its deviation)
    int frames = 0;
    int busBytes = 0;
    QString check; // empty when the operation ended as expected
};

// This process's CPU time, or that of the children it has waited for (busaddr-cli's runs).
double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString startSim(QProcess& sim, const QStringList& args)
{
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(BUSSIM_PATH), args);
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000))
        return {};
    return QString::fromUtf8(sim.readLine()).trimmed();
}

// One bussim, one session over one line.
class Stand {
public:
    Stand(Line line, const QString& config, const QString& journalPath, ErrorSink& errors)
        : m_line(line), m_journal(journalPath), m_session(errors)
    {
        if (line == Line::Rfc2217) {
            openThroughDeviceServer(config);
            return;
        }
        QFile::remove(journalPath);
        // Punctual: a byte leaves when the wire clock says, not when a sleeping CPU wakes.
        QStringList args { QStringLiteral("--journal"), journalPath, QStringLiteral("--punctual") };
        if (!config.isEmpty())
            args << QStringLiteral("--config") << config;
        if (line == Line::Converter)
            args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
        else
            args << QStringLiteral("--pty");
        if (line == Line::PtyEcho)
            args << QStringLiteral("--echo");
        const QString where = startSim(m_sim, args);
        m_cliLink = line == Line::Converter
            ? QStringList { QStringLiteral("--converter"), QStringLiteral("127.0.0.1:") + where.section(QLatin1Char(':'), -1) }
            : QStringList { QStringLiteral("--serial"), where.section(QLatin1Char(' '), -1) };
        if (line == Line::Converter) {
            m_session.fields.ip = QStringLiteral("127.0.0.1");
            m_session.fields.port = where.section(QLatin1Char(':'), -1);
        } else {
            m_session.choosePort(where.section(QLatin1Char(' '), -1));
        }
        m_open = !where.isEmpty() && m_session.portButton();
        if (!m_open)
            std::fprintf(stderr, "%s: cannot open the link to bussim (%s)\n", lineName(line), qPrintable(where));
    }
    ~Stand()
    {
        m_sim.terminate();
        m_sim.waitForFinished(3000);
    }

    bool open() const { return m_open; }
    HeadlessSession& session() { return m_session; }
    // busaddr-cli's link options for this bussim.
    const QStringList& cliLink() const { return m_cliLink; }

    // ser2net with bussim's pty behind it, the pty without echo.
    void openThroughDeviceServer(const QString& config)
    {
        test::DeviceServerStand::Options options;
        options.simArgs = QStringList { QStringLiteral("--punctual") };
        if (!config.isEmpty()) {
            QFile file(config);
            file.open(QIODevice::ReadOnly);
            options.installation = file.readAll();
        }
        m_server = std::make_unique<test::DeviceServerStand>(options);
        m_journal = Journal(m_server->journalPath());
        if (!m_server->problem().isEmpty()) {
            std::fprintf(stderr, "rfc2217: %s\n", qPrintable(m_server->problem()));
            return;
        }
        m_session.choosePort(m_server->selectorText());
        m_open = m_session.portButton();
        if (!m_open)
            std::fprintf(stderr, "rfc2217: cannot open %s\n", qPrintable(m_server->selectorText()));
    }

    // `child`: the operation runs in a child process, whose CPU time is counted instead.
    Row run(const QString& name, const Latencies& latencies, const std::function<QString(HeadlessSession&)>& operation,
        bool child = false)
    {
        Row row;
        row.operation = name;
        m_journal.mark();
        const int who = child ? RUSAGE_CHILDREN : RUSAGE_SELF;
        const double cpuBefore = cpuSeconds(who);
        QElapsedTimer wall;
        wall.start();
        row.check = operation(m_session);
        row.ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        if (m_line == Line::Rfc2217) {
            const Rfc2217Line& line = m_session.linkManager().deviceServer();
            row.roundTripMs = std::chrono::duration<double, std::milli>(line.roundTrip()).count();
            row.stretchMs = std::chrono::duration<double, std::milli>(line.readStretch()).count();
        }
        row.cpuPercent = (cpuSeconds(who) - cpuBefore) * 1000.0 / row.ms * 100.0;

        int dropped = 0;
        const std::vector<Exchanged> exchanged = m_journal.since(&dropped);
        row.frames = static_cast<int>(exchanged.size());
        row.busBytes = dropped;
        row.floorMs = dropped * kByteMs;
        for (const Exchanged& x : exchanged) {
            row.busBytes += static_cast<int>(x.frame.size()) + x.replyBytes;
            row.floorMs += exchangeFloorMs(x, m_line, latencies, std::max(row.roundTripMs, 0.0));
            // Only the search and the list probe, and both pause after a silent probe.
            if (!x.answered && x.frame.size() > 2 && x.frame[2] == kProbeCode)
                row.floorMs += kPauseMs;
        }
        return row;
    }

    // The row of median ratio over several runs, so that a moment the machine spends
    // elsewhere does not stand as the operation's figure. An operation that changes the
    // installation is undone (unmeasured) before the next run.
    Row runMedian(const QString& name, const Latencies& latencies, int repeats,
        const std::function<QString(HeadlessSession&)>& operation,
        const std::function<QString(HeadlessSession&)>& undo = {}, bool child = false)
    {
        std::vector<Row> rows;
        for (int i = 0; i < repeats; ++i) {
            rows.push_back(run(name, latencies, operation, child));
            const QString undone = undo ? undo(m_session) : QString();
            if (!rows.back().check.isEmpty() || !undone.isEmpty()) {
                rows.back().check = rows.back().check.isEmpty() ? QStringLiteral("undo: ") + undone : rows.back().check;
                return rows.back();
            }
        }
        const auto ratio = [](const Row& r) { return r.floorMs > 0 ? r.ms / r.floorMs : 0; };
        std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return ratio(a) < ratio(b); });
        return rows[rows.size() / 2];
    }

private:
    Line m_line;
    QProcess m_sim;
    std::unique_ptr<test::DeviceServerStand> m_server;
    Journal m_journal;
    HeadlessSession m_session;
    bool m_open = false;
    QStringList m_cliLink;
};

// busaddr-cli run to its end; its standard output, or nothing when it did not exit with 0.
std::optional<QByteArray> runCli(const QStringList& arguments)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(QStringLiteral(BUSADDR_CLI_PATH), arguments);
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return std::nullopt;
    return cli.readAllStandardOutput();
}

QString expect(bool ok, const QString& what) { return ok ? QString() : what; }

void printRow(Line line, const Row& row)
{
    const double ratio = row.floorMs > 0 ? row.ms / row.floorMs : 0;
    const QString roundTrip = row.roundTripMs >= 0
        ? QStringLiteral("  round trip %1 ms, reads +%2 ms").arg(row.roundTripMs, 0, 'f', 3).arg(row.stretchMs, 0, 'f', 3)
        : QString();
    std::printf("%-10s %-42s %9.1f %9.1f %6.3f %s %6d %7d %6.1f%%%s%s%s\n", lineName(line), qPrintable(row.operation),
        row.ms, row.floorMs, ratio, ratio <= 1.03 ? " " : "!", row.frames, row.busBytes, row.cpuPercent,
        qPrintable(roundTrip), row.check.isEmpty() ? "" : "  UNEXPECTED: ", qPrintable(row.check));
    std::fflush(stdout);
}

std::vector<Row> measureLine(Line line, const QString& emptyConfig, const QString& dir, const Latencies& latencies,
    int runs, ErrorSink& errors)
{
    std::vector<Row> rows;
    const QString journal = dir + QStringLiteral("/journal-%1.txt").arg(lineName(line));
    {
        Stand empty(line, emptyConfig, journal, errors);
        if (!empty.open())
            return rows;
        rows.push_back(empty.runMedian(QStringLiteral("list 00-FF, empty installation"), latencies, runs, [](HeadlessSession& s) {
            s.fields.listStart = QStringLiteral("00");
            s.fields.listEnd = QStringLiteral("FF");
            s.list();
            return expect(s.fields.list.size() == 1 && s.fields.list[0].first.isEmpty(), QStringLiteral("found something"));
        }));
        printRow(line, rows.back());
    }
    Stand stand(line, QString(), journal, errors);
    if (!stand.open())
        return rows;
    const auto add = [&](const QString& name, const std::function<QString(HeadlessSession&)>& operation) {
        rows.push_back(stand.runMedian(name, latencies, runs, operation));
        printRow(line, rows.back());
    };
    add(QStringLiteral("list 00-FF, default installation"), [](HeadlessSession& s) {
        s.fields.listStart = QStringLiteral("00");
        s.fields.listEnd = QStringLiteral("FF");
        s.list();
        return expect(s.fields.list.size() == 5 && !s.fields.list[4].first.isEmpty(),
            QStringLiteral("%1 rows").arg(s.fields.list.size()));
    });
    add(QStringLiteral("search 00 to the first controller"), [](HeadlessSession& s) {
        s.fields.controllerAddress = QStringLiteral("00");
        s.search();
        return expect(s.fields.controllerAddress == QLatin1String("10") && s.fields.identity[1] == QLatin1String("23"),
            QStringLiteral("stopped at %1").arg(s.fields.controllerAddress));
    });
    add(QStringLiteral("100 identity reads of 10"), [](HeadlessSession& s) {
        s.fields.controllerAddress = QStringLiteral("10");
        int read = 0;
        for (int i = 0; i < 100; ++i) {
            s.fields.identity = {};
            s.identityRead();
            read += s.fields.identity[1] == QLatin1String("23") ? 1 : 0;
        }
        return expect(read == 100, QStringLiteral("%1 of 100 read").arg(read));
    });
    add(QStringLiteral("survey of both lines of 10"), [](HeadlessSession& s) {
        s.fields.controllerAddress = QStringLiteral("10");
        s.surveySensors();
        return expect(s.fields.survey[1][0] == QLatin1String("Fi") && s.fields.survey[2][8] != QString()
                && s.fields.survey[1][31] == QLatin1String("-"),
            QStringLiteral("survey incomplete"));
    });
    const auto writeSensor = [](const QString& from, const QString& to) {
        return [from, to](HeadlessSession& s) {
            s.fields.controllerAddress = QStringLiteral("10");
            s.fields.oldAddress = from;
            s.fields.newAddress = to;
            s.fields.sensorMessage.clear();
            s.writeSensor();
            return expect(s.fields.sensorMessage == QLatin1String("O.Key"), s.fields.sensorMessage);
        };
    };
    const auto addMedian = [&](const QString& name, const std::function<QString(HeadlessSession&)>& operation,
                               const std::function<QString(HeadlessSession&)>& undo) {
        rows.push_back(stand.runMedian(name, latencies, kShortRuns, operation, undo));
        printRow(line, rows.back());
    };
    addMedian(QStringLiteral("sensor write 5 -> 6 on 10"), writeSensor(QStringLiteral("5"), QStringLiteral("6")),
        writeSensor(QStringLiteral("6"), QStringLiteral("5")));
    QString found; // the address the find-and-write took its sensor from
    addMedian(QStringLiteral("find-and-write -> 20 on 10"),
        [&found](HeadlessSession& s) {
            s.fields.controllerAddress = QStringLiteral("10");
            s.fields.newAddress = QStringLiteral("20");
            s.fields.sensorMessage.clear();
            // The loop shows each address it queries before the query; the last one shown is
            // the sensor it wrote (a success then shows the new address in its place).
            s.meanwhile = [&found, &s] { found = s.fields.oldAddress; };
            s.findAndWriteSensor();
            s.meanwhile = nullptr;
            return expect(s.fields.sensorMessage == QLatin1String("O.Key"), s.fields.sensorMessage);
        },
        [&](HeadlessSession& s) { return writeSensor(QStringLiteral("20"), found)(s); });

    // The command-line front end's list beside the window's, against the same bussim and
    // floor: the whole program from its start to its exit. The session lets go of the line first.
    stand.session().portButton();
    rows.push_back(stand.runMedian(QStringLiteral("busaddr-cli list 00-FF, start to exit"), latencies, runs,
        [&](HeadlessSession&) {
            const auto out = runCli(stand.cliLink() + QStringList { QStringLiteral("--json"), QStringLiteral("list") });
            if (!out)
                return QStringLiteral("busaddr-cli failed");
            const int found = QJsonDocument::fromJson(*out).object().value(QStringLiteral("controllers")).toArray().size();
            return expect(found == 5, QStringLiteral("%1 rows").arg(found));
        },
        {}, true));
    printRow(line, rows.back());
    return rows;
}

// busaddr-cli identity 10 from its start to its exit, over the converter.
void measureCliStartup(const QString& dir, int runs)
{
    QProcess sim;
    const QString where = startSim(sim, { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--punctual"),
                                            QStringLiteral("--journal"), dir + QStringLiteral("/journal-cli-startup.txt") });
    const QStringList arguments { QStringLiteral("--converter"),
        QStringLiteral("127.0.0.1:") + where.section(QLatin1Char(':'), -1), QStringLiteral("identity"), QStringLiteral("10") };
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!runCli(arguments)) {
            std::fprintf(stderr, "busaddr-cli identity 10 failed\n");
            continue;
        }
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    sim.terminate();
    sim.waitForFinished(3000);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    // The identity read alone: its frame and reply on the wire and the controller's latency.
    const double exchangeMs = (6 + 6) * kByteMs + 3;
    std::printf("busaddr-cli identity 10 over the converter, start to exit: median %.0f ms, min %.0f, max %.0f "
                "over %zu runs (the exchange itself: %.1f ms)\n",
        times[times.size() / 2], times.front(), times.back(), times.size(), exchangeMs);
}

// ---- start-up and memory: the program's own start in a child process ----

// In the child: runs the program as `busaddr` would, says when the window has been painted
// the first time, then opens the link (F1) and searches (F2), and reports its peak memory.
int startupChild(int argc, char** argv)
{
    std::vector<char*> args { argv[0] };
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);

    struct FirstPaint : QObject {
        TForm1* window = nullptr;
        bool seen = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!seen && watched == window && event->type() == QEvent::Paint) {
                seen = true;
                std::printf("shown\n");
                std::fflush(stdout);
                QTimer::singleShot(0, window, [w = window] {
                    w->sdOnOfRsClick();
                    w->meAdrK->setText(QStringLiteral("00"));
                    w->sdFindKClick();
                    rusage usage {};
                    getrusage(RUSAGE_SELF, &usage);
                    std::printf("peak-rss-kb %ld found %s\n", usage.ru_maxrss, qPrintable(w->meAdrK->text()));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
            return false;
        }
    } firstPaint;
    return RunBusaddr(static_cast<int>(args.size()) - 1, args.data(), [&](TForm1& window) {
        firstPaint.window = &window;
        window.installEventFilter(&firstPaint);
    });
}

void measureStartup(const char* self, const QString& dir, int runs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a session (a bare Xvfb) Qt warns at every start; the bench's own folder is private.
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    QProcess xvfb;
    QString platform = QStringLiteral("xcb, DISPLAY=%1").arg(env.value(QStringLiteral("DISPLAY")));
    if (env.value(QStringLiteral("DISPLAY")).isEmpty()) {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (!server.isEmpty()) {
            xvfb.start(server, { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp") });
            if (xvfb.waitForReadyRead(10000)) {
                const QString display = QStringLiteral(":") + QString::fromUtf8(xvfb.readLine()).trimmed();
                env.insert(QStringLiteral("DISPLAY"), display);
                platform = QStringLiteral("xcb on Xvfb %1").arg(display);
            }
        }
        if (env.value(QStringLiteral("DISPLAY")).isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            platform = QStringLiteral("offscreen");
        }
    }

    QProcess sim;
    const QString where = startSim(sim, { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                            QStringLiteral("--journal"), dir + QStringLiteral("/journal-startup.txt") });
    std::vector<double> startups;
    long peakKb = 0;
    QString found;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QString::fromLocal8Bit(self),
            { QStringLiteral("--startup-child"), QStringLiteral("--converter"), where.section(QLatin1Char(' '), -1) });
        if (!child.waitForReadyRead(10000)) {
            std::fprintf(stderr, "start-up: the window did not show\n");
            child.kill();
            child.waitForFinished();
            continue;
        }
        startups.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        child.readLine();
        child.waitForFinished(20000);
        const QString report = QString::fromUtf8(child.readAll()).trimmed();
        peakKb = std::max(peakKb, report.section(QLatin1Char(' '), 1, 1).toLong());
        found = report.section(QLatin1Char(' '), 3, 3);
    }
    sim.terminate();
    sim.waitForFinished(3000);
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }
    if (startups.empty())
        return;
    std::sort(startups.begin(), startups.end());
    std::printf("\nstart-up to a shown window (%s): median %.0f ms, min %.0f, max %.0f over %zu starts "
                "(target < 150 ms) %s\n",
        qPrintable(platform), startups[startups.size() / 2], startups.front(), startups.back(), startups.size(),
        startups[startups.size() / 2] < 150 ? "ok" : "MISSED");
    std::printf("peak resident memory after start, F1 and a search (found %s): %.1f MB (target < 40 MB) %s\n",
        qPrintable(found), static_cast<double>(peakKb) / 1024.0, peakKb < 40 * 1024 ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);

    QCoreApplication app(argc, argv);
    QStringList only;
    bool startup = true;
    int runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--link") && i + 1 < args.size())
            only << args[++i];
        else if (args[i] == QLatin1String("--skip-startup"))
            startup = false;
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size() && args[i + 1].toInt() > 0)
            runs = args[++i].toInt();
        else {
            std::fprintf(stderr,
                "usage: operations_bench [--link converter|pty|pty+echo|rfc2217]... [--runs N] [--skip-startup]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    const QString emptyConfig = dir.filePath(QStringLiteral("empty.json"));
    {
        QFile file(emptyConfig);
        file.open(QIODevice::WriteOnly);
        file.write("{ \"controllers\": [] }\n");
    }
    const Latencies latencies = readLatencies(QStringLiteral(DEFAULT_INSTALLATION_PATH));
    PrintErrors errors;

    std::printf("Operations against bussim with wire timing (%.3f ms a byte), each row the run of median ratio\n"
                "of %d (the two single-exchange rows: of %d); the floor counts the mandated waits, the wire time of\n"
                "the frames bussim's journal lists, and the controllers' latency; through the device server\n"
                "(ser2net on a pty without echo) also %d round trips to it per exchange, as the line measured them.\n\n",
        kByteMs, runs, kShortRuns, kRoundTripsPerExchange);
    std::printf("%-10s %-42s %9s %9s %6s %s %6s %7s %7s\n", "link", "operation", "time ms", "floor ms", "ratio", " ",
        "frames", "bus B", "CPU");
    bool allInTarget = true;
    double worstListCpu = 0;
    for (const Line line : { Line::Converter, Line::Pty, Line::PtyEcho, Line::Rfc2217 }) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(lineName(line))))
            continue;
        for (const Row& row : measureLine(line, emptyConfig, dir.path(), latencies, runs, errors)) {
            allInTarget = allInTarget && row.floorMs > 0 && row.ms / row.floorMs <= 1.03 && row.check.isEmpty();
            if (row.operation.startsWith(QLatin1String("list")))
                worstListCpu = std::max(worstListCpu, row.cpuPercent);
        }
    }
    std::printf("\nevery ratio within 1.03: %s; CPU time during the lists at most %.1f%% of wall time "
                "(target < 5%%) %s\n",
        allInTarget ? "yes" : "NO", worstListCpu, worstListCpu < 5 ? "ok" : "MISSED");
    if (startup) {
        measureStartup(argv[0], dir.path(), 15);
        measureCliStartup(dir.path(), 15);
    }
    return 0;
}
