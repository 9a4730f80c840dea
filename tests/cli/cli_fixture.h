/*
 * Runs one CLI command in-process against a scripted installation instead of a real converter. A
 * FakeBus carries the frames, ScriptedInstallation answers them, ScriptedAccess hands the bus to
 * the command, and RecordingConsole keeps everything printed. SetUp attaches the installation and
 * points XDG_STATE_HOME at a per-test temporary directory. TearDown puts the variable back. run()
 * parses a command line and executes it, and json() and journal() read back what the command left.
 */
#pragma once

#include "cli/arguments.h"
#include "cli/bus_access.h"
#include "cli/console.h"
#include "cli/interrupt.h"
#include "cli/run.h"
#include "scripted_installation.h"
#include "session/change_journal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace busaddr::test {

// Appends every write, so a test that runs a second command must clear output first; terminal
// decides what errIsTerminal reports, which gates progress lines.
class RecordingConsole : public Console {
public:
    QString output;
    QString errors;
    bool terminal = false;
    void out(const QString& text) override { output += text; }
    void err(const QString& text) override { errors += text; }
    bool errIsTerminal() const override { return terminal; }
};

class ScriptedAccess : public BusAccess {
public:
    explicit ScriptedAccess(FakeBus& bus) : m_bus(bus) {}
    ExchangeContext context() override { return m_bus.context(); }
    QString failure(std::uint8_t address) const override
    {
        // Builds the failure text from the newest message the fake bus recorded, or from an empty
        // string when it has recorded none.
        return ExchangeFailureText(m_bus.messages.isEmpty() ? QString() : m_bus.messages.last(), address);
    }

private:
    FakeBus& m_bus;
};

// A command run in-process over the scripted bus, with a journal of its own.
class CliFixture : public ::testing::Test {
protected:
    FakeBus bus;
    ScriptedInstallation installation;
    ScriptedAccess access { bus };
    RecordingConsole console;
    QTemporaryDir state;
    QByteArray savedStateHome;

    void SetUp() override
    {
        installation.attach(bus);
        // Kept so TearDown can restore it after the state directory is removed.
        savedStateHome = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        // The interrupt flag is process-wide, so it is cleared here and in TearDown; otherwise a
        // test that raises it would stop the next test's command.
        SetInterruptRequested(false);
    }
    void TearDown() override
    {
        qputenv("XDG_STATE_HOME", savedStateHome);
        SetInterruptRequested(false);
    }

    int run(const QString& line)
    {
        // The converter option is prepended so each test line parses as a bus command; splitting
        // at spaces means no single argument may contain one.
        const ParsedArguments parsed = ParseArguments(("--converter 127.0.0.1:10001 " + line).split(' ', Qt::SkipEmptyParts));
        EXPECT_TRUE(parsed.run) << parsed.err.toStdString();
        // -1 marks a line that did not parse; the EXPECT above has already failed the test.
        if (!parsed.run)
            return -1;
        return RunBusCommand(*parsed.run, access, console);
    }

    // The whole output must be one JSON document; anything else gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(console.output.toUtf8()).object(); }

    std::vector<ChangeRecord> journal() const
    {
        std::vector<ChangeRecord> records;
        QString error;
        EXPECT_TRUE(ReadChanges(ChangeJournalPath(), records, error)) << error.toStdString();
        return records;
    }
};

} // namespace busaddr::test
