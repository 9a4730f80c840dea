/*
 * Translates between the soak's model of an installation and bussim's JSON. configJson builds the
 * file passed to --config, with this stretch's faults matched to controllers by index.
 * ReadStateFile parses bussim's state file back into the same types, so the two can be compared
 * with ==. Numbers travel as fixed-width upper-case hex strings, and describe prints the model one
 * controller per line for reports.
 */
#include "installation_state.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace busaddr::soak {

namespace {

// Pads with zeros to at least `digits`, for example hex(0x2b, 2) gives "2B" and hex(0x1F, 4) gives
// "001F". A wider value is not cut, so hex(0x1F4, 2) gives "1F4".
QString hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// A field that is missing or not a string reads as an empty string, which does not parse, so it
// yields nullopt just as text that is not hex does.
std::optional<unsigned> hexField(const QJsonValue& value)
{
    bool ok = false;
    const unsigned n = value.toString().toUInt(&ok, 16);
    return ok ? std::optional(n) : std::nullopt;
}

} // namespace

const ControllerState* InstallationState::at(std::uint8_t address) const
{
    for (const ControllerState& c : controllers)
        if (c.address == address)
            return &c;
    return nullptr;
}

ControllerState* InstallationState::at(std::uint8_t address)
{
    // The const overload does the search; casting away const is sound here because this overload
    // is reached only through a non-const object.
    return const_cast<ControllerState*>(std::as_const(*this).at(address));
}

// The faults are given per controller, matched to the position in controllers. Index 2 with a late
// fault gets its lateMs, and every other controller gets 0.
QByteArray InstallationState::configJson(const Faults& faults) const
{
    QJsonArray list;
    for (int i = 0; i < static_cast<int>(controllers.size()); ++i) {
        const ControllerState& c = controllers[i];
        QJsonObject o;
        o["address"] = hex(c.address, 2);
        o["type"] = hex(c.type, 2);
        o["program"] = hex(c.program, 4);
        o["value"] = hex(c.value, 2);
        QJsonObject f;
        f["silent"] = faults.silent == i;
        f["bad_check"] = faults.badCheck == i;
        f["late_reply_ms"] = faults.late == i ? faults.lateMs : 0;
        o["faults"] = f;
        // Types of 64 and above carry no line1 or line2 objects at all.
        if (c.hasLines()) {
            for (int l = 0; l < 2; ++l) {
                QJsonArray sensors;
                for (const auto& [position, kind] : c.lines[l].sensors)
                    sensors.append(QJsonObject { { "position", position }, { "kind", kind } });
                o[l == 0 ? "line1" : "line2"] = QJsonObject { { "short", c.lines[l].shortCircuit }, { "sensors", sensors } };
            }
        }
        list.append(o);
    }
    QJsonObject converter;
    converter["silent"] = faults.converterSilent;
    converter["reset_after_frames"] = faults.resetAfterFrames;
    // latency_ms is always 1. The converter block is written even when neither of its faults is
    // set.
    return QJsonDocument(QJsonObject { { "latency_ms", 1 }, { "converter", converter }, { "controllers", list } }).toJson();
}

QString InstallationState::describe() const
{
    QStringList lines;
    for (const ControllerState& c : controllers) {
        QString text = hex(c.address, 2) + " type " + hex(c.type, 2);
        for (int l = 0; c.hasLines() && l < 2; ++l) {
            text += QStringLiteral(" | line%1%2:").arg(l + 1).arg(c.lines[l].shortCircuit ? " short" : "");
            for (const auto& [position, kind] : c.lines[l].sensors)
                text += QStringLiteral(" %1=%2").arg(position).arg(kind);
        }
        lines << text;
    }
    return lines.join('\n');
}

// One controller missing any of its four hex fields fails the whole read. Missing line objects
// read as no short and no sensors, so a type of 64 or more comes back with default lines, equal to
// the model's.
std::optional<InstallationState> ReadStateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return std::nullopt;
    InstallationState state;
    for (const QJsonValue& v : doc.object()["controllers"].toArray()) {
        const QJsonObject o = v.toObject();
        const auto address = hexField(o["address"]);
        const auto type = hexField(o["type"]);
        const auto program = hexField(o["program"]);
        const auto value = hexField(o["value"]);
        if (!address || !type || !program || !value)
            return std::nullopt;
        // Values are narrowed by cast, so an address read as 1FF becomes FF. The lines start empty
        // and are filled below.
        ControllerState c { static_cast<std::uint8_t>(*address), static_cast<std::uint8_t>(*type),
            static_cast<std::uint16_t>(*program), static_cast<std::uint8_t>(*value), {} };
        for (int l = 0; l < 2; ++l) {
            const QJsonObject line = o[l == 0 ? "line1" : "line2"].toObject();
            c.lines[l].shortCircuit = line["short"].toBool();
            for (const QJsonValue& s : line["sensors"].toArray())
                c.lines[l].sensors[s["position"].toInt()] = static_cast<std::uint8_t>(s["kind"].toInt());
        }
        state.controllers.push_back(c);
    }
    return state;
}

} // namespace busaddr::soak
