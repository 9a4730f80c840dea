#pragma once

#include "controller/identity.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace busaddr {

class Console;
struct Invocation;

// A controller in a JSON document: address, type, value, program, name (null without one),
// sensor_lines; the identity's keys are null when its read was not answered.
QJsonObject ControllerJson(std::uint8_t address, const std::optional<Identity>& identity);

// The controller table: ADDRESS TYPE VALUE PROGRAM NAME.
QStringList ControllerHeaders();
QStringList ControllerCells(std::uint8_t address, const std::optional<Identity>& identity);

// One document on a line of its own.
void PrintJson(Console& console, const QJsonObject& document);
// "busaddr-cli: message" on standard error.
void PrintError(Console& console, const QString& message);
void PrintWarning(Console& console, const QString& message);

// The document's "error" member: the exit code and the message that went to standard error.
QJsonObject ErrorJson(int exitCode, const QString& message);

// Ends a command that failed with `exitCode`: the message on standard error and, with
// --json, the document with its error member.
int Fail(Console& console, const Invocation& invocation, QJsonObject document, int exitCode, const QString& message);

// Ends a command whose rows stand whatever ended it: the document (with its error member when
// `exitCode` is not 0) or the table `text`, then the message on standard error.
int Finish(Console& console, const Invocation& invocation, QJsonObject document, int exitCode, const QString& message,
    const QString& text);

// Appends an address write to the change journal; a journal that cannot be written only
// costs a warning.
void RecordChange(Console& console, const Invocation& invocation, const QString& what, const QString& oldAddress,
    const QString& newAddress, const QString& outcome);

} // namespace busaddr
