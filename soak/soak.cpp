// busaddr_soak: drives the operations, exactly as the window runs them, against bussim with
// random faults and a random mix of operations, and after every operation compares bussim's
// state with what the tool reported. Seeded and reproducible; the seed is printed first.
//
//   busaddr_soak [--seed N] [--operations N] [--late-replies] [--bussim PATH] [--keep DIR]
//
// --late-replies adds controllers that answer after the tool has stopped waiting. Such a reply
// can land in a later request's wait and be taken for its answer (a reply carries no address),
// so with it the soak shows that weakness of the bus protocol rather than a fault of the tool.
//
// Exit code 0: nothing misreported; 1: a misreport (described, with the seed); 2: usage or setup.

#include "installation_state.h"

#include "bus/hex_codec.h"
#include "bus/hex_field.h"
#include "controller/controller_type_names.h"
#include "controller/shown_controller.h"
#include "link/error_sink.h"
#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "session/headless_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

namespace busaddr::soak {
namespace {

// Only the low byte is shown, because the value is cast to uint8_t first.
QString Hex(unsigned value) { return QString::fromStdString(ByteToHex(static_cast<std::uint8_t>(value))); }
// Four digits: the high byte's two digits followed by the low byte's.
QString Program(std::uint16_t p) { return Hex(p >> 8) + Hex(p & 0xFF); }
std::uint8_t FromHex(const QString& text) { return HexFieldToByte(text); }

// Stands in for the window's error box: it counts each box and keeps the latest text, and the
// count is printed in the final report.
class CountedErrors : public ErrorSink {
public:
    int shown = 0;
    QString last;
    void showError(const QString& message) override
    {
        ++shown;
        last = message;
    }
};

// Tallies per operation name. settle adds to runs and to either succeeded or failed; settleRefused
// adds to runs and refused only.
struct Counts {
    int runs = 0;
    int succeeded = 0;
    int failed = 0;
    int refused = 0;               // the tool sent no write, and said why: no failure of the tool
    int appliedDespiteFailure = 0; // the device took the change, its answer was lost or spoilt
};

// What the sensor line answers a query or an address write, by the model.
std::uint8_t QueryByte(const ControllerState& c, int code)
{
    const LineState& line = c.lines[code / 32];
    if (line.shortCircuit)
        return SensorKindNames::kShortCircuit;
    const auto it = line.sensors.find(code % 32);
    return it == line.sensors.end() ? SensorKindNames::kNoAnswer : it->second;
}

// Mirrors SensorLine::move's statuses for a sensor that is on the line: 64 short, 128 no sensor, 1
// target taken, 0 written. A move onto its own position answers 0, as it does in bussim.
std::uint8_t WriteByte(const ControllerState& c, int code, int position)
{
    const LineState& line = c.lines[code / 32];
    if (line.shortCircuit)
        return 64;
    if (!line.sensors.count(code % 32))
        return 128;
    if (position != code % 32 && line.sensors.count(position))
        return 1;
    return 0;
}

// Requires a sensor at code%32, since at() throws otherwise; callers reach this only after
// WriteByte has answered 0. Erasing before inserting keeps the sensor when the position is its
// own.
void MoveSensor(ControllerState& c, int code, int position)
{
    LineState& line = c.lines[code / 32];
    const std::uint8_t kind = line.sensors.at(code % 32);
    line.sensors.erase(code % 32);
    line.sensors[position] = kind;
}

// Keeps the expected installation in m_model, runs bussim as a child process and drives a
// HeadlessSession against it. Every random choice comes from one generator seeded with the seed,
// so a seed replays the same run.
class Soak {
public:
    Soak(std::uint64_t seed, QString bussim, QString dir, bool lateReplies)
        : m_rng(seed), m_seed(seed), m_bussim(std::move(bussim)), m_dir(std::move(dir)), m_lateReplies(lateReplies)
    {
        m_statePath = m_dir + "/state.json";
    }

    int run(int operations);

private:
    using Change = std::function<void(InstallationState&)>;

    // Both bounds are inclusive: pick(0, 4) gives one of five values.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

    void makeInstallation();
    bool startStretch();
    void stopSim();
    void reopenIfClosed();
    bool healthy() const;
    // Behind a silent converter every request waits out its timeout, so the multi-request
    // operations fall back to single-request ones.
    bool cheapOnly() const { return m_faults.converterSilent; }
    // A controller that answers at once this stretch (long loops only go to such).
    int answeringController(bool withLines);
    int anyController(bool withLines);

    void identityRead();
    void search();
    void list();
    void addressChange();
    void sensorQuery();
    void survey();
    void sensorWrite();
    void findAndWrite();

    // After every operation: the installation must be as reported. A success must show its
    // change; a failure may have landed (its answer lost) but nothing else may differ.
    void settle(const char* operation, bool succeeded, const Change& change = {});
    // A write the tool refused: nothing at all may have changed.
    void settleRefused(const char* operation);
    // The technician reads the controller's identity before writing to it, most times.
    void readBeforeWriting(std::uint8_t address);
    // A controller there answers a probe at once this stretch.
    bool answersProbes(std::uint8_t address) const;
    void misreport(const QString& what);
    // A healthy bus should have given more than the tool showed: a misreport, unless the
    // pty line, read at normal priority, lost an address byte meanwhile.
    void missed(const QString& what);
    bool lineLostAnAddress();

