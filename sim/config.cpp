/*
 * Turns the JSON installation text into an Installation and back again. parseInstallation parses
 * with Qt's JSON classes and then descends from the root to the converter faults, then to each
 * controller with its faults and two sensor lines. At every level small helpers check for unknown
 * keys, value kinds and ranges, and throw ConfigError with a dotted location such as
 * "controllers[2].line1.sensors[0].position". Controller addresses must be unique in the
 * installation, and sensor positions must be unique within a line. loadInstallation reads a file
 * and puts its path in front of any error, and installationJson writes an Installation out in the
 * same key format so the parser can read it back.
 */
#include "sim/config.h"

#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "sim/bytes.h"

namespace bussim {

namespace {

// Joins the location and the message as "where: what", and throws the message alone when the
// location is empty, as it is for whole-document errors. Being noreturn, it can end a branch that
// would otherwise need a value.
[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw ConfigError(where.empty() ? what : where + ": " + what);
}

// Extends a dotted location by one key: at("controllers[0]", "type") gives "controllers[0].type".
// At the root (empty location) the result is the bare key.
std::string at(const std::string& where, const QString& key)
{
    return where.empty() ? key.toStdString() : where + "." + key.toStdString();
}

// Renders an offending value for error messages: strings are quoted, arrays and objects are named
// only by kind, and numbers go through default stream formatting, so 2.5 prints as 2.5.
std::string shown(const QJsonValue& v)
{
    if (v.isString())
        return "\"" + v.toString().toStdString() + "\"";
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    if (v.isNull())
        return "null";
    if (v.isArray())
        return "an array";
    if (v.isObject())
        return "an object";
    std::ostringstream text;
    text << v.toDouble();
    return text.str();
}

// Typos in key names would otherwise pass unnoticed and leave a fault or a sensor out.
void onlyKeys(const QJsonObject& object, std::initializer_list<const char*> allowed, const std::string& where)
{
    // Each key is tested against the whole allowed list. The first unknown key ends the parse, and
    // the message lists every known key so the user can spot the typo.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* k : allowed)
            known = known || it.key() == QLatin1String(k);
        if (!known) {
            std::string list;
            for (const char* k : allowed)
                list += (list.empty() ? "" : ", ") + std::string(k);
            fail(at(where, it.key()), "unknown key (known here: " + list + ")");
        }
    }
}

// A whole number within [low, high]; JSON numbers only.
int integer(const QJsonValue& v, int low, int high, const std::string& where)
{
    // The round trip through long long rejects fractions: 2.5 becomes 2, which differs from 2.5,
    // so it fails, while 40 passes. Non-numbers fail on isDouble whatever the fallback default is.
    const double d = v.toDouble(-1e300);
    if (!v.isDouble() || d != static_cast<double>(static_cast<long long>(d)) || d < low || d > high)
        fail(where, "expected a whole number " + std::to_string(low) + "-" + std::to_string(high) + ", got " +
                        shown(v));
    return static_cast<int>(d);
}

// A hex value as a string ("1A", "0x1A") or a decimal JSON number, at most `high`.
int hexValue(const QJsonValue& v, int high, const std::string& where)
{
    // Byte limits (0xFF) allow two hex digits and anything larger allows four. For the 0xFF and
    // 0xFFFF limits used in this file, the digit cap alone keeps a hex string within range, while
    // decimal numbers are checked against high directly.
    const int digits = high > 0xFF ? 4 : 2;
    const std::string expected = "expected " + std::string(digits == 2 ? "a byte" : "a 16-bit value") +
                                 ": hex digits in a string (\"" + std::string(digits == 2 ? "1A" : "0A1B") +
                                 "\") or a decimal number 0-" + std::to_string(high) + ", got " + shown(v);
    // A JSON number is read as decimal, so the number 26 gives 26, whereas the string "26" is hex
    // and gives 38.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != static_cast<double>(static_cast<long long>(d)) || d < 0 || d > high)
            fail(where, expected);
        return static_cast<int>(d);
    }
    if (!v.isString())
        fail(where, expected);
    std::string text = v.toString().toStdString();
    // The prefix is stripped only when something follows it. A bare "0x" stays two characters long
    // and then fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    // An empty string, or too many digits such as "123" for a byte, fails before any digit is
    // read. After stripping, "0x1A" becomes "1A".
    if (text.empty() || text.size() > std::size_t(digits))
        fail(where, expected);
    int value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            fail(where, expected);
        // Digits accumulate most significant first. For "0A1B" the value runs 0, 10, 161, 2587,
        // which is 0x0A1B.
        value = value * 16 + d;
    }
    return value;
}

