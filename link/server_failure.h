#pragma once

#include <QString>

namespace busaddr {

// Why a serial device server's line failed, in parts that each front end words in its own
// language: the window in its Russian texts, the command line in English or the locale's.
struct ServerFailure {
    enum class Kind {
        None,
        Unreachable,    // no connection; detail: the system's reason
        OptionRefused,  // refuses the COM-PORT-OPTION
        BinaryRefused,  // refuses binary mode
        NoNegotiation,  // does not answer the option negotiation
        SettingRefused, // answered a setting with another value
        ParityChanged,  // answered the parity question with another parity
        Silent,         // no answer within the wait
        NotAccepting,   // takes no data
        Dropped,        // dropped the connection; detail: the system's reason, if any
        Closed,         // the line was closed before the request
    };
    enum class Setting { BaudRate, DataSize, StopSize, Parity, Purge, Other };

    Kind kind = Kind::None;
    QString server;          // HOST:PORT
    QString detail;
    Setting setting = Setting::Other; // SettingRefused, Silent: the setting refused or unanswered
    int command = 0;         // SettingRefused, Silent: the COM-PORT-OPTION command
    QString asked;           // SettingRefused, ParityChanged: the value asked for ("9600", "MARK")
    QString answered;        // and the one answered
    // A dropped connection was being made again: `kind` says how that failed.
    bool reconnecting = false;

    bool failed() const { return kind != Kind::None; }
};

// The window's words: "Сервер 10.0.0.5:7000 не поддерживает управление портом (RFC 2217)".
QString ServerFailureWindowText(const ServerFailure& failure);
// English, "the device server at 10.0.0.5:7000 refuses the COM-PORT-OPTION (RFC 2217)", in the
// translation context "ServerFailure" for a front end that loads a translation.
QString ServerFailureReason(const ServerFailure& failure);

} // namespace busaddr