    // Seeded once in the constructor; every pick and chance draws from it in call order.
    std::mt19937_64 m_rng;
    std::uint64_t m_seed;
    QString m_bussim;
    QString m_dir;
    QString m_statePath;
    bool m_lateReplies;
    QProcess m_sim;
    CountedErrors m_errors;
    std::unique_ptr<HeadlessSession> m_session;
    // The installation as the soak expects it; settle checks it against bussim's state file and
    // takes on each change that is allowed.
    InstallationState m_model;
    Faults m_faults;
    QString m_linkName;
    QString m_faultName;
    int m_operation = 0;
    bool m_failed = false;
    // The journal's size when the current operation began, so that only that operation's entries
    // are searched.
    qint64 m_journalSeen = 0;
    // Set per stretch from bussim's journal; only a pty line can set it.
    bool m_lineReadAtRealTime = false;
    // Count of failures excused by the line rather than reported; printed in the final report.
    int m_lostToLine = 0;
    std::map<QString, Counts> m_counts;
    // Counts stretches by "fault / link", for example "none / serial".
    std::map<QString, int> m_stretches;
};

// Builds four to six controllers on distinct addresses 1-FE. Types 23, 04, 28 and 10 are below 64
// and get lines; 4A and 41 do not.
void Soak::makeInstallation()
{
    const std::uint8_t types[] = { 0x23, 0x04, 0x28, 0x10, 0x4A, 0x41 };
    const int count = pick(4, 6);
    std::vector<int> addresses;
    while (static_cast<int>(addresses.size()) < count) {
        const int a = pick(1, 0xFE);
        if (std::find(addresses.begin(), addresses.end(), a) == addresses.end())
            addresses.push_back(a);
    }
    for (int i = 0; i < count; ++i) {
        ControllerState c;
        c.address = static_cast<std::uint8_t>(addresses[i]);
        c.type = types[pick(0, 5)];
        c.program = static_cast<std::uint16_t>(pick(0, 0xFFFF));
        c.value = static_cast<std::uint8_t>(pick(0, 0xFF));
        // Up to eight placements per line; a position drawn twice is overwritten, so a line can
        // end with fewer sensors.
        for (int l = 0; c.hasLines() && l < 2; ++l)
            for (int s = pick(0, 8); s > 0; --s)
                c.lines[l].sensors[pick(0, 31)] = static_cast<std::uint8_t>(pick(0, 14));
        m_model.controllers.push_back(c);
    }
}

bool Soak::startStretch()
{
    // Each stretch starts a fresh bussim with its own link and faults; the installation itself
    // carries over through m_model.
    stopSim();
    // The link: the converter, or a serial line with or without echo.
    const int link = pick(0, 4);
    // Values 0-2 pick the converter and 3-4 a pty, so three stretches in five go through the
    // converter.
    const bool tcp = link <= 2;
    m_linkName = tcp ? "converter" : (link == 3 ? "serial+echo" : "serial");

    m_faults = {};
    // Shorts belong to one stretch, so they are cleared before a new fault is drawn and before the
    // config is written from the model.
    for (ControllerState& c : m_model.controllers)
        c.lines[0].shortCircuit = c.lines[1].shortCircuit = false;
    const int n = static_cast<int>(m_model.controllers.size());
    // The pty draws from 0-7 only, so silent converter (8) and converter resets (9 and above)
    // occur only on the converter.
    switch (pick(0, tcp ? 9 : 7)) {
    case 0: case 1: case 2: m_faultName = "none"; break;
    case 3: m_faults.badCheck = pick(0, n - 1); m_faultName = "bad check byte"; break;
    case 4: m_faults.silent = pick(0, n - 1); m_faultName = "silent controller"; break;
    case 5: case 6:
        // Without --late-replies these two cases count as "none", which makes a healthy stretch
        // more likely.
        if (!m_lateReplies) {
            m_faultName = "none";
            break;
        }
        m_faults.late = pick(0, n - 1);
        // 60 ms still counts as answering in answeringController; 1500 ms counts as slow there.
        m_faults.lateMs = pick(0, 1) ? 60 : 1500;
        m_faultName = QStringLiteral("late reply %1 ms").arg(m_faults.lateMs);
        break;
    // If the drawn controller has no lines, nothing is shorted, but the stretch is still named as
    // a short, so healthy() is false for it.
    case 7: {
        const int c = pick(0, n - 1);
        if (m_model.controllers[c].hasLines())
            m_model.controllers[c].lines[pick(0, 1)].shortCircuit = true;
        m_faultName = "short-circuited line";
        break;
    }
    case 8: m_faults.converterSilent = true; m_faultName = "silent converter"; break;
    default: m_faults.resetAfterFrames = pick(3, 40); m_faultName = "converter resets"; break;
    }
    // The count is taken before bussim starts, so a stretch that fails to start is counted too.
    ++m_stretches[m_faultName + " / " + m_linkName];

    QFile config(m_dir + "/config.json");
    if (!config.open(QIODevice::WriteOnly) || config.write(m_model.configJson(m_faults)) < 0)
        return false;
    config.close();
    QStringList args { "--no-wire-timing", "--config", config.fileName(), "--state", m_statePath,
        "--journal", m_dir + "/journal.log" };
    args += tcp ? QStringList { "--listen", "127.0.0.1:0" } : QStringList { "--pty" };
    if (link == 3)
        args << "--echo";
    QFile journal(m_dir + "/journal.log");
    // Only journal text written after this size belongs to this bussim.
    const qint64 journalBefore = journal.exists() ? journal.size() : 0;
    m_sim.start(m_bussim, args);
    // bussim reports where it listens on its standard output; ten seconds without a line means it
    // did not start.
    if (!m_sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "soak: bussim did not start: %s\n", m_sim.readAllStandardError().constData());
        return false;
    }
    // For the converter the text after the last ':' is the port; for a pty the last
    // space-separated word is the path.
    const QString where = QString::fromUtf8(m_sim.readLine()).trimmed();
    // The line's journal entry is written before bussim says where it is.
    m_lineReadAtRealTime = false;
    // Only a pty stretch can show that its line is read at real-time priority; every converter
    // stretch leaves the flag false.
    if (!tcp && journal.open(QIODevice::ReadOnly) && journal.seek(journalBefore))
        m_lineReadAtRealTime = journal.readAll().contains("read at real-time priority");

