#pragma once

#include <QByteArray>

#include <functional>
#include <thread>

namespace busaddr::test {

// A converter stand-in on 127.0.0.1: listens on a free port and runs a script on the
// first connection it accepts, in a thread of its own. Every wait of the peer is bounded,
// so a failing test cannot hang.
class ScriptedPeer {
public:
    using Script = std::function<void(ScriptedPeer& peer)>;

    explicit ScriptedPeer(Script script);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    quint16 port() const { return m_port; }

    // For the script: the next n bytes from the tool (fewer when it closes or goes quiet).
    QByteArray take(int n);
    void send(const QByteArray& bytes);
    // Waits until the tool closes the connection.
    void waitForClose();
    // Closes the connection with a reset instead of an orderly close.
    void reset();

    // Everything the tool sent; read it once the script is done (after join()).
    QByteArray received() const { return m_received; }
    void join();

private:
    int m_listener = -1;
    int m_connection = -1;
    quint16 m_port = 0;
    QByteArray m_received;
    std::thread m_thread;
};

} // namespace busaddr::test
