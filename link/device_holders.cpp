#include "device_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace busaddr {

namespace {

// Linux device numbers: the pty multiplexer, and the majors of pty slaves.
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
constexpr unsigned kPtySlaveMajor = 136;
constexpr unsigned kPtySlaveMajorCount = 8;

std::optional<long> ptyIndex(dev_t device)
{
    const unsigned major = ::major(device);
    if (major < kPtySlaveMajor || major >= kPtySlaveMajor + kPtySlaveMajorCount)
        return std::nullopt;
    return static_cast<long>(major - kPtySlaveMajor) * 256 + ::minor(device);
}

bool isNumber(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// Closes its directory on every way out.
struct Directory {
    explicit Directory(DIR* d) : dir(d) {}
    ~Directory() { if (dir) ::closedir(dir); }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    DIR* dir;
};

// The pty a master descriptor belongs to, as the kernel names it in the fdinfo.
// nullopt when the kernel does not say.
std::optional<long> masterPtyIndex(int fdinfoDir, const char* fd)
{
    const int file = ::openat(fdinfoDir, fd, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    char text[1024];
    const ssize_t n = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (n <= 0)
        return std::nullopt;
    text[n] = '\0';
    const char* line = std::strstr(text, "tty-index:");
    if (!line)
        return std::nullopt;
    return std::strtol(line + std::strlen("tty-index:"), nullptr, 10);
}

} // namespace

std::vector<pid_t> otherDeviceHolders(const QString& devicePath)
{
    std::vector<pid_t> holders;
    struct stat wanted {};
    if (::stat(devicePath.toLocal8Bit().constData(), &wanted) != 0 || !S_ISCHR(wanted.st_mode))
        return holders;
    const std::optional<long> pty = ptyIndex(wanted.st_rdev);
    const pid_t self = ::getpid();

    Directory proc(::opendir("/proc"));
    if (!proc.dir)
        return holders;
    while (const dirent* process = ::readdir(proc.dir)) {
        if (!isNumber(process->d_name))
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(process->d_name, nullptr, 10));
        if (pid == self)
            continue;
        const std::string base = std::string("/proc/") + process->d_name;
        Directory fds(::opendir((base + "/fd").c_str()));
        if (!fds.dir) // gone, or not ours to look into
            continue;
        bool holds = false;
        bool otherEnd = false;
        int fdinfoDir = -1;
        while (const dirent* fd = ::readdir(fds.dir)) {
            struct stat open {};
            if (!isNumber(fd->d_name) || ::fstatat(::dirfd(fds.dir), fd->d_name, &open, 0) != 0
                || !S_ISCHR(open.st_mode))
                continue;
            if (open.st_rdev == wanted.st_rdev) {
                holds = true;
            } else if (pty && ::major(open.st_rdev) == kPtmxMajor && ::minor(open.st_rdev) == kPtmxMinor) {
                if (fdinfoDir < 0)
                    fdinfoDir = ::open((base + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                // A kernel that does not name the master's pty cannot tell the ends apart:
                // count a master holder as the other end rather than refuse the line.
                const std::optional<long> index = fdinfoDir >= 0 ? masterPtyIndex(fdinfoDir, fd->d_name) : std::nullopt;
                if (!index || *index == *pty)
                    otherEnd = true;
            }
        }
        if (fdinfoDir >= 0)
            ::close(fdinfoDir);
        if (holds && !otherEnd)
            holders.push_back(pid);
    }
    return holders;
}

} // namespace busaddr