    m_session = std::make_unique<HeadlessSession>(m_errors);
    if (tcp) {
        m_session->fields.ip = "127.0.0.1";
        m_session->fields.port = where.section(':', -1);
    } else {
        m_session->choosePort(where.section(' ', -1));
    }
    // A false result from portButton ends the run as a setup failure, with exit code 2.
    if (!m_session->portButton()) {
        std::fprintf(stderr, "soak: cannot open %s\n", qPrintable(where));
        return false;
    }
    // Nothing may have changed on the way in.
    settle("start", false);
    // A difference found by the settle above also fails the start, and run then exits with 1.
    return !m_failed;
}

// The session goes first, so the tool drops its link before bussim is stopped. terminate is given
// five seconds before kill.
void Soak::stopSim()
{
    m_session.reset();
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
        m_sim.waitForFinished(5000);
    }
}

void Soak::reopenIfClosed()
{
    // A reset connection closes the link; the technician presses F1 again.
    if (!m_session->link.linkOpen())
        m_session->portButton();
}

// Only a stretch named "none" counts as healthy; any fault, even a short on a controller without
// lines, is not.
bool Soak::healthy() const
{
    return m_faultName == "none";
}

int Soak::answeringController(bool withLines)
{
    std::vector<int> fine;
    for (int i = 0; i < static_cast<int>(m_model.controllers.size()); ++i) {
        // A silent controller, or one late by more than a second, is left out; a 60 ms late reply
        // still counts as answering.
        const bool slow = m_faults.silent == i || (m_faults.late == i && m_faults.lateMs > 1000);
        if (!slow && (!withLines || m_model.controllers[i].hasLines()))
            fine.push_back(i);
    }
    // -1 when no controller fits, for example when every lined controller is silent or slow.
    return fine.empty() ? -1 : fine[pick(0, static_cast<int>(fine.size()) - 1)];
}

int Soak::anyController(bool withLines)
{
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(m_model.controllers.size()); ++i)
        if (!withLines || m_model.controllers[i].hasLines())
            all.push_back(i);
    // -1 only when withLines is set and no controller has lines.
    return all.empty() ? -1 : all[pick(0, static_cast<int>(all.size()) - 1)];
}

// Only the first misreport is printed; m_failed then ends the operation loop in run.
void Soak::misreport(const QString& what)
{
    if (m_failed)
        return;
    m_failed = true;
    std::fprintf(stderr, "MISREPORT at operation %d (seed %llu, %s, fault: %s):\n%s\nexpected installation:\n%s\n",
        m_operation, static_cast<unsigned long long>(m_seed), qPrintable(m_linkName), qPrintable(m_faultName),
        qPrintable(what), qPrintable(m_model.describe()));
    // bussim's own view is added when its state file can be read, so the two can be compared by
    // eye.
    if (const auto state = ReadStateFile(m_statePath))
        std::fprintf(stderr, "bussim's state:\n%s\n", qPrintable(state->describe()));
}

// A pty cannot carry the ninth bit with its byte: bussim takes it from the line settings
// when it reads the byte. Where it could not read the line at real-time priority, an address
// byte can be read after the tool's switch to space parity under heavy load, and no frame
// starts; the tool then shows a failure, rightly. At real-time priority that is a misreport.
bool Soak::lineLostAnAddress()
{
    QFile journal(m_dir + "/journal.log");
    // A converter stretch, or a line read at real-time priority, never excuses a failure.
    if (m_linkName == "converter" || m_lineReadAtRealTime || !journal.open(QIODevice::ReadOnly))
        return false;
    // A journal smaller than the saved offset is read from the start.
    if (m_journalSeen > journal.size())
        m_journalSeen = 0;
    journal.seek(m_journalSeen);
    return journal.readAll().contains("no frame started (ninth bit 0)");
}

void Soak::missed(const QString& what)
{
    // An excused miss counts towards m_lostToLine and does not stop the run.
    if (lineLostAnAddress())
        ++m_lostToLine;
    else
        misreport(what);
}

