/*
 * Starts the bussim binary as a child process for tests and talks to it through files and a pipe.
 * SimProcess keeps a scratch folder holding the config, journal and standard error. It reads the
 * child's first line of standard output to learn the port and pty, and on destruction sends
 * SIGTERM, reaps the child and removes the folder. runToExit instead sends all output to files in
 * a TempDir and waits for the child to end. Both paths share spawn and reap.
 */
#include "sim_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent gets the child's pid back. The child never returns: it becomes bussim, or exits with
// 127 when execv fails.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd, const std::string& errPath, bool realTime = true)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!realTime) {
        // No real-time budget, and for root no capability that overrides it once bussim runs.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_RTPRIO, &none);
        prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);
    }
    dup2(stdoutFd, STDOUT_FILENO);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    std::vector<char*> argv;
    std::string program = BUSSIM_PATH;
    argv.push_back(program.data());
    // execv needs non-const char pointers, so argv points into a copy owned by the child and ends
    // with nullptr.
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(BUSSIM_PATH, argv.data());
    _exit(127);
}

// Waits for the child; kills it when it has not ended after `graceMs`.
int reap(pid_t pid, int graceMs)
{
    int status = 0;
    // Polls every 10 ms, so the wait can overrun graceMs by up to one step. A death by signal maps
    // to 128 plus the signal number, so SIGTERM gives 143; -1 means the child had to be killed.
    for (int waited = 0; waited < graceMs; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bussim-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern ends up holding the created path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

SimProcess::SimProcess(std::vector<std::string> args, const std::string& config, RealTime realTime)
{
    char pattern[] = "/tmp/bussim-run-XXXXXX";
    dir_ = mkdtemp(pattern);
    if (!config.empty()) {
        std::ofstream(dir_ + "/installation.json") << config;
        args.push_back("--config");
        args.push_back(dir_ + "/installation.json");
    }
    args.push_back("--journal");
    args.push_back(dir_ + "/journal.txt");

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    // Only the child keeps the write end. Closing ours lets read see end of file once bussim exits
    // or closes its standard output, instead of waiting out the poll.
    pid_ = spawn(args, out[1], dir_ + "/stderr.txt", realTime == RealTime::AsTheTest);
    close(out[1]);
    // The first line may take a moment; anything but a line within 10 s is a failure.
    std::string line;
    // Reads one byte at a time so nothing past the first newline is consumed. A time-out, end of
    // file or error leaves firstLine_ empty, which started() reports as false.
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 10'000) <= 0)
            break;
        char c;
        if (read(out[0], &c, 1) != 1)
            break;
        if (c == '\n') {
            firstLine_ = line;
            break;
        }
        line += c;
    }
    close(out[0]);
    if (firstLine_.empty())
        ADD_FAILURE() << "bussim printed no first line; its errors: " << errors();
}

SimProcess::~SimProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        reap(pid_, 5000);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::uint16_t SimProcess::port() const
{
    const std::string key = "listening on ";
    const auto at = firstLine_.find(key);
    if (at == std::string::npos)
        return 0;
    const auto colon = firstLine_.find(':', at + key.size());
    return static_cast<std::uint16_t>(std::atoi(firstLine_.c_str() + colon + 1));
}

std::string SimProcess::ptyPath() const
{
    const std::string key = "pty ";
    const auto at = firstLine_.find(key);
    if (at == std::string::npos)
        return {};
    const std::string rest = firstLine_.substr(at + key.size());
    // Takes the text after "pty " up to the first comma or space, so "pty /dev/pts/4, x" gives
    // "/dev/pts/4".
    return rest.substr(0, rest.find_first_of(", "));
}

std::string SimProcess::journal() const
{
    return readFile(dir_ + "/journal.txt");
}

std::string SimProcess::errors() const
{
    return readFile(dir_ + "/stderr.txt");
}

SimProcess::Exit SimProcess::runToExit(const std::vector<std::string>& args, const std::string& config)
{
    TempDir dir;
    std::vector<std::string> all = args;
    if (!config.empty()) {
        all.push_back("--config");
        all.push_back(dir.write("installation.json", config));
    }
    const std::string outPath = dir.path() + "/stdout.txt";
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Standard output goes to a file here rather than a pipe, so output of any length is kept
    // while the child runs. realTime keeps its default of true.
    pid_t pid = spawn(all, out, dir.path() + "/stderr.txt");
    close(out);
    Exit exit;
    exit.code = reap(pid, 10'000);
    exit.out = readFile(outPath);
    exit.err = readFile(dir.path() + "/stderr.txt");
    return exit;
}
