#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

// Runs the real bussim binary for a test: starts it, reads the first line of its standard output
// (where it listens) and stops it again when the test ends.
class SimProcess {
public:
    // Refused: bussim may not use real-time scheduling, as on a machine that does not grant it.
    enum class RealTime { AsTheTest, Refused };

    // Extra arguments after the program name; a non-empty config is written to a file and passed
    // with --config. The journal goes to a file of its own (journal()).
    explicit SimProcess(std::vector<std::string> args, const std::string& config = {},
                        RealTime realTime = RealTime::AsTheTest);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool started() const { return !firstLine_.empty(); }
    const std::string& firstLine() const { return firstLine_; }
    std::uint16_t port() const;    // from "listening on 127.0.0.1:PORT"
    std::string ptyPath() const;   // from "pty /dev/pts/N"
    std::string journal() const;
    std::string errors() const;    // what it wrote to standard error

    struct Exit {
        int code = -1;
        std::string out;
        std::string err;
    };
    // For arguments that make bussim stop at once: runs it to its end (killed after 10 s).
    static Exit runToExit(const std::vector<std::string>& args, const std::string& config = {});

private:
    std::string dir_;
    pid_t pid_ = -1;
    std::string firstLine_;
};

// A scratch directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};