// The four outcomes: without a change, nothing may differ. On success, the change must have
// landed. On failure, the installation may be as before, or as after with the answer lost, and
// then the model adopts it. Anything else is a misreport.
void Soak::settle(const char* operation, bool succeeded, const Change& change)
{
    Counts& counts = m_counts[operation];
    // The start check compares but adds nothing to the tallies.
    if (std::string_view(operation) != "start") {
        ++counts.runs;
        ++(succeeded ? counts.succeeded : counts.failed);
    }
    const auto state = ReadStateFile(m_statePath);
    if (!state) {
        misreport("bussim's state file cannot be read");
        return;
    }
    InstallationState expected = m_model;
    if (change)
        change(expected);
    // With no change given, expected equals the model, so the reported outcome makes no difference
    // to the check.
    if (succeeded || !change) {
        if (*state != expected)
            misreport(QStringLiteral("%1 %2, but the installation differs").arg(operation, succeeded ? "reported success" : "changes nothing"));
        m_model = expected;
        return;
    }
    if (*state == m_model)
        return;
    if (*state == expected) {
        // The change landed although the tool reported failure; this is allowed and counted.
        ++counts.appliedDespiteFailure;
        m_model = expected;
        return;
    }
    misreport(QStringLiteral("%1 reported failure and left the installation other than before or after it").arg(operation));
}

// Unlike settle, nothing here may differ from the model, and refused is counted instead of failed.
void Soak::settleRefused(const char* operation)
{
    Counts& counts = m_counts[operation];
    ++counts.runs;
    ++counts.refused;
    const auto state = ReadStateFile(m_statePath);
    if (!state)
        misreport("bussim's state file cannot be read");
    else if (*state != m_model)
        misreport(QStringLiteral("%1 was refused, but the installation changed").arg(operation));
}

// One time in ten the read is left out, so writes are also tried with no identity shown.
void Soak::readBeforeWriting(std::uint8_t address)
{
    HeadlessSession& s = *m_session;
    s.fields.controllerAddress = Hex(address);
    if (!ControllerInView(s.shown, s.fields.controllerAddress) && chance(0.9))
        s.identityRead();
}

// Stricter than answeringController: any late reply, even one of 60 ms, or a silent converter
// counts as not answering. An address with no controller also gives false.
bool Soak::answersProbes(std::uint8_t address) const
{
    for (int i = 0; i < static_cast<int>(m_model.controllers.size()); ++i)
        if (m_model.controllers[i].address == address)
            return m_faults.silent != i && m_faults.late != i && !m_faults.converterSilent;
    return false;
}

void Soak::identityRead()
{
    // One read in seven or so goes to a random address, which may or may not hold a controller.
    const bool empty = chance(0.15);
    const int target = anyController(false);
    const std::uint8_t address = empty ? static_cast<std::uint8_t>(pick(0, 255)) : m_model.controllers[target].address;
    HeadlessSession& s = *m_session;
    s.fields.controllerAddress = Hex(address);
    // Presetting every field to "--" lets success be told from failure by whether the first field
    // changed.
    s.fields.identity.fill("--");
    const std::uint8_t typeBefore = s.ControllerType;
    const auto shownBefore = s.shown;
    s.identityRead();
    const bool read = s.fields.identity[0] != "--";
    if (read) {
        const ControllerState* c = m_model.at(address);
        if (!c)
            misreport("identity read of " + Hex(address) + " succeeded with nobody there");
        else if (s.fields.identity != std::array<QString, 4> { Hex(c->address), Hex(c->type), Hex(c->value), Program(c->program) }
                 || s.ControllerType != c->type)
            misreport("identity read of " + Hex(address) + " shows " + s.fields.identity[0] + " " + s.fields.identity[1] + " "
                + s.fields.identity[2] + " " + s.fields.identity[3]);
        else if (s.shown != ShownController { address, c->type })
            misreport("identity read of " + Hex(address) + " did not make it the controller shown");
    } else if (s.ControllerType != typeBefore || s.fields.identity[1] != "--" || s.shown != shownBefore) {
        misreport("a failed identity read changed the controller type or the controller shown");
    }
    settle("identity read", read);
}

void Soak::search()
{
    // Searches go only to answering controllers; otherwise the search would sweep on to 255
    // through timeouts.
    const int target = answeringController(false);
    if (target < 0 || cheapOnly()) // nothing answers a search through a silent converter: 256 s
        return identityRead();
    const int to = m_model.controllers[target].address;
    // Starts zero to six addresses below the target, clamped at 0. For example a target at 30 with
    // a draw of 4 starts at 2C.
    const int from = std::max(0, to - pick(0, 6));
    HeadlessSession& s = *m_session;
    s.fields.controllerAddress = Hex(from);
    s.fields.controllerMessage.clear();
    s.search();
    const bool found = s.fields.controllerMessage == " O.Key";
    // The lowest model address at or above the start; on a healthy bus the search must stop there
    // and nowhere else.
    int first = -1;
    for (int a = from; a <= 255 && first < 0; ++a)
        if (m_model.at(static_cast<std::uint8_t>(a)))
            first = a;
    // The success text has a leading space.
    if (found) {
        const std::uint8_t at = FromHex(s.fields.controllerAddress);
        const ControllerState* c = m_model.at(at);
        if (!c || at < from)
            misreport("search from " + Hex(from) + " found " + Hex(at) + " where nobody is");
        else if (healthy() && at != first)
            missed("search from " + Hex(from) + " found " + Hex(at) + ", passing " + Hex(first));
        else if (!s.fields.identity[0].isEmpty() && s.fields.identity[0] != Hex(at))
            misreport("search found " + Hex(at) + " but shows the identity of " + s.fields.identity[0]);
        else if (s.shown != (s.fields.identity[0].isEmpty() ? std::nullopt : std::optional(ShownController { at, c->type })))
            misreport("search found " + Hex(at) + " but the controller shown is another");
    } else if (healthy()) {
        missed("search from " + Hex(from) + " found nothing: " + s.fields.controllerMessage);
    }
    settle("search", found);
}