bool boolean(const QJsonValue& v, const std::string& where)
{
    if (!v.isBool())
        fail(where, "expected true or false, got " + shown(v));
    return v.toBool();
}

QJsonObject object(const QJsonValue& v, const std::string& where)
{
    if (!v.isObject())
        fail(where, "expected an object, got " + shown(v));
    return v.toObject();
}

QJsonArray array(const QJsonValue& v, const std::string& where)
{
    if (!v.isArray())
        fail(where, "expected an array, got " + shown(v));
    return v.toArray();
}

// Upper bound for the installation latency, a controller's latency and the late-reply delay. The
// converter's delays use their own limits.
constexpr int kMaxDelayMs = 60000;

// Both keys are optional, and a missing one keeps the LineSetup default.
LineSetup parseLine(const QJsonValue& value, const std::string& where)
{
    const QJsonObject o = object(value, where);
    onlyKeys(o, {"short", "sensors"}, where);
    LineSetup line;
    if (o.contains("short"))
        line.shortCircuit = boolean(o["short"], at(where, "short"));
    if (o.contains("sensors")) {
        const std::string list = at(where, "sensors");
        const QJsonArray sensors = array(o["sensors"], list);
        // Maps each position to the index of the sensor that first took it, so a duplicate error
        // can name both entries.
        std::map<int, int> taken;
        for (int i = 0; i < sensors.size(); ++i) {
            const std::string here = list + "[" + std::to_string(i) + "]";
            const QJsonObject s = object(sensors[i], here);
            onlyKeys(s, {"position", "kind"}, here);
            if (!s.contains("position") || !s.contains("kind"))
                fail(here, "a sensor needs \"position\" (0-31) and \"kind\" (0-14)");
            SensorSetup sensor;
            sensor.position = integer(s["position"], 0, 31, at(here, "position"));
            sensor.kind = static_cast<std::uint8_t>(integer(s["kind"], 0, 14, at(here, "kind")));
            // emplace never overwrites. When fresh is false, it points at the earlier entry: with
            // sensors[0] and sensors[3] both at position 5, the error is raised on
            // sensors[3].position and names sensors[0].
            auto [it, fresh] = taken.emplace(sensor.position, i);
            if (!fresh)
                fail(at(here, "position"), "position " + std::to_string(sensor.position) + " is already taken by " +
                                               list + "[" + std::to_string(it->second) + "]");
            line.sensors.push_back(sensor);
        }
    }
    return line;
}

// Every key is optional, and any key that is absent keeps its ControllerFaults default.
ControllerFaults parseControllerFaults(const QJsonValue& value, const std::string& where)
{
    const QJsonObject o = object(value, where);
    onlyKeys(o, {"silent", "bad_check", "late_reply_ms", "lost_write_ack"}, where);
    ControllerFaults f;
    if (o.contains("silent"))
        f.silent = boolean(o["silent"], at(where, "silent"));
    if (o.contains("bad_check"))
        f.badCheck = boolean(o["bad_check"], at(where, "bad_check"));
    if (o.contains("late_reply_ms"))
        f.lateReplyMs = integer(o["late_reply_ms"], 0, kMaxDelayMs, at(where, "late_reply_ms"));
    if (o.contains("lost_write_ack"))
        f.lostWriteAck = boolean(o["lost_write_ack"], at(where, "lost_write_ack"));
    return f;
}

