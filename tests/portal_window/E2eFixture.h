// The harness of the end-to-end tests: the real program under an X server of the test's own,
// against pages served on 127.0.0.1, with helpers to start processes and wait for conditions.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

// Last: the X headers define macros (None, Status, ...) that would clash with the others.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace e2e {

using namespace testsupport;
using namespace std::chrono_literals;

// How long a wait for something that must happen may take: long enough for the sanitizer
// build on a machine that other suites load, short of the tests' time-out.
constexpr std::chrono::milliseconds patience = 120s;

inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = patience)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& program,
            const std::string& out = "/dev/null", const std::string& err = "/dev/null")
{
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Exit status, or none when the process is still running after the timeout.
inline std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout = patience)
{
    std::optional<int> status;
    waitFor(
        [&] {
            int s = 0;
            if (::waitpid(pid, &s, WNOHANG) == pid) status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            return status.has_value();
        },
        timeout);
    return status;
}

inline std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || x.substr(0, x.find('=')) == key;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// An X server of this test's own. Other suites start servers at the same moment, so each
// attempt takes a display number picked at random from a wide range, skips one that shows a
// lock or a socket, and counts as started only once the server accepts a client; an attempt
// that fails tries another number.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // A window may go away between listing the windows and reading one of them (a dialog
        // that closes): the request then fails, which must not end the test program as the
        // default handler of X errors does.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const auto end = std::chrono::steady_clock::now() + patience;
        std::mt19937 pick{std::random_device{}()};
        std::uniform_int_distribution<int> numbers(100, 30099);
        for (int attempt = 0; attempt < 20 && display_ == nullptr && std::chrono::steady_clock::now() < end;
             ++attempt) {
            stop();
            startServer(numbers(pick), end);
        }
        if (display_ == nullptr) stop();
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool ok() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }
    // Why the last attempt failed, with the server's own messages; empty once started.
    const std::string& failure() const { return failure_; }

    // The mapped top-level windows of a process.
    std::vector<::Window> windowsOf(pid_t pid) const
    {
        std::vector<::Window> out;
        ::Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned count = 0;
        XSync(display_, False);
        if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return out;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                data != nullptr) {
                if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                    out.push_back(children[i]);
                XFree(data);
            }
        }
        if (children != nullptr) XFree(children);
        return out;
    }

    // What a window's close box does: the window manager's delete request.
    void requestClose(::Window window) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