void Soak::list()
{
    // The target is always found, because every installation has four to six controllers.
    const int target = anyController(false);
    const int from = std::max(0, m_model.controllers[target].address - pick(0, 4));
    // Spans one or two addresses behind a silent converter, up to thirteen otherwise, and never
    // goes past FF.
    const int to = std::min(255, from + (cheapOnly() ? pick(0, 1) : pick(0, 12)));
    HeadlessSession& s = *m_session;
    s.fields.listStart = Hex(from);
    s.fields.listEnd = Hex(to);
    s.list();
    // Rows as the tool should show them, in address order, with "?" for a type that has no name.
    std::vector<std::pair<QString, QString>> expected;
    for (int a = from; a <= to; ++a)
        if (const ControllerState* c = m_model.at(static_cast<std::uint8_t>(a)))
            expected.push_back({ Hex(c->address) + " " + Hex(c->type) + " " + Hex(c->value) + " " + Program(c->program),
                ControllerTypeName(c->type).isEmpty() ? "?" : ControllerTypeName(c->type) });
    bool listed = false;
    for (const auto& row : s.fields.list) {
        // Rows whose first column is empty are skipped.
        if (row.first.isEmpty())
            continue;
        listed = true;
        if (std::find(expected.begin(), expected.end(), row) == expected.end())
            misreport("list " + Hex(from) + "-" + Hex(to) + " shows " + row.first + " " + row.second);
    }
    // On a healthy bus the rows must match exactly; an empty range may show a single row instead.
    if (healthy() && !(s.fields.list == expected || (expected.empty() && s.fields.list.size() == 1)))
        missed("list " + Hex(from) + "-" + Hex(to) + " left out a controller");
    // Counted as success when at least one controller row appeared.
    settle("list", listed);
}

void Soak::addressChange()
{
    // Always a real controller, so `from` is the address of a controller the model holds.
    const int target = anyController(false);
    const std::uint8_t from = m_model.controllers[target].address;
    // Mostly a free address; on the converter sometimes one where a controller answers. (A pty
    // line under load can lose the probe's address byte, and two controllers on one address
    // could not be told apart again.)
    const bool ontoTaken = m_linkName == "converter" && chance(0.15);
    // Starting at `from` guarantees that the first fits() fails and a random address is drawn.
    int to = from;
    const auto fits = [&](int a) {
        const auto address = static_cast<std::uint8_t>(a);
        return a != from && (ontoTaken ? answersProbes(address) : m_model.at(address) == nullptr);
    };
    // Up to a thousand draws; when none fits, the operation becomes an identity read.
    for (int tries = 0; tries < 1000 && !fits(to); ++tries)
        to = pick(0, 255);
    if (!fits(to))
        return identityRead();
    HeadlessSession& s = *m_session;
    s.fields.controllerAddress = Hex(from);
    // The identity read comes before the new address is put in identity field 0, which is the
    // field the write takes the new address from.
    s.identityRead(); // the technician reads it first; if that fails the controller shown may be another
    s.fields.identity[0] = Hex(to);
    // Now and then the address field names another controller by the time F4 is pressed.
    if (chance(0.1)) {
        // `other` differs from both `from` and `to`, so the field names neither the target nor the
        // destination.
        int other = from;
        while (other == from || other == to)
            other = pick(0, 255);
        s.fields.controllerAddress = Hex(other);
    }
    // Decides which answer is correct: without the named controller in view, the tool must refuse.
    const bool inView = ControllerInView(s.shown, s.fields.controllerAddress).has_value();
    const QString addressBefore = s.fields.controllerAddress;
    s.fields.controllerMessage.clear();
    s.writeControllerAddress();
    const QString said = s.fields.controllerMessage;
    // Success is known by the success text; the address field must then show the new address, and
    // must not on any other answer.
    const bool written = said == " O.Key";
    if (written != (s.fields.controllerAddress == Hex(to)))
        misreport("address write says " + said + " with the address field at " + s.fields.controllerAddress);
    // The no-identity refusal must appear exactly when the addressed controller is not in view.
    if ((said == "Нет АVSid") == inView)
        misreport("address write to " + addressBefore + " said '" + said + "' with " + (inView ? "" : "no ")
            + "identity of it shown");
    // A late reply can land in the probe's wait, so under that fault an address can look taken
    // with nobody there.
    if (said == "Адрес занят" && !m_model.at(static_cast<std::uint8_t>(to)) && !m_faultName.startsWith("late reply"))
        misreport("address write refused " + Hex(to) + " as taken, where nobody is");
    // The target's type comes from the model entry, which is unchanged until settle runs.
    if (written && s.shown != ShownController { static_cast<std::uint8_t>(to), m_model.controllers[target].type })
        misreport("the controller moved to " + Hex(to) + " is not the one shown");
    // These outcomes check that nothing moved; only the refusals count as refused, and ontoTaken
    // is settled as a failure that must change nothing.
    if (!inView || said == "Адрес занят" || ontoTaken) {
        // Nothing went to the controller, or nothing may have: two controllers on one address
        // are never the tool's doing.
        if (written)
            misreport("address write moved " + Hex(from) + " onto " + Hex(to) + ", where a controller answers");
        if (!inView || said == "Адрес занят")
            settleRefused("address write");
        else
            settle("address write", false);
        return;
    }
    // The change is applied to the copy settle makes, so m_model takes the new address only if
    // bussim shows it.
    settle("address write", written, [from, to](InstallationState& m) { m.at(from)->address = static_cast<std::uint8_t>(to); });
}

