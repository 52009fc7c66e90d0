// 50 downloads started at once in the portal window: 50 portal links of 1 to 4 MiB (40
// buildup exports, confirmed; 5 download and 5 calculation links) decided one after the other
// by the window's navigation policy on the scripted toolkit, each starting its Downloader;
// then all awaited. Every file must arrive whole, with its content, in its kind's folder.
// The server runs on 127.0.0.1 in a child process, so its memory is not counted.
//   load_downloads [LINKS]
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Downloader.h"
#include "LoadFigures.hpp"
#include "VistapaneController.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"
#include "platform/scripted/Scripted.h"

namespace fs = std::filesystem;
namespace scripted = platform::scripted;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Link i's size and its byte at an offset.
std::size_t SizeOf(int i) { return (1 + std::size_t(i) % 4) * kMiB + 37 * std::size_t(i); }
char ByteOf(int i, std::size_t at) { return char((at * 131 + std::size_t(i) * 7) ^ (at >> 9)); }

// Link i: its raw target and where its file must land, relative to the add-on folder.
struct Link {
    std::string target, stored;
};
Link LinkOf(int i)
{
    const std::string n = std::to_string(i);
    if (i % 10 == 8) return {"/downloadfile/m" + n + ".txt", "m" + n + ".txt"};
    if (i % 10 == 9) return {"/portal/calcfile/c" + n + ".txt", "c" + n + ".txt"};
    return {"/export/file/json/Buildup%20" + n + ".json", "buildups/Buildup " + n + ".json"};
}

// The server library listens with a backlog of 5: of 50 connections made at once, the ones
// beyond it wait for the client's SYN retry (a second). Listening again on the bound socket
// widens the backlog, so that the figures are the downloads' own.
void WidenBacklog(int port)
{
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
            ntohs(address.sin_port) == port)
            ::listen(fd, SOMAXCONN);
    }
}

// The server: the number that ends a link's last segment gives its body; "/load-stats" answers
// "<requests> <most at one time>".
[[noreturn]] void RunServer(int portPipe)
{
    std::atomic<int> requests{0}, active{0}, most{0};
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(80); };
    server.Get("/load-stats", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(requests) + " " + std::to_string(most), "text/plain");
    });
    server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        // The digits just before the extension ("Buildup%2012.json" is link 12).
        const std::string segment = req.path.substr(req.path.rfind('/') + 1);
        const std::string stem = segment.substr(0, segment.rfind('.'));
        const auto digits = stem.find_last_not_of("0123456789") + 1;
        if (digits >= stem.size()) {
            res.status = 404;
            return;
        }
        const int i = std::atoi(stem.c_str() + digits);
        ++requests;
        const int now = ++active;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
        res.set_content_provider(
            SizeOf(i), "application/octet-stream",
            [i](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char chunk[65536];
                const std::size_t n = std::min(length, sizeof chunk);
                for (std::size_t k = 0; k < n; ++k) chunk[k] = ByteOf(i, offset + k);
                return sink.write(chunk, n);
            },
            [&active](bool) { --active; });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    WidenBacklog(port);
    if (::write(portPipe, &port, sizeof port) != sizeof port) std::_Exit(1);
    ::close(portPipe);
    server.listen_after_bind();
    std::_Exit(0);
}

// What is wrong with a stored file, "" when it is whole and right.
std::string CheckFile(const fs::path& path, int i)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "missing";
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t k = 0; k < std::min(data.size(), SizeOf(i)); ++k)
        if (data[k] != ByteOf(i, k)) return "wrong byte at " + std::to_string(k);
    if (data.size() != SizeOf(i)) return std::to_string(data.size()) + " bytes, not " + std::to_string(SizeOf(i));
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    const int links = argc > 1 ? std::atoi(argv[1]) : 50;

    const load::ChildServer server(&RunServer);
    if (server.Port() == 0) return load::Fail("the local server did not start");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port());

    std::string pattern = (fs::temp_directory_path() / "load-downloads-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path folder = root / "ARCHICAD 24" / "Add-Ons" / "Drovan Kelt";
    fs::create_directories(folder / "buildups");
    std::string urlPath;
    for (char c : folder.string()) urlPath += c == ' ' ? std::string("%20") : std::string(1, c);
    const struct Cleanup {
        fs::path root;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    } cleanup{root};

    scripted::reset();
    scripted::setAlertHandler([](const platform::Alert&) { return platform::ModalResponse::firstButton; });
    platform::ProcessInfo::processInfo().setArguments({"Vistapane", address + "/downloads", urlPath});
    auto controller = std::make_shared<VistapaneController>();
    controller->view();
    auto webView = std::static_pointer_cast<scripted::ScriptedWebView>(controller->myVistapane);

    std::size_t bytes = 0;
    for (int i = 0; i < links; ++i) bytes += SizeOf(i);
    const fs::path printed = root / "stdout.txt";
    bool done = false;
    double seconds = 0;
    const load::Phase phase;
    {
        const load::QuietStdout quiet(printed.c_str());
        for (int i = 0; i < links; ++i)
            webView->decide(platform::URLRequest(*platform::URL::fromString(address + LinkOf(i).target)));
        done = platform::URLSession::waitForAllTasks(std::chrono::minutes(3));
        seconds = phase.Seconds();
    }

    std::vector<std::string> faults;
    if (!done) faults.push_back("not every download ended within 3 minutes");
    std::set<fs::path> expected = {folder / "buildups"};
    for (int i = 0; i < links; ++i) {
        const Link link = LinkOf(i);
        expected.insert(folder / link.stored);
        const std::string fault = CheckFile(folder / link.stored, i);
        if (!fault.empty()) faults.push_back(link.stored + ": " + fault);
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (expected.count(entry.path()) == 0) faults.push_back("unexpected " + entry.path().string());
    std::ifstream lines(printed);
    std::string line;
    int storedLines = 0;
    while (std::getline(lines, line)) storedLines += line.rfind("file://", 0) == 0;
    if (storedLines != links) faults.push_back(std::to_string(storedLines) + " stored-file lines printed");

    std::string stats;
    {
        httplib::Client client("127.0.0.1", server.Port());
        if (auto res = client.Get("/load-stats")) stats = res->body;
    }
    int requests = 0, most = 0;
    std::istringstream(stats) >> requests >> most;
    std::ostringstream what;
    what << links << " links, " << bytes / kMiB << " MiB, " << scripted::shownAlerts().size()
         << " confirmations answered, " << requests << " requests, at most " << most
         << " transfers at one time, " << load::Fixed(double(bytes) / kMiB / seconds, 0) << " MiB/s overall";
    phase.Print("downloads", what.str());
    for (const std::string& f : faults) load::Fail(f);
    return faults.empty() ? 0 : 1;
}
