// The demo's test portal as a program: its arguments, the port it is given, and a port that
// another server holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string buildup = EXAMPLE_BUILDUPS "/aussenwand-ks-wdvs-160.json";

// One start of the portal server, its standard output and error going to one file.
class ServerRun {
public:
    explicit ServerRun(const std::vector<std::string>& args)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "portal-server-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
        output = dir + "/output";
        std::vector<std::string> argv = {PORTAL_SERVER_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServerRun()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::remove(output.c_str());
        rmdir(dir.c_str());
    }

    std::string Output() const
    {
        std::ifstream in(output);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The exit status once the program has ended within the deadline; -1 while it runs.
    int WaitForExit(std::chrono::seconds deadline = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Waits for its first line; empty when none came within the deadline.
    std::string WaitForFirstLine(std::chrono::seconds deadline = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            const std::string text = Output();
            const size_t nl = text.find('\n');
            if (nl != std::string::npos) return text.substr(0, nl);
            if (WaitForExit(std::chrono::seconds(0)) != -1) return Output();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }

private:
    std::string dir, output;
    pid_t pid = 0;
    bool ended = false;
};

// A socket listening on 127.0.0.1 at a port of the system's choice, with address and port
// reuse switched on, as a server of the same kind holds its port.
class HeldPort {
public:
    HeldPort()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~HeldPort() { close(fd); }
    int port = 0;

private:
    int fd = -1;
};

TEST(PortalServerProgram, RefusesBadArguments)
{
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{}, "usage: portal_server BUILDUP_FILE USER_ID [PORT]\n"},
        {{buildup}, "usage: portal_server BUILDUP_FILE USER_ID [PORT]\n"},
        {{buildup, "4711", "8080", "extra"}, "usage: portal_server BUILDUP_FILE USER_ID [PORT]\n"},
        {{buildup, "4711", "0"}, "portal_server: not a port: 0\n"},
        {{buildup, "4711", "65536"}, "portal_server: not a port: 65536\n"},
        {{buildup, "4711", "80x"}, "portal_server: not a port: 80x\n"},
        {{buildup, "4711", ""}, "portal_server: not a port: \n"},
    };
    for (const Case& c : cases) {
        ServerRun run(c.args);
        EXPECT_EQ(run.WaitForExit(), 2) << c.line;
        EXPECT_EQ(run.Output(), c.line);
    }
}

TEST(PortalServerProgram, ListensOnTheGivenPort)
{
    // A port that was free a moment ago; another program may take it in between, so a
    // refusal tries another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int port = 0;
        {
            HeldPort probe;
            port = probe.port;
        }
        ASSERT_GT(port, 0);
        ServerRun run({buildup, "4711", std::to_string(port)});
        const std::string line = run.WaitForFirstLine();
        if (line.rfind("portal_server: cannot listen", 0) == 0) continue;
        ASSERT_EQ(line, "portal: listening on http://127.0.0.1:" + std::to_string(port));
        httplib::Client client("127.0.0.1", port);
        const auto page = client.Get("/downloads");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("/export/file/json/aussenwand-ks-wdvs-160.json"), std::string::npos);
        return;
    }
    FAIL() << "no free port taken in five attempts";
}

TEST(PortalServerProgram, WithoutAPortTakesAFreeOne)
{
    ServerRun run({buildup, "4711"});
    const std::string line = run.WaitForFirstLine();
    const std::string prefix = "portal: listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    httplib::Client client("127.0.0.1", std::atoi(line.c_str() + prefix.size()));
    const auto page = client.Get("/downloads");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

// A port that another server holds is refused, not shared with it.
TEST(PortalServerProgram, RefusesAPortAnotherServerHolds)
{
    HeldPort held;
    ASSERT_GT(held.port, 0);
    ServerRun run({buildup, "4711", std::to_string(held.port)});
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_EQ(run.Output(), "portal_server: cannot listen on 127.0.0.1:" + std::to_string(held.port) + "\n");
}

}  // namespace