void Soak::sensorQuery()
{
    const int target = anyController(true);
    if (target < 0)
        return identityRead();
    const ControllerState& c = m_model.controllers[target];
    // Codes 32-63 ask for the second line.
    const int code = pick(0, 63);
    HeadlessSession& s = *m_session;
    s.fields.controllerAddress = Hex(c.address);
    s.fields.oldAddress = QString::number(DisplayAddressOf(static_cast<std::uint8_t>(code)));
    // Presetting "--" lets an answer be told from a failed query.
    s.fields.kind = "--";
    s.querySensor();
    // Any answer must be the model's answer, shown as the tool shows it.
    const bool answered = s.fields.kind != "--";
    if (answered && s.fields.kind != SensorKindNames::queryText(QueryByte(c, code)))
        misreport(QStringLiteral("query of sensor %1 at %2 shows '%3'").arg(s.fields.oldAddress, Hex(c.address), s.fields.kind));
    settle("sensor query", answered);
}

void Soak::survey()
{
    const int target = answeringController(true);
    if (target < 0 || cheapOnly())
        return sensorQuery();
    const ControllerState& c = m_model.controllers[target];
    HeadlessSession& s = *m_session;
    s.fields.controllerAddress = Hex(c.address);
    s.surveySensors();
    int filled = 0;
    for (int code = 0; code < 64; ++code) {
        // Rows 1 and 2 of the grid hold codes 0-31 and 32-63, so code 40 is row 2, column 8.
        const QString& cell = s.fields.survey[1 + code / 32][code % 32];
        if (cell.isEmpty())
            continue;
        ++filled;
        if (cell != SensorKindNames::surveyCell(QueryByte(c, code)))
            misreport(QStringLiteral("survey of %1 shows '%2' for sensor code %3").arg(Hex(c.address), cell).arg(code));
    }
    // An empty cell is a query that failed and shows as such, a failure and no misreport: a pty
    // line under heavy load can lose an address byte to the parity switch even on a healthy bus.
    settle("survey", healthy() ? filled == 64 : filled > 0);
}

// Picks a display address from 0-31 or 100-131, with the 0-31 range used for the first line and
// 100-131 for the second: a draw of 40 gives 108.
int RandomDisplay(std::mt19937_64& rng)
{
    const int n = std::uniform_int_distribution<int>(0, 63)(rng);
    return n < 32 ? n : n + 68;
}