ControllerSetup parseController(const QJsonValue& value, const std::string& where)
{
    const QJsonObject o = object(value, where);
    onlyKeys(o, {"address", "type", "program", "value", "latency_ms", "probe_reply", "faults", "line1", "line2"}, where);
    // Presence is checked first, so a missing address or type reports "missing" rather than a kind
    // error on an undefined value.
    for (const char* required : {"address", "type"})
        if (!o.contains(required))
            fail(where, std::string("missing \"") + required + "\"");
    ControllerSetup c;
    // Address, type, value and probe reply are limited to a byte; program is limited to 16 bits.
    c.address = static_cast<std::uint8_t>(hexValue(o["address"], 0xFF, at(where, "address")));
    c.type = static_cast<std::uint8_t>(hexValue(o["type"], 0xFF, at(where, "type")));
    if (o.contains("program"))
        c.program = static_cast<std::uint16_t>(hexValue(o["program"], 0xFFFF, at(where, "program")));
    if (o.contains("value"))
        c.value = static_cast<std::uint8_t>(hexValue(o["value"], 0xFF, at(where, "value")));
    if (o.contains("latency_ms"))
        c.latencyMs = integer(o["latency_ms"], 0, kMaxDelayMs, at(where, "latency_ms"));
    if (o.contains("probe_reply"))
        c.probeReply = static_cast<std::uint8_t>(hexValue(o["probe_reply"], 0xFF, at(where, "probe_reply")));
    if (o.contains("faults"))
        c.faults = parseControllerFaults(o["faults"], at(where, "faults"));
    // The type has already been parsed, so the line keys can be checked against it. For example,
    // type "40" is hex 64, so either line key fails. A line that is left out keeps a default
    // LineSetup with no short circuit and no sensors.
    for (int i = 0; i < 2; ++i) {
        const QString key = i == 0 ? "line1" : "line2";
        if (!o.contains(key))
            continue;
        if (c.type >= 64)
            fail(at(where, key), "a controller of type " + std::to_string(c.type) +
                                     " (64 or above) has no sensor lines");
        c.lines[i] = parseLine(o[key], at(where, key));
    }
    return c;
}

ConverterFaults parseConverter(const QJsonValue& value, const std::string& where)
{
    const QJsonObject o = object(value, where);
    // The same unknown-key rule applies here. Note that accept_delay_ms has a 30000 ms limit,
    // lower than kMaxDelayMs.
    onlyKeys(o, {"silent", "accept_delay_ms", "refuse_second", "reset_after_frames", "refuse_after_reset_ms"}, where);
    ConverterFaults f;
    if (o.contains("silent"))
        f.silent = boolean(o["silent"], at(where, "silent"));
    if (o.contains("accept_delay_ms"))
        f.acceptDelayMs = integer(o["accept_delay_ms"], 0, 30000, at(where, "accept_delay_ms"));
    if (o.contains("refuse_second"))
        f.refuseSecond = boolean(o["refuse_second"], at(where, "refuse_second"));
    if (o.contains("reset_after_frames"))
        f.resetAfterFrames = integer(o["reset_after_frames"], 0, 1000000, at(where, "reset_after_frames"));
    if (o.contains("refuse_after_reset_ms"))
        f.refuseAfterResetMs = integer(o["refuse_after_reset_ms"], 0, 60000, at(where, "refuse_after_reset_ms"));
    // This cross-check runs only after every key has been read, since it needs two of them
    // together.
    if (f.acceptDelayMs > 0 && f.refuseSecond)
        fail(where, "accept_delay_ms and refuse_second cannot be played together");
    return f;
}

// "line 3, column 14" for an offset into the text.
std::string position(std::string_view text, int offset)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Installation parseInstallation(std::string_view json)
{
    QJsonParseError error{};
    // The QByteArray is built from pointer and length, so the string_view needs no terminator.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError)
        fail("", "not valid JSON at " + position(json, error.offset) + ": " + error.errorString().toStdString());
    // Valid JSON that is not an object, such as a top-level array, is rejected here.
    if (!doc.isObject())
        fail("", "the installation must be a JSON object with a \"controllers\" array");
    const QJsonObject root = doc.object();
    onlyKeys(root, {"latency_ms", "converter", "controllers"}, "");

    Installation inst;
    if (root.contains("latency_ms"))
        inst.latencyMs = integer(root["latency_ms"], 0, kMaxDelayMs, "latency_ms");
    if (root.contains("converter"))
        inst.converter = parseConverter(root["converter"], "converter");
    // The key is required, but an empty array is accepted.
    if (!root.contains("controllers"))
        fail("controllers", "missing (an array of controllers, may be empty)");
    const QJsonArray controllers = array(root["controllers"], "controllers");
    std::map<int, int> addresses;
    for (int i = 0; i < controllers.size(); ++i) {
        const std::string where = "controllers[" + std::to_string(i) + "]";
        ControllerSetup c = parseController(controllers[i], where);
        // Duplicates are compared as parsed bytes, so "1A", "0x1a" and 26 all collide.
        auto [it, fresh] = addresses.emplace(c.address, i);
        if (!fresh) {
            fail(where + ".address", "address " + toHex(c.address) + " is already used by controllers[" +
                                         std::to_string(it->second) + "]");
        }
        inst.controllers.push_back(std::move(c));
    }
    return inst;
}