private:
    void startServer(int number, std::chrono::steady_clock::time_point end)
    {
        const std::string n = std::to_string(number);
        std::error_code ec;
        if (fs::exists("/tmp/.X" + n + "-lock", ec) || fs::exists("/tmp/.X11-unix/X" + n, ec)) {
            failure_ = "display :" + n + " is taken";
            return;
        }
        std::string logName = (fs::temp_directory_path() / "xvfb-XXXXXX").string();
        const int log = ::mkstemp(logName.data());
        if (log < 0) {
            failure_ = "no log file for Xvfb";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            ::close(log);
            ::unlink(logName.c_str());
            failure_ = "no pipe for Xvfb";
            return;
        }
        // The server writes the display number to this descriptor once it listens.
        std::vector<std::string> argv{"Xvfb", ":" + n, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                      "1280x800x24", "-nolisten", "tcp"};
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, log);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, a.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        ::close(log);

        std::string told;
        while (pid_ > 0 && told.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[32];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;  // the server ended without a display
            told.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fds[0]);
        if (told.find('\n') != std::string::npos) {
            name_ = ":" + told.substr(0, told.find('\n'));
            // Listening is not yet serving: wait until a client gets in.
            waitFor([&] { return serverEnded() || (display_ = XOpenDisplay(name_.c_str())) != nullptr; },
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
        }
        if (display_ == nullptr) {
            failure_ = "Xvfb on :" + n + (pid_ > 0 ? " did not accept a client" : " could not be run") + ": " +
                       readFile(logName).value_or("");
        } else {
            failure_.clear();
        }
        ::unlink(logName.c_str());
    }
    bool serverEnded()
    {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
        return pid_ <= 0;
    }
    void stop()
    {
        if (display_ != nullptr) XCloseDisplay(display_);
        display_ = nullptr;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
    Display* display_ = nullptr;
};

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start: " << display.failure();
        work = folder.root() / "work";
        fs::create_directories(work / "bin");
        openerLog = work / "opened.txt";
        // A stand-in for the desktop's opener: records its one argument.
        std::ofstream(work / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << openerLog.string()
                                                  << "'\n";
        fs::permissions(work / "bin" / "xdg-open", fs::perms::owner_all);
        server.serve("/portal/Export/File/Json/Wall%20A.json", "{\"Name\": \"Wall A\"}", 200, "application/json");
        server.serve("/downloadfile/download.txt", "MTIzNDU2\n", 200, "text/plain");
        server.serve("/CalcFile/calc.txt", "NzY1NDM=\n", 200, "text/plain");
    }
    void TearDown() override
    {
        if (pid > 0 && !exitStatus) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void page(const std::string& path, const std::string& body)
    {
        server.serve(path, "<!DOCTYPE html><html><body style='margin:0'>" + body + "</body></html>", 200, "text/html");
    }
    std::string navigateScript(const std::vector<std::string>& targets)
    {
        std::string script = "<script>";
        int delay = 200;
        for (const auto& t : targets) {
            script += "setTimeout(function(){location.href='" + t + "';}," + std::to_string(delay) + ");";
            delay += 400;
        }
        return script + "</script>";
    }

    void start(const std::string& pagePath, bool withArgument2 = true)
    {
        std::vector<std::string> argv = launcher;
        argv.insert(argv.end(), {launcher.empty() ? programName : VISTAPANE_BINARY, server.url(pagePath)});
        if (withArgument2) argv.push_back(folder.urlPath());
        const char* path = std::getenv("PATH");
        auto extra = std::vector<std::string>{
            "DISPLAY=" + display.name(),
            "PATH=" + (work / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
            "HOME=" + work.string(),
            "XDG_CACHE_HOME=" + (work / "cache").string(),
            "XDG_DATA_HOME=" + (work / "data").string(),
            "XDG_CONFIG_HOME=" + (work / "config").string(),
            "XDG_RUNTIME_DIR=" + work.string(),
            "GDK_BACKEND=x11",
            // GTK, GLib, fontconfig and WebKit keep memory until the process ends by design;
            // the program's own code is leak-checked by the unit tests, so the GUI process
            // runs without leak detection.
            "ASAN_OPTIONS=" + asanOptionsWithoutLeakCheck() + asanOptions,
        };
        extra.insert(extra.end(), extraEnvironment.begin(), extraEnvironment.end());
        const auto env = environmentWith(extra);
        pid = spawn(argv, env, launcher.empty() ? VISTAPANE_BINARY : launcher.front(), (work / "stdout.txt").string(),
                    (work / "stderr.txt").string());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitFor([&] { return !display.windowsOf(pid).empty(); })) << stderrText();
        mainWindow = display.windowsOf(pid).front();
    }

    static std::string asanOptionsWithoutLeakCheck()
    {
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = given ? given : "";
        return options + (options.empty() ? "" : ":") + "detect_leaks=0";
    }

    ::Window waitForDialog()
    {
        ::Window dialog = 0;
        waitFor([&] {
            for (auto w : display.windowsOf(pid))
                if (w != mainWindow) dialog = w;
            return dialog != 0;
        });
        return dialog;
    }

    void xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t tool = spawn(argv, environmentWith({"DISPLAY=" + display.name()}), "xdotool");
        ASSERT_GT(tool, 0);
        EXPECT_EQ(waitExit(tool), 0);
    }
    void press(::Window window, const std::string& key)
    {
        xdotool({"windowfocus", "--sync", std::to_string(window), "key", key});
    }

    // Closes the window and expects the process to end with status 0.
    void closeAndExpectCleanExit()
    {
        display.requestClose(mainWindow);
        exitStatus = waitExit(pid);
        EXPECT_EQ(exitStatus, 0) << stderrText();
    }

    std::string stdoutText() const { return readFile(work / "stdout.txt").value_or(""); }
    std::string stderrText() const { return readFile(work / "stderr.txt").value_or(""); }
    bool requested(const std::string& rawPath) const
    {
        for (const auto& r : server.requests())
            if (r == rawPath) return true;
        return false;
    }

    // A command that start() puts in front of the program (which it then runs by its path),
    // and further environment entries for it; without one, the name it starts the program
    // under (its argument 0).
    std::vector<std::string> launcher;
    std::string programName = "Vistapane";
    // Further AddressSanitizer options for the program (each beginning with ":").
    std::string asanOptions;
    std::vector<std::string> extraEnvironment;

    VirtualDisplay display;
    PortalServer server;
    AddonFolder folder;
    fs::path work, openerLog;
    pid_t pid = -1;
    ::Window mainWindow = 0;
    std::optional<int> exitStatus;
};

// The folders a test gives the program as its home (with the engine's cache, data and
// configuration folders below it) and as its temporary folder.
class OwnFolders {
public:
    // The program inherits this process's environment: its temporary folder is ours.
    explicit OwnFolders(const fs::path& home)
        : home_(home), temp_(home / "tmp"), environment_({{"TMPDIR", temp_.string()}})
    {
        fs::create_directories(temp_);
        before_ = homeEntries();
    }
    OwnFolders(const OwnFolders&) = delete;
    OwnFolders& operator=(const OwnFolders&) = delete;

    // Every entry below the home folder but those the test itself writes (the program's
    // standard output and error, the opener's record), the engine's cache, data and
    // configuration folders, and what the engine's sandbox and the settings store keep in the
    // run-time folder, which is the home folder here.
    std::set<std::string> homeEntries() const
    {
        static const std::set<std::string> own = {"stdout.txt", "stderr.txt", "opened.txt", "cache",
                                                  "data",       "config",     ".flatpak",   "dconf"};
        std::set<std::string> out;
        for (auto it = fs::recursive_directory_iterator(home_); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path relative = fs::relative(it->path(), home_);
            if (own.count(relative.begin()->string()) != 0) {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            out.insert(relative.string());
        }
        return out;
    }
    std::set<std::string> tempEntries() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(temp_)) out.insert(fs::relative(e.path(), temp_).string());
        return out;
    }
    void expectUnchanged() const
    {
        EXPECT_EQ(homeEntries(), before_);
        EXPECT_EQ(tempEntries(), std::set<std::string>{});
    }

private:
    fs::path home_, temp_;
    ScopedEnvironment environment_;
    std::set<std::string> before_;
};

}  // namespace e2e