void Soak::sensorWrite()
{
    const int target = anyController(true);
    if (target < 0)
        return identityRead();
    const ControllerState& c = m_model.controllers[target];
    // Kept only when the loop below picks no existing sensor; a random code can name an empty
    // position, which the line answers with 128.
    int code = pick(0, 63);
    // Mostly a sensor that is there.
    for (int l = pick(0, 1), tries = 0; tries < 2 && chance(0.75); ++tries, l = 1 - l)
        if (!c.lines[l].sensors.empty()) {
            auto it = c.lines[l].sensors.begin();
            std::advance(it, pick(0, static_cast<int>(c.lines[l].sensors.size()) - 1));
            code = l * 32 + it->first;
            break;
        }
    // The loop above makes up to two tries, each taken with chance 0.75, alternating lines from a
    // random first one, and stops at the first line that has a sensor.
    const int oldDisplay = DisplayAddressOf(static_cast<std::uint8_t>(code));
    // Mostly a place on the sensor's own line; now and then the other line's, which is refused.
    const int newDisplay = chance(0.8) ? (code < 32 ? 0 : 100) + pick(0, 31) : RandomDisplay(m_rng);
    // `position` is what WriteByte and MoveSensor use for the target.
    const int position = LinePosition(newDisplay);
    const std::uint8_t address = c.address;
    HeadlessSession& s = *m_session;
    readBeforeWriting(address);
    const bool inView = s.sensorControllerInView();
    s.fields.oldAddress = QString::number(oldDisplay);
    s.fields.newAddress = QString::number(newDisplay);
    s.fields.incrementNewAddress = chance(0.5);
    s.fields.sensorMessage = "--";
    s.writeSensor();
    const std::uint8_t expected = WriteByte(c, code, position);
    const QString& said = s.fields.sensorMessage;
    const bool written = said == "O.Key";
    // The refusal the tool must give. Writing to the same address is never refused, no identity
    // shown comes next, then a different line.
    const QString refusal = oldDisplay == newDisplay ? QString()
        : !inView                                    ? QStringLiteral("Нет АVSid")
        : !OnSameLine(oldDisplay, newDisplay)        ? QStringLiteral("Др. линия")
                                                     : QString();
    // A refusal on either side is checked against the other; the write is then settled as refused,
    // so nothing may change.
    if (!refusal.isEmpty() || said == "Нет АVSid" || said == "Др. линия") {
        if (said != refusal)
            misreport(QStringLiteral("sensor write %1 -> %2 at %3 said '%4', not '%5'")
                          .arg(oldDisplay).arg(newDisplay).arg(Hex(address), said, refusal));
        settleRefused("sensor write");
        return;
    }
    // Maps each status text to the byte the line answers, so the tool's text can be compared with
    // WriteByte.
    const std::map<QString, std::uint8_t> statuses { { "O.Key", 0 }, { "Ош.АД", 1 }, { "КЗ линии", 64 }, { "Нет ответа", 128 } };
    // A write to its own address must leave the message at "--".
    if (oldDisplay == newDisplay && said != "--")
        misreport("a sensor write from an address to itself said " + said);
    else if (statuses.count(said) && statuses.at(said) != expected)
        misreport(QStringLiteral("sensor write %1 -> %2 at %3 said '%4', the line would answer %5")
                      .arg(oldDisplay).arg(newDisplay).arg(Hex(address), said).arg(expected));
    // A successful write moves the old-address field to the new address.
    if (written && s.fields.oldAddress != QString::number(newDisplay))
        misreport("a sensor write that succeeded left the old address at " + s.fields.oldAddress);
    // WriteByte is evaluated again on the copy; the move is applied only when it answers 0 and the
    // addresses differ.
    settle("sensor write", written, [=](InstallationState& m) {
        if (oldDisplay != newDisplay && WriteByte(*m.at(address), code, position) == 0)
            MoveSensor(*m.at(address), code, position);
    });
}

void Soak::findAndWrite()
{
    const int target = answeringController(true);
    if (target < 0 || cheapOnly())
        return sensorWrite();
    // The lambda below looks the controller up again by address, since sensor writes never change
    // it.
    const ControllerState& c = m_model.controllers[target];
    const std::uint8_t address = c.address;
    // By the model: the first code whose query answers a kind, unless a short circuit comes first.
    int found = -1;
    // Codes are walked as the tool walks them: a kind (below 64) is found, 64 stops the walk, and
    // 128 moves on to the next code.
    bool shorted = false;
    for (int code = 0; code < 64 && found < 0 && !shorted; ++code) {
        const std::uint8_t b = QueryByte(c, code);
        if (b < 64)
            found = code;
        else if (b == 64)
            shorted = true;
    }
    // Mostly a place on the line of the sensor it will find; now and then the other line's.
    const int newDisplay = found >= 0 && chance(0.8) ? (found < 32 ? 0 : 100) + pick(0, 31) : RandomDisplay(m_rng);
    // With no sensor found the place is fully random, from RandomDisplay.
    const int position = LinePosition(newDisplay);
    // False when nothing was found.
    const bool otherLine = found >= 0 && !OnSameLine(DisplayAddressOf(static_cast<std::uint8_t>(found)), newDisplay);
    HeadlessSession& s = *m_session;
    readBeforeWriting(address);
    const bool inView = s.sensorControllerInView();
    s.fields.newAddress = QString::number(newDisplay);
    s.fields.incrementNewAddress = chance(0.5);
    s.fields.sensorMessage = "--";
    s.findAndWriteSensor();
    const QString& said = s.fields.sensorMessage;
    const bool written = said == "O.Key";
    // Without identity in view, the tool must give the no-identity refusal, and only then.
    if (!inView || said == "Нет АVSid") {
        if (inView || said != "Нет АVSid")
            misreport(QStringLiteral("find-and-write at %1 said '%2' with %3identity of it shown")
                          .arg(Hex(address), said, inView ? "" : "no "));
        settleRefused("find-and-write");
        return;
    }
    // Under a fault the tool can meet a sensor other than the model's first, so this refusal is
    // checked only on a healthy bus.
    if (said == "Др. линия") {
        // Under a fault the first sensor the tool meets may be another than the model's.
        if (healthy() && !otherLine)
            missed(QStringLiteral("find-and-write to %1 at %2 refused a sensor on its own line").arg(newDisplay).arg(Hex(address)));
        settleRefused("find-and-write");
        return;
    }
    // 0xFF matches no status, so with no sensor found neither the success text nor the
    // taken-address text can be right.
    const std::uint8_t expected = found >= 0 ? WriteByte(c, found, position) : 0xFF;
    if ((written && expected != 0) || (said == "Ош.АД" && expected != 1) || (said == "КЗ линии" && !shorted))
        misreport(QStringLiteral("find-and-write to %1 at %2 said '%3'").arg(newDisplay).arg(Hex(address), said));
    if (healthy()) {
        // The expected text by priority: short, other line, written, taken. Otherwise it is empty.
        const QString want = shorted ? "КЗ линии" : otherLine ? "Др. линия" : expected == 0 ? "O.Key" : expected == 1 ? "Ош.АД" : "";
        if (said != want)
            missed(QStringLiteral("find-and-write to %1 at %2 said '%3', not '%4'").arg(newDisplay).arg(Hex(address), said, want));
    }
    // As in sensorWrite, the move is applied to the copy only where the write would answer 0.
    settle("find-and-write", written, [=](InstallationState& m) {
        if (found >= 0 && WriteByte(*m.at(address), found, position) == 0)
            MoveSensor(*m.at(address), found, position);
    });
}

