// Starts marker downloads the way the navigation-policy callback does, for a test that runs it
// under a process limit: the first download while the soft limit allows no further thread,
// the others after the soft limit has been raised to the hard one.
// Arguments: the server's base URL, argument 2 (the add-on folder), the number of markers.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Downloader.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"

namespace {

void start(const std::string& url)
{
    downloadType = "download";
    auto downloader = std::make_shared<Downloader>(std::make_shared<platform::StringObject>(url));
    downloader->download2(*platform::URL::fromString(url));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const std::string base = argv[1];
    platform::ProcessInfo::processInfo().setArguments({"Vistapane", base + "/downloads", argv[2]});
    start(base + "/downloadfile/first.txt");
    rlimit limit{};
    getrlimit(RLIMIT_NPROC, &limit);
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) return 3;
    for (int i = 0, n = std::stoi(argv[3]); i < n; ++i) start(base + "/downloadfile/m" + std::to_string(i) + ".txt");
    return platform::URLSession::waitForAllTasks(std::chrono::minutes(2)) ? 0 : 4;
}
