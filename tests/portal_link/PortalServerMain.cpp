// A test portal on 127.0.0.1 for the demo: its pages follow a buildup export link at once
// and, once released (GET /demo/release), the download and the calculation marker links;
// it serves the buildup file and the two markers for one portal user, and prints every
// report request it receives.
//
//   portal_server BUILDUP_FILE USER_ID [PORT]
//
// Without PORT it listens on a free port of its choice. The first line on standard output
// is "portal: listening on http://127.0.0.1:PORT".
#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "PortalTestSupport.hpp"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Page(const std::string& exportLink)
{
    return "<!DOCTYPE html><html><head><title>Portal</title></head><body><h1>Downloads</h1>"
           "<p>System variant export and markers follow.</p><script>"
           "setTimeout(function(){location.href='" + exportLink + "';},300);"
           "function poll(){fetch('/demo/next').then(function(r){return r.text();}).then(function(t){"
           "if(t){location.href=t;}setTimeout(poll,300);}).catch(function(){setTimeout(poll,300);});}"
           "setTimeout(poll,600);"
           "</script></body></html>";
}

bool IsReport(const std::string& target)
{
    for (const char* endpoint : {"/setProjectForUser/", "/setProjectBuildup/", "/addCalculation/"})
        if (target.rfind(endpoint, 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: portal_server BUILDUP_FILE USER_ID [PORT]\n");
        return 2;
    }
    int wantedPort = 0;   // 0: any free port
    if (argc == 4) {
        char* end = nullptr;
        const long value = std::strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || value < 1 || value > 65535) {
            std::fprintf(stderr, "portal_server: not a port: %s\n", argv[3]);
            return 2;
        }
        wantedPort = int(value);
    }
    const std::string buildupPath = argv[1];
    const long long user = std::atoll(argv[2]);
    const std::string buildup = ReadFile(buildupPath);
    if (buildup.empty()) {
        std::fprintf(stderr, "portal_server: cannot read %s\n", buildupPath.c_str());
        return 1;
    }
    const std::string fileName = buildupPath.substr(buildupPath.rfind('/') + 1);
    const std::string exportLink = "/export/file/json/" + fileName;
    // The numbers that the add-on turns back into the user id.
    const std::string downloadLine = Base64(std::to_string(user * TEGULON_DOWNLOAD_DIVISOR + TEGULON_DOWNLOAD_OFFSET));
    const std::string calcLine = Base64(std::to_string(user * TEGULON_CALC_DIVISOR));

    std::mutex mutex;
    bool released = false;
    int nextMarker = 0;
    httplib::Server server;
    server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string& target = req.target;
        if (IsReport(target)) {
            std::printf("portal: %s %s\n", req.method.c_str(), target.c_str());
            std::fflush(stdout);
            res.set_content("", "text/plain");   // the add-on writes an answer's body to its standard output
            return;
        }
        if (target == "/demo/release") {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            res.set_content("released", "text/plain");
            return;
        }
        if (target == "/demo/next") {
            std::lock_guard<std::mutex> lock(mutex);
            const char* links[] = {"/downloadfile/download.txt", "/calcfile/calc.txt"};
            res.set_content(released && nextMarker < 2 ? links[nextMarker++] : "", "text/plain");
            return;
        }
        std::printf("portal: served %s\n", target.c_str());
        std::fflush(stdout);
        if (target == "/downloads" || target == "/search" || target == "/settings" || target == "/calculations") {
            res.set_content(Page(exportLink), "text/html");
        } else if (target == exportLink) {
            res.set_content(buildup, "application/json");
        } else if (target == "/downloadfile/download.txt") {
            res.set_content(downloadLine + "\n", "text/plain");
        } else if (target == "/calcfile/calc.txt") {
            res.set_content(calcLine + "\n", "text/plain");
        } else {
            res.status = 404;
            res.set_content("not found", "text/plain");
        }
    });
    // Address reuse only: a port that another server holds is refused, not shared with it.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const int port = wantedPort == 0 ? server.bind_to_any_port("127.0.0.1")
                                     : (server.bind_to_port("127.0.0.1", wantedPort) ? wantedPort : -1);
    if (port <= 0) {
        std::fprintf(stderr, "portal_server: cannot listen on 127.0.0.1%s\n",
                     wantedPort == 0 ? "" : (":" + std::to_string(wantedPort)).c_str());
        return 1;
    }
    std::printf("portal: listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