int Soak::run(int operations)
{
    std::printf("soak: seed %llu, %d operations\n", static_cast<unsigned long long>(m_seed), operations);
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    makeInstallation();
    int stretchLeft = 0;
    // The weights add up to 90; identity read, sensor query and sensor write each get 15.
    const std::vector<std::pair<int, void (Soak::*)()>> mix { { 15, &Soak::identityRead }, { 10, &Soak::search },
        { 8, &Soak::list }, { 12, &Soak::addressChange }, { 15, &Soak::sensorQuery }, { 5, &Soak::survey },
        { 15, &Soak::sensorWrite }, { 10, &Soak::findAndWrite } };
    int total = 0;
    for (const auto& m : mix)
        total += m.first;
    // A misreport ends the loop after the operation in which it happened.
    for (m_operation = 1; m_operation <= operations && !m_failed; ++m_operation) {
        // Post-decrement: the first pass sees 0 and starts a stretch; after that a new one begins
        // once the count runs out.
        if (stretchLeft-- <= 0) {
            if (!startStretch()) {
                // A start that failed on a settle check exits 1; any other failure is a setup
                // error and exits 2.
                stopSim();
                return m_failed ? 1 : 2;
            }
            // Behind a silent converter each operation waits out timeouts, so those stretches are
            // kept short.
            stretchLeft = m_faults.converterSilent ? pick(2, 5) : pick(15, 40);
        }
        // Saved before the operation, so lineLostAnAddress reads only that operation's entries.
        m_journalSeen = QFileInfo(m_dir + "/journal.log").size();
        // Walks down the weights: r = 30 leaves 15 after identity read, 5 after search, and -3 at
        // list, so list runs.
        int r = pick(1, total);
        for (const auto& [weight, op] : mix) {
            if ((r -= weight) <= 0) {
                (this->*op)();
                break;
            }
        }
        // Done after every operation, so the next one starts with an open link.
        reopenIfClosed();
        if (m_operation % 500 == 0) {
            std::printf("soak: %d operations, %lld s\n", m_operation, clock.elapsed() / 1000);
            std::fflush(stdout);
        }
    }
    stopSim();

    // m_operation has gone one past the last operation run, whether the loop ended by count or by
    // a misreport.
    std::printf("soak: seed %llu, %d operations in %.1f s, %d error boxes (socket errors)\n",
        static_cast<unsigned long long>(m_seed), m_operation - 1, clock.elapsed() / 1000.0, m_errors.shown);
    std::printf("  %-16s %6s %9s %6s %7s %s\n", "operation", "runs", "succeeded", "failed", "refused", "failed but applied");
    for (const auto& [name, c] : m_counts)
        if (name != "start")
            std::printf("  %-16s %6d %9d %6d %7d %d\n", qPrintable(name), c.runs, c.succeeded, c.failed, c.refused,
                c.appliedDespiteFailure);
    std::printf("  stretches:");
    for (const auto& [name, n] : m_stretches)
        std::printf(" %s %d;", qPrintable(name), n);
    std::printf("\n  requests a pty line read at normal priority lost to its parity switch under load: %d\n", m_lostToLine);
    std::printf("soak: %s\n", m_failed ? "MISREPORTED (see above)" : "nothing misreported");
    return m_failed ? 1 : 0;
}

} // namespace
} // namespace busaddr::soak

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A clock-based seed reduced below 1000000007, printed first so the run can be repeated with
    // --seed.
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ULL;
    int operations = 200;
    QString bussim = QStringLiteral(BUSSIM_PATH);
    QString keep;
    bool lateReplies = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // A flag that takes a value is accepted only if another argument follows it; otherwise it
        // falls through to the usage error.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--seed" && hasValue)
            seed = args[++i].toULongLong(&ok);
        else if (a == "--operations" && hasValue)
            operations = args[++i].toInt(&ok);
        else if (a == "--bussim" && hasValue)
            bussim = args[++i];
        else if (a == "--late-replies")
            lateReplies = true;
        else if (a == "--keep" && hasValue)
            keep = args[++i];
        else
            ok = false;
        // The operations count is checked after every argument, so a count of 0 or less stops at
        // usage with exit 2.
        if (!ok || operations < 1) {
            std::fprintf(stderr, "usage: busaddr_soak [--seed N] [--operations N] [--late-replies] [--bussim PATH] [--keep DIR]\n");
            return 2;
        }
    }
    // The scratch directory is created even when --keep names another directory, and is removed
    // when main returns; a kept directory stays.
    QTemporaryDir scratch;
    const QString dir = keep.isEmpty() ? scratch.path() : keep;
    return busaddr::soak::Soak(seed, bussim, dir, lateReplies).run(operations);
}