// The whole file is read in binary. Parse errors are rethrown with the path in front, as in
// "inst.json: controllers[0].type: ...".
Installation loadInstallation(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ConfigError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parseInstallation(text.str());
    } catch (const ConfigError& e) {
        throw ConfigError(path + ": " + e.what());
    }
}

Installation defaultInstallation()
{
    // The built-in text goes through the same parser and rules as any file.
    return parseInstallation(defaultInstallationJson());
}

}  // namespace bussim

namespace bussim {

namespace {

std::string quotedHex(std::uint8_t byte)
{
    // Quotes the toHex output so that hexValue reads it back as a hex string rather than as a
    // decimal number.
    return "\"" + toHex(byte) + "\"";
}

// Writes both keys even at their defaults. An empty sensor list comes out as "[] }".
std::string lineJson(const LineSetup& line)
{
    std::string out = "{ \"short\": " + std::string(line.shortCircuit ? "true" : "false") + ", \"sensors\": [";
    for (std::size_t i = 0; i < line.sensors.size(); ++i)
        out += std::string(i ? ", " : " ") + "{ \"position\": " + std::to_string(line.sensors[i].position) +
               ", \"kind\": " + std::to_string(line.sensors[i].kind) + " }";
    return out + (line.sensors.empty() ? "] }" : " ] }");
}

}  // namespace

// Writes every converter field, and each controller's program, value and faults, even at their
// defaults. Latency and probe reply appear only when set, so a parse-write-parse round trip keeps
// them empty and still compares equal.
std::string installationJson(const Installation& inst)
{
    const ConverterFaults& f = inst.converter;
    std::string out = "{\n  \"latency_ms\": " + std::to_string(inst.latencyMs) + ",\n";
    out += "  \"converter\": { \"silent\": " + std::string(f.silent ? "true" : "false") +
           ", \"accept_delay_ms\": " + std::to_string(f.acceptDelayMs) +
           ", \"refuse_second\": " + (f.refuseSecond ? "true" : "false") +
           ", \"reset_after_frames\": " + std::to_string(f.resetAfterFrames) +
           ", \"refuse_after_reset_ms\": " + std::to_string(f.refuseAfterResetMs) + " },\n";
    out += "  \"controllers\": [";
    for (std::size_t i = 0; i < inst.controllers.size(); ++i) {
        const ControllerSetup& c = inst.controllers[i];
        // The program is written as its high byte followed by its low byte in one string, which
        // hexValue reads back under the 0xFFFF limit.
        out += std::string(i ? ",\n" : "\n") + "    { \"address\": " + quotedHex(c.address) +
               ", \"type\": " + quotedHex(c.type) + ", \"program\": \"" +
               toHex(static_cast<std::uint8_t>(c.program >> 8)) + toHex(static_cast<std::uint8_t>(c.program)) +
               "\", \"value\": " + quotedHex(c.value);
        if (c.latencyMs)
            out += ", \"latency_ms\": " + std::to_string(*c.latencyMs);
        if (c.probeReply)
            out += ", \"probe_reply\": " + quotedHex(*c.probeReply);
        out += ", \"faults\": { \"silent\": " + std::string(c.faults.silent ? "true" : "false") +
               ", \"bad_check\": " + (c.faults.badCheck ? "true" : "false") +
               ", \"late_reply_ms\": " + std::to_string(c.faults.lateReplyMs) +
               ", \"lost_write_ack\": " + (c.faults.lostWriteAck ? "true" : "false") + " }";
        // Matches the parser, which rejects line keys for types 64 and above.
        if (c.type < 64)
            out += ",\n      \"line1\": " + lineJson(c.lines[0]) + ",\n      \"line2\": " + lineJson(c.lines[1]);
        out += " }";
    }
    // An empty controller list closes on the same line; otherwise the bracket goes on its own
    // line.
    return out + (inst.controllers.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace bussim
