// What the load runs measure: wall time and the peak resident memory of this process
// (VmHWM, which a phase resets through clear_refs so that it counts on its own).
#ifndef LOAD_FIGURES_HPP
#define LOAD_FIGURES_HPP

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace load {

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS"); -1 when missing.
inline double StatusMiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return -1;
}

// A figure with the given number of decimals.
inline std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline double ResidentMiB() { return StatusMiB("VmRSS"); }

// The peak since the last ResetPeak; the process's lifetime peak (ru_maxrss) where the
// reset is not available.
inline double PeakMiB()
{
    const double hwm = StatusMiB("VmHWM");
    if (hwm >= 0) return hwm;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Sets the peak back to the present resident size; false where the kernel does not allow it
// (the peak then stays the lifetime one).
inline bool ResetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

// One phase: its time from construction and its peak resident memory.
class Phase {
public:
    Phase() : resetOk_(ResetPeak()), before_(ResidentMiB()), begin_(std::chrono::steady_clock::now()) {}
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count(); }
    // Prints "load: NAME: T s, peak resident P MiB (R MiB at the start)" and what follows.
    void Print(const char* name, const std::string& what) const
    {
        std::printf("load: %s: %.2f s, peak resident %.1f MiB%s (%.1f MiB at the start)%s%s\n", name, Seconds(),
                    PeakMiB(), resetOk_ ? "" : " [process lifetime peak]", before_, what.empty() ? "" : "; ",
                    what.c_str());
        std::fflush(stdout);
    }

private:
    bool resetOk_;
    double before_;
    std::chrono::steady_clock::time_point begin_;
};

// Standard output goes to a file (or nowhere) while the product prints its lines.
class QuietStdout {
public:
    explicit QuietStdout(const char* to = "/dev/null")
    {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int fd = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::close(fd);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

// Prints the failure and returns the exit status of a run whose check failed.
inline int Fail(const std::string& why)
{
    std::fprintf(stderr, "load: FAILED: %s\n", why.c_str());
    return 1;
}

// A local server in a child process, so that its memory is not this process's. The child
// runs `serve` with the write end of a pipe on which it reports its port; the server is
// stopped when this record goes out of scope.
class ChildServer {
public:
    explicit ChildServer(void (*serve)(int portPipe))
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            serve(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        if (pid_ > 0 && ::read(fds[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        ::close(fds[0]);
    }
    ~ChildServer()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;
    int Port() const { return port_; }   // 0 when the server did not start

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace load

#endif
